#pragma once

#include "flashrt/array.h"
#include "flashrt/character_def.h"
#include "flashrt/font.h"
#include "flashrt/glyph.h"
#include "flashrt/matrix.h"
#include "flashrt/rect.h"
#include "flashrt/rgba.h"

namespace flashrt
{

class character;
class movie_definition_sub;
class point;
class stream;

/// What the last drawing of a glyph computed from a texture cache: its quad in glyph units and
/// texture fractions, valid while the cache's generation and the filter are unchanged. Drawing a
/// text every frame then needs no region lookup per glyph.
struct glyph_quad_memo
{
    const void* m_cache = nullptr;
    std::uint32_t m_generation = 0;
    std::uint32_t m_filter = 0;
    rect m_coords;
    rect m_uv;
};

/// One style run of a text: glyphs that share a font, colour, height and baseline.
struct text_glyph_record
{
    /// Character id of the font in the movie definition; the font itself is resolved when drawn.
    int m_font_id = -1;
    /// The resolved font: filled on first draw (static text) or at layout (edit text).
    smart_ptr<font> m_font;
    rgba m_color;
    bool m_underline = false;
    /// x of the run's first glyph (twips), when `m_has_x_offset`; otherwise the run continues
    /// where the previous one ended.
    float m_x_offset = 0.0f;
    /// Baseline y (twips), when `m_has_y_offset`; otherwise the previous run's baseline.
    float m_y_offset = 0.0f;
    /// Em height in twips.
    float m_text_height = 1.0f;
    bool m_has_x_offset = false;
    bool m_has_y_offset = false;
    /// False only for an inline image.
    bool m_has_font = true;
    array<glyph> m_glyphs;
    /// One per glyph once the run has been drawn; empty after layout.
    array<glyph_quad_memo> m_quads;
};

/// Static text of DefineText and DefineText2: bounds, text matrix and style runs.
class text_character_def : public character_def
{
public:
    text_character_def(player* owner, movie_definition_sub* root_def);

    /// Reads the tag body after the character id. Runs stop at a zero byte, at the tag end, or
    /// at a glyph count that the bytes left in the tag cannot hold (logged).
    void read(stream* in, int tag_type, movie_definition_sub* movie);
    /// Draws the runs for an instance: no offset, own colours, no filter passes.
    void display(character* inst) override;
    void get_bound(rect* bound) override { *bound = m_rect; }
    void csm_textsetting(stream* in, int tag_type) override;

    movie_definition_sub* m_root_def;
    rect m_rect;
    matrix m_matrix;
    array<text_glyph_record> m_text_glyph_records;
    bool m_use_flash_type;
    int m_grid_fit;
    float m_thickness;
    float m_sharpness;
};

/// Reads the CSMTextSettings fields shared by static and edit text: use-flash-type, grid fit,
/// thickness and sharpness.
void read_csm_textsetting(stream* in, bool* use_flash_type, int* grid_fit, float* thickness,
                          float* sharpness);

/// Draws glyph records for display object `inst` through the render handler: outline glyphs as
/// shapes, bitmap glyphs as textured quads from the glyph texture caches, missing glyphs as a box.
/// Fonts are resolved into the records on first use. `color_override` (when given) replaces the
/// records' colour for bitmaps and boxes; `glow_size`, `blur_x` and `blur_y` pick the filtered
/// images of device-font glyphs and widen their quads by the filter's border.
void display_glyph_records(character* inst, array<text_glyph_record>& records, movie_definition_sub* root_def,
                           const point& offset, const rgba* color_override, unsigned char glow_size,
                           unsigned char blur_x, unsigned char blur_y);

/// Loader of DefineText (11) and DefineText2 (33).
void define_text_loader(stream* in, int tag_type, movie_definition_sub* movie);

} // namespace flashrt
