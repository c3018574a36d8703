#pragma once

#include "flashrt/character_def.h"
#include "flashrt/rect.h"
#include "flashrt/rgba.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class font;
class movie_definition_sub;
class stream;

/// The shared definition of an edit text field (DefineEditText): box, font, colour, margins,
/// alignment, bound variable and initial text.
class edit_text_character_def : public character_def
{
public:
    enum alignment : int
    {
        ALIGN_LEFT = 0,
        ALIGN_RIGHT = 1,
        ALIGN_CENTER = 2,
        ALIGN_JUSTIFY = 3
    };

    edit_text_character_def(player* owner, movie_definition_sub* root_def);
    /// A definition made by code: a box of `width` × `height` pixels, no movie, a new empty font.
    edit_text_character_def(player* owner, int width, int height);
    ~edit_text_character_def() override;

    /// Reads the tag body after the character id; fields past the tag end read as zero.
    void read(stream* in, int tag_type, movie_definition_sub* movie);
    void get_bound(rect* bound) override { *bound = m_rect; }
    void csm_textsetting(stream* in, int tag_type) override;
    /// Resolves the font on first use and answers a field from the player's pool or a new one.
    character* create_character_instance(character* parent, int id) override;

    movie_definition_sub* m_root_def;
    rect m_rect;
    rt_string m_variable_name;
    bool m_word_wrap;
    bool m_multiline;
    bool m_password;
    bool m_readonly;
    bool m_auto_size;
    bool m_no_select;
    bool m_border;
    bool m_html;
    bool m_use_outlines;
    int m_font_id;
    /// Resolved from `m_font_id` when the first instance is made.
    smart_ptr<font> m_font;
    float m_text_height;
    rgba m_color;
    /// Maximum text length in bytes; 0: none.
    int m_max_length;
    alignment m_alignment;
    float m_left_margin;
    float m_right_margin;
    float m_indent;
    float m_leading;
    /// The initial text with its mark-up removed.
    rt_string m_default_text;
    bool m_use_flash_type;
    int m_grid_fit;
    float m_thickness;
    float m_sharpness;
};

/// Strips mark-up from an initial text: keeps what lies between the '>' nearest before the first
/// "</" and that "</". A text without "</", or without a '>' before it, is left unchanged.
void removeHTML(rt_string& text);

/// Loader of DefineEditText (37).
void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* movie);

} // namespace flashrt
