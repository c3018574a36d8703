#pragma once

#include "flashrt/array.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character_def.h"
#include "flashrt/font.h"
#include "flashrt/rect.h"
#include "flashrt/rgba.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/text_character_def.h"

#include <cstring>
#include <map>

namespace flashrt
{

class as_textformat;
class player_context;
struct filter;
struct fn_call;

/// The process-wide text cache through which the game gives text fields their text before their
/// first layout: clip instance name → text. Lookups happen only while it is enabled.
class EditTextCache
{
public:
    struct bytewise_less
    {
        bool operator()(const rt_string& a, const rt_string& b) const
        {
            const int n = a.length() < b.length() ? a.length() : b.length();
            const int c = std::memcmp(a.c_str(), b.c_str(), static_cast<std::size_t>(n));
            return c != 0 ? c < 0 : a.length() < b.length();
        }
    };
    typedef std::map<rt_string, rt_string, bytewise_less> map_type;

    EditTextCache() : m_last_found(m_map.end()), m_enabled(false) {}
    ~EditTextCache();

    void set(const rt_string& name, const rt_string& text) { m_map[name] = text; }
    /// The text stored for `name` (exact, case-sensitive); false when none or disabled.
    bool find(const rt_string& name, rt_string* text);
    /// Empties the map (the enabled flag stays).
    void clear();
    void enable(bool on) { m_enabled = on; }
    bool is_enabled() const { return m_enabled; }

private:
    map_type m_map;
    map_type::iterator m_last_found;
    bool m_enabled;
};

/// An edit text field on the display list: its own copy of the definition's style, the current
/// text laid out into glyph records, keyboard focus, key input with a cursor, and the binding to a
/// script variable.
class edit_text_character : public character
{
public:
    /// The style of one run handed to `append_text`.
    struct text_attributes
    {
        smart_ptr<font> m_font;
        /// Em height, twips.
        int m_size = 0;
        rgba m_color;
        bool m_underline = false;
    };
    typedef flashrt::font font_type;

    edit_text_character(player* owner, character* parent, edit_text_character_def* def, int id);
    ~edit_text_character() override;

    bool is(int class_id) const override
    {
        return class_id == AS_EDIT_TEXT || class_id == AS_CHARACTER || class_id == AS_OBJECT;
    }
    /// Pulls the bound variable into the field and returns the text.
    const char* to_string() override;
    bool set_member(const rt_stringi& name, const as_value& value) override;
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;
    /// Focus and key events; a read-only field handles none.
    bool on_event(const event_id& id) override;
    void advance(float dt) override;
    void recycle(character* parent, int id) override;
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override;
    void display() override;
    character_def* get_character_def() override { return m_def.get_ptr(); }
    bool can_handle_mouse_event() override;
    root* get_root() const override;

    /// Resets the field from its definition (and the shared text cache).
    void init(const character* parent, bool first_time);
    /// Sets and lays out the text and writes it to the bound variable.
    void set_text_value(const rt_string& text, bool html);
    /// Sets and lays out the text without writing the variable.
    void set_text(const rt_string& text, bool html);
    /// Scales the text height on the first call only.
    void Resize(const float& factor);
    /// Applies a TextFormat object's members and lays the text out again.
    void reset_format(as_object* format);
    /// Draws the text cursor.
    void show_cursor();
    /// Warms the glyph caches for the laid-out text, once per filter of the field and once plain.
    void preload_glyphs();
    void preload_glyphs(const filter* f);
    /// Warms the glyph caches for `count` codes of a font at a pixel size; answers `count` (0 when
    /// `count` <= 0).
    static int preload_glyph_codes(player_context* context, unsigned short* codes, int count, font* f,
                                   int size, const filter* filt);

    // Layout.
    void format_text(bool html);
    void append_text(const rt_string& text, text_attributes& attributes, bool html);
    void append_image(const rt_string& name, int width, int height);

    // What the HTML reader reads of its field.
    const rt_string& get_text() const { return m_text; }
    font* get_font() const { return m_font.get_ptr(); }
    float get_text_height() const { return m_text_height; }
    rgba get_text_color() const { return m_color; }
    using as_object::get_player;

    edit_text_character_def* get_definition() const { return m_def.get_ptr(); }
    void set_definition(edit_text_character_def* def) { m_def = def; }

    static EditTextCache m_SharedCachePool;

    smart_ptr<edit_text_character_def> m_def;
    array<text_glyph_record> m_text_glyph_records;
    rect m_text_bound;
    rt_string m_text;
    bool m_has_focus;
    bool m_image_width_only;
    /// Byte index into `m_text`, always at a character boundary after key input.
    int m_cursor;
    float m_xcursor;
    float m_ycursor;
    float m_pen_x;
    float m_pen_y;
    int m_line_start_record;
    int m_break_record;
    int m_break_glyph;
    rgba m_color;
    float m_text_height;
    smart_ptr<font> m_font;
    int m_alignment;
    float m_left_margin;
    float m_right_margin;
    float m_indent;
    float m_leading;
    float m_letter_spacing;
    rgba m_background_color;
    bool m_resized;

private:
    /// Shifts the records of the current line (from `m_line_start_record`) by the alignment's
    /// share of `extra`.
    void align_line(float extra);
    /// Assigns the text cut to the maximum length at a character boundary; false when unchanged.
    bool assign_text(const rt_string& text);
    /// The object holding the bound variable and the variable's name; null without a binding.
    as_object* find_variable(rt_string* name);
    void call_handler(const char* name);
    void on_key(int key_code);

    /// Layout cursor: the byte offset in the run being laid out up to which the cursor stands.
    int m_layout_cursor;
};

/// The script global "TextField": a field of an empty definition, without a parent.
void as_global_textfield_ctor(const fn_call& fn);
/// The text field methods "getTextFormat" and "setTextFormat".
void get_textformat(const fn_call& fn);
void set_textformat(const fn_call& fn);

} // namespace flashrt
