#pragma once

#include "flashrt/array.h"
#include "flashrt/bitmap_character.h"
#include "flashrt/matrix.h"
#include "flashrt/render_handler.h"
#include "flashrt/rgba.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class movie_definition_sub;
class stream;

/// One stop of a gradient: its position along the gradient (0..255) and its colour.
#pragma pack(push, 1)
class gradient_record
{
public:
    gradient_record() : m_ratio(0) {}
    /// The ratio byte, then the colour (RGB below tag type 23, RGBA from it on).
    void read(stream* in, int tag_type);

    std::uint8_t m_ratio;
    rgba m_color;
};
#pragma pack(pop)
static_assert(sizeof(gradient_record) == 5, "gradient records are packed 5-byte records");

/// Anything that can become the render handler's current fill.
class base_fill_style
{
public:
    virtual ~base_fill_style();
    virtual void apply(int fill_side, float ratio) const = 0;
};

/// A shape's fill: solid colour, linear or radial gradient, or bitmap.
class fill_style : public base_fill_style
{
public:
    enum type_code
    {
        SOLID = 0x00,
        LINEAR_GRADIENT = 0x10,
        RADIAL_GRADIENT = 0x12,
        FOCAL_GRADIENT = 0x13,
        BITMAP_REPEAT = 0x40,
        BITMAP_CLIPPED = 0x41,
        BITMAP_REPEAT_HARD = 0x42,
        BITMAP_CLIPPED_HARD = 0x43
    };

    fill_style();
    fill_style(const fill_style& other);
    fill_style& operator=(const fill_style& other);
    ~fill_style() override;

    /// Reads one FILLSTYLE record of a shape tag of type `tag_type` from `m`'s movie.
    void read(stream* in, int tag_type, movie_definition_sub* m);
    /// The map from shape twips to the pixels of the gradient bitmap of `type` for the SWF
    /// gradient matrix `m`.
    static matrix make_gradient_matrix(int type, const matrix& m);
    /// Renders the gradient into a new bitmap (256×1 linear, 64×64 radial); the caller takes the
    /// reference.
    bitmap_info* create_gradient_bitmap() const;
    /// The gradient's colour at `ratio` (0..255). A gradient without records is transparent black.
    rgba sample_gradient(int ratio) const;
    /// Makes this style the render handler's current fill; `ratio` is not used.
    void apply(int fill_side, float ratio) const override;
    /// This style becomes the blend of `a` and `b` at `t`; the record array keeps its size.
    void set_lerp(const fill_style& a, const fill_style& b, float t);

    int m_type;
    rgba m_color;
    matrix m_gradient_matrix;
    array<gradient_record> m_gradients;
    mutable smart_ptr<bitmap_info> m_gradient_bitmap_info;
    smart_ptr<bitmap_character_def> m_bitmap_character;
    matrix m_bitmap_matrix;
};

/// Anything that can become the render handler's current line style.
class base_line_style
{
public:
    virtual ~base_line_style();
    virtual void apply(float ratio) const = 0;
};

/// A shape's outline style. Only the width and the colour take part in drawing; the LINESTYLE2
/// fields are kept as read.
class line_style : public base_line_style
{
public:
    line_style();

    /// Reads one LINESTYLE (or, for tag type 83, LINESTYLE2) record.
    void read(stream* in, int tag_type, movie_definition_sub* m);
    /// Sets the handler's line colour and width; `ratio` is not used.
    void apply(float ratio) const override;

    std::uint16_t m_width;
    rgba m_color;
    fill_style m_fill;
    std::uint8_t m_start_capstyle;
    std::uint8_t m_joinstyle;
    bool m_has_fill;
    bool m_no_hscale;
    bool m_no_vscale;
    bool m_pixelhinting;
    bool m_noclose;
    std::uint8_t m_end_capstyle;
    std::uint16_t m_miter_limit_factor;
};

} // namespace flashrt
