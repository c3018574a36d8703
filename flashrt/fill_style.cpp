/*
 * Reads the fill and line styles of SWF shapes, passes them to the render handler and blends two
 * fills for morphs. Gradients are drawn as small bitmaps: read stores the colour stops and a
 * matrix from shape to bitmap space, sample_gradient gives the colour at a ratio, and
 * create_gradient_bitmap paints the pixels. The bitmap is a cache that apply fills when it is
 * null, so set_lerp clears it after changing the stops.
 */
#include "flashrt/fill_style.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/image.h"
#include "flashrt/movie_definition.h"
#include "flashrt/render_handler.h"
#include "flashrt/stream.h"

#include <cmath>

namespace flashrt
{

namespace
{

// One pixel for each ratio from 0 to 255, so the loop index can serve as the ratio.
constexpr int LINEAR_GRADIENT_WIDTH = 256;
constexpr int RADIAL_GRADIENT_SIZE = 64;

} // namespace

/// T × S × inverse(M): the SWF gradient square −16384..16384 lands on 0..256 of the linear bitmap
/// and on 0..64 of the radial one.
matrix fill_style::make_gradient_matrix(int type, const matrix& m)
{
    // The matrices are joined so that a point passes through the inverse first, then the scale,
    // then the offset. At gradient x = 8192 a linear fill reads bitmap x = 8192 / 128 + 128 = 192,
    // and a radial one 8192 / 512 + 32 = 48.
    matrix result;
    if (type == LINEAR_GRADIENT)
    {
        // No vertical offset is set, as the linear bitmap is a single row.
        result.m_[0][2] = 128.0f;
    }
    else
    {
        result.m_[0][2] = 32.0f;
        result.m_[1][2] = 32.0f;
    }
    matrix scale;
    const float factor = type == LINEAR_GRADIENT ? 1.0f / 128.0f : 1.0f / 512.0f;
    scale.m_[0][0] = factor;
    scale.m_[1][1] = factor;
    result.concatenate(scale);
    matrix inverse;
    inverse.set_inverse(m);
    result.concatenate(inverse);
    return result;
}

namespace
{

/// Skips a focal radial gradient: matrix, gradient byte, its records and the focal point.
void skip_focal_gradient(stream* in)
{
    // The values are thrown away, but the bytes must be consumed or the next style would be read
    // from the wrong place. Each record has five bytes, so three records take 15.
    matrix unused;
    unused.read(in);
    const int count = in->read_u8() & 0x0F;
    for (int i = 0; i < count; ++i)
    {
        in->read_u8();
        in->read_u32();
    }
    in->read_u16();
}

} // namespace

void gradient_record::read(stream* in, int tag_type)
{
    m_ratio = in->read_u8();
    m_color.read(in, tag_type);
}

base_fill_style::~base_fill_style() = default;

fill_style::fill_style() : m_type(SOLID) {}

// The copy refers to the same gradient bitmap as the original instead of painting its own.
fill_style::fill_style(const fill_style& other)
    : base_fill_style(), m_type(other.m_type), m_color(other.m_color),
      m_gradient_matrix(other.m_gradient_matrix), m_gradients(other.m_gradients),
      m_gradient_bitmap_info(other.m_gradient_bitmap_info), m_bitmap_character(other.m_bitmap_character),
      m_bitmap_matrix(other.m_bitmap_matrix)
{
}

fill_style& fill_style::operator=(const fill_style& other)
{
    if (this != &other)
    {
        m_type = other.m_type;
        m_color = other.m_color;
        m_gradient_matrix = other.m_gradient_matrix;
        m_gradients = other.m_gradients;
        m_gradient_bitmap_info = other.m_gradient_bitmap_info;
        m_bitmap_character = other.m_bitmap_character;
        m_bitmap_matrix = other.m_bitmap_matrix;
    }
    return *this;
}

fill_style::~fill_style() = default;

void fill_style::read(stream* in, int tag_type, movie_definition_sub* m)
{
    m_type = in->read_u8();
    if (m_type == SOLID)
    {
        // DefineShape (2) and DefineShape2 (22) store solid colours without alpha; the later shape
        // tags add an alpha byte.
        if (tag_type <= 22)
        {
            m_color.read_rgb(in);
        }
        else
        {
            m_color.read_rgba(in);
        }
        return;
    }
    if (m_type == LINEAR_GRADIENT || m_type == RADIAL_GRADIENT)
    {
        matrix input;
        input.read(in);
        m_gradient_matrix = make_gradient_matrix(m_type, input);
        // The upper four bits (spread and interpolation modes) are not used.
        const int count = in->read_u8() & 0x0F;
        m_gradients.resize(count);
        for (int i = 0; i < count; ++i)
        {
            // Each record is reset first, so a style that is read again keeps nothing of its
            // former stops.
            m_gradients[i] = gradient_record();
            m_gradients[i].read(in, tag_type);
        }
        if (count > 0)
        {
            m_color = m_gradients[0].m_color;
        }
        // With a non-zero answer no pixels are painted here. The empty info is not null, so apply
        // does not paint the gradient later either.
        if (m != nullptr && m->get_create_bitmaps() != 0)
        {
            m_gradient_bitmap_info = render::create_bitmap_info_empty();
        }
        else
        {
            m_gradient_bitmap_info = create_gradient_bitmap();
        }
        if (m != nullptr)
        {
            m->add_bitmap_info(m_gradient_bitmap_info.get_ptr());
        }
        return;
    }
    if (m_type == FOCAL_GRADIENT)
    {
        skip_focal_gradient(in);
        return;
    }
    if (m_type >= BITMAP_REPEAT && m_type <= BITMAP_CLIPPED_HARD)
    {
        const int id = in->read_u16();
        // Without a movie there is no character to look up; apply then draws nothing for this
        // fill. The matrix is still read, to keep the stream in step.
        m_bitmap_character = m != nullptr ? m->get_bitmap_character(id) : nullptr;
        matrix input;
        input.read(in);
        // The file maps bitmap to shape, while the renderer needs the way from shape to bitmap.
        m_bitmap_matrix.set_inverse(input);
    }
}

// Colour at `ratio`, with the stops expected in ascending order. Below the first stop and above
// the last their colours are held; without stops the result is transparent black. Between stops at
// 0 and 255, ratio 51 gives t = 0.2.
rgba fill_style::sample_gradient(int ratio) const
{
    const int count = m_gradients.size();
    if (count == 0)
    {
        return rgba(0, 0, 0, 0);
    }
    if (ratio < m_gradients[0].m_ratio)
    {
        return m_gradients[0].m_color;
    }
    for (int i = 1; i < count; ++i)
    {
        const gradient_record& b = m_gradients[i];
        if (b.m_ratio >= ratio)
        {
            const gradient_record& a = m_gradients[i - 1];
            // Equal ratios can occur here just for the first two stops, when `ratio` equals both.
            // Then t = 0 picks the first colour and avoids dividing 0 by 0.
            const float t = a.m_ratio == b.m_ratio ? 0.0f
                                                   : static_cast<float>(ratio - a.m_ratio) /
                                                         static_cast<float>(b.m_ratio - a.m_ratio);
            rgba result;
            result.set_lerp(a.m_color, b.m_color, t);
            return result;
        }
    }
    return m_gradients[count - 1].m_color;
}

// Answers a new bitmap, or null for a type that is neither linear nor radial.
bitmap_info* fill_style::create_gradient_bitmap() const
{
    image_rgba* image = nullptr;
    if (m_type == LINEAR_GRADIENT)
    {
        image = create_rgba(LINEAR_GRADIENT_WIDTH, 1);
        for (int i = 0; i < LINEAR_GRADIENT_WIDTH; ++i)
        {
            const rgba c = sample_gradient(i);
            image->set_pixel(i, 0, c.m_r, c.m_g, c.m_b, c.m_a);
        }
    }
    else if (m_type == RADIAL_GRADIENT)
    {
        image = create_rgba(RADIAL_GRADIENT_SIZE, RADIAL_GRADIENT_SIZE);
        const float radius = (RADIAL_GRADIENT_SIZE - 1) * 0.5f;
        for (int j = 0; j < RADIAL_GRADIENT_SIZE; ++j)
        {
            for (int i = 0; i < RADIAL_GRADIENT_SIZE; ++i)
            {
                const float y = (static_cast<float>(j) - radius) / radius;
                const float x = (static_cast<float>(i) - radius) / radius;
                // Distance from the centre at 31.5, scaled so that the rim reaches 255. The corner
                // pixel (0, 0) has x = y = -1 and gives 361, which is cut to 255, so the corners
                // take the outermost colour.
                int r = static_cast<int>(std::floor(255.5f * std::sqrt(x * x + y * y)));
                if (r > 255)
                {
                    r = 255;
                }
                const rgba c = sample_gradient(r);
                image->set_pixel(i, j, c.m_r, c.m_g, c.m_b, c.m_a);
            }
        }
    }
    else
    {
        return nullptr;
    }
    bitmap_info* bi = render::create_bitmap_info_rgba(image);
    // The image is working memory of this method and is released once the bitmap info has been
    // made from it.
    destruct(image);
    return bi;
}

void fill_style::apply(int fill_side, float /*ratio*/) const
{
    render_handler* handler = s_render_handler;
    if (m_type == SOLID)
    {
        if (handler != nullptr)
        {
            handler->fill_style_color(fill_side, m_color);
        }
        return;
    }
    if (m_type == LINEAR_GRADIENT || m_type == RADIAL_GRADIENT)
    {
        // Null after set_lerp, for instance. The bitmap is then made on first use and kept,
        // although the method is const.
        if (m_gradient_bitmap_info == nullptr)
        {
            m_gradient_bitmap_info = create_gradient_bitmap();
        }
        if (m_gradient_bitmap_info != nullptr && handler != nullptr)
        {
            // Clamping holds the end colours beyond the gradient square instead of starting the
            // gradient again.
            handler->fill_style_bitmap(fill_side, m_gradient_bitmap_info.get_ptr(), m_gradient_matrix,
                                       render_handler::WRAP_CLAMP);
        }
        return;
    }
    // Focal gradients and unknown types arrive here too. read sets no bitmap character for them,
    // so a freshly read one draws nothing.
    if (m_bitmap_character == nullptr)
    {
        return;
    }
    bitmap_info* bi = m_bitmap_character->get_bitmap_info();
    if (bi != nullptr && handler != nullptr)
    {
        handler->fill_style_bitmap(fill_side, bi, m_bitmap_matrix,
                                   m_type == BITMAP_REPEAT_HARD ? render_handler::WRAP_REPEAT
                                                                : render_handler::WRAP_CLAMP);
    }
}

// Blends `a` into `b`, with t = 0 giving `a`. Type and bitmap come from `a` alone. The list of
// stops is not resized, so it must already have its length before the call.
void fill_style::set_lerp(const fill_style& a, const fill_style& b, float t)
{
    m_type = a.m_type;
    m_color.set_lerp(a.m_color, b.m_color, t);
    m_gradient_matrix.set_lerp(a.m_gradient_matrix, b.m_gradient_matrix, t);
    for (int i = 0; i < m_gradients.size(); ++i)
    {
        // Records missing on either side (a malformed morph) keep their present value.
        if (i >= a.m_gradients.size() || i >= b.m_gradients.size())
        {
            break;
        }
        const gradient_record& ga = a.m_gradients[i];
        const gradient_record& gb = b.m_gradients[i];
        // Adding 0.5 before the cut to an integer rounds to the nearest ratio: 100 and 103 at t =
        // 0.5 give 100.5 + 1.5 = 102.
        m_gradients[i].m_ratio = static_cast<std::uint8_t>(
            static_cast<int>(ga.m_ratio + 0.5f + t * static_cast<float>(gb.m_ratio - ga.m_ratio)));
        m_gradients[i].m_color.set_lerp(ga.m_color, gb.m_color, t);
    }
    // The cached bitmap shows the former stops; dropping it makes the next apply paint the blended
    // ones.
    m_gradient_bitmap_info = nullptr;
    m_bitmap_character = a.m_bitmap_character;
    m_bitmap_matrix.set_lerp(a.m_bitmap_matrix, b.m_bitmap_matrix, t);
}

base_line_style::~base_line_style() = default;

line_style::line_style()
    : m_width(0), m_start_capstyle(0), m_joinstyle(0), m_has_fill(false), m_no_hscale(false),
      m_no_vscale(false), m_pixelhinting(false), m_noclose(false), m_end_capstyle(0), m_miter_limit_factor(0)
{
}

void line_style::read(stream* in, int tag_type, movie_definition_sub* m)
{
    m_width = in->read_u16();
    // Tags other than DefineShape4 (83) store just a width and a colour.
    if (tag_type != 83)
    {
        m_color.read(in, tag_type);
        return;
    }
    // The fields from here to the end cap fill exactly 16 bits, so what follows starts on a byte
    // boundary. Their order is that of the file.
    m_start_capstyle = static_cast<std::uint8_t>(in->read_uint(2));
    m_joinstyle = static_cast<std::uint8_t>(in->read_uint(2));
    m_has_fill = in->read_bool();
    m_no_hscale = in->read_bool();
    m_no_vscale = in->read_bool();
    m_pixelhinting = in->read_bool();
    // Five reserved bits; leaving them unread would shift the two fields after them.
    in->read_uint(5);
    m_noclose = in->read_bool();
    m_end_capstyle = static_cast<std::uint8_t>(in->read_uint(2));
    // The miter limit is present in the data for join style 2 alone, so reading it for another
    // style would consume bytes of the fill or colour.
    if (m_joinstyle == 2)
    {
        m_miter_limit_factor = in->read_u16();
    }
    if (m_has_fill)
    {
        // Passing 83 makes a solid fill read its colour with alpha.
        m_fill.read(in, 83, m);
    }
    else
    {
        m_color.read_rgba(in);
    }
}

void line_style::apply(float /*ratio*/) const
{
    // Without a render handler there is nothing to set, and the call does nothing.
    if (render_handler* handler = s_render_handler)
    {
        handler->line_style_color(m_color);
        handler->line_style_width(static_cast<float>(m_width));
    }
}

} // namespace flashrt
