/*
 * Implements the 2×3 affine transform: reading it from a bit stream, combining, inverting and
 * interpolating it, and mapping points and rectangles. Stored results pass through
 * `infinite_to_zero`, so one overflowing element does not spread through later products, whereas
 * mapped points and boxes are left as computed. Methods that overwrite their input work on copies
 * or locals, except `set_inverse`, which needs a separate source.
 */
#include "flashrt/matrix.h"

#include "flashrt/flashrt_math.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/stream.h"

#include <cmath>

namespace flashrt
{

// The constexpr constructor makes this a constant initialization, so other static initializers can
// already use it.
const matrix matrix::identity;

void matrix::read(stream* in)
{
    in->align();
    // Both pairs are optional, so the defaults must be in place first: a record without them keeps
    // scale 1 and skew 0.
    set_identity();
    if (in->read_uint(1) != 0)
    {
        const int bits = static_cast<int>(in->read_uint(5));
        // 16.16 fixed point: a raw value of 98304 divided by 65536 gives 1.5.
        m_[0][0] = infinite_to_zero(static_cast<float>(in->read_sint(bits)) / 65536.0f);
        m_[1][1] = infinite_to_zero(static_cast<float>(in->read_sint(bits)) / 65536.0f);
    }
    if (in->read_uint(1) != 0)
    {
        const int bits = static_cast<int>(in->read_uint(5));
        m_[1][0] = infinite_to_zero(static_cast<float>(in->read_sint(bits)) / 65536.0f);
        m_[0][1] = infinite_to_zero(static_cast<float>(in->read_sint(bits)) / 65536.0f);
    }
    const int bits = static_cast<int>(in->read_uint(5));
    if (bits > 0)
    {
        // Translations are whole units and are not divided by 65536; a width of 0 bits means none
        // is stored.
        m_[0][2] = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
        m_[1][2] = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
    }
}

void matrix::concatenate(const matrix& m)
{
    // The product is built aside because each row's old elements are needed for all three columns,
    // and `m` may be this matrix. If this scales by 2 and `m` moves x by 10, the resulting
    // translation is 20.
    matrix t;
    for (int r = 0; r < 2; ++r)
    {
        t.m_[r][0] = infinite_to_zero(m_[r][0] * m.m_[0][0] + m_[r][1] * m.m_[1][0]);
        t.m_[r][1] = infinite_to_zero(m_[r][0] * m.m_[0][1] + m_[r][1] * m.m_[1][1]);
        t.m_[r][2] = infinite_to_zero(m_[r][0] * m.m_[0][2] + m_[r][1] * m.m_[1][2] + m_[r][2]);
    }
    *this = t;
}

void matrix::set_inverse(const matrix& m)
{
    const float det = m.m_[0][0] * m.m_[1][1] - m.m_[1][0] * m.m_[0][1];
    if (det == 0.0f)
    {
        m_[0][0] = 1.0f;
        m_[0][1] = 0.0f;
        m_[1][0] = 0.0f;
        m_[1][1] = 1.0f;
        m_[0][2] = infinite_to_zero(-m.m_[0][2]);
        m_[1][2] = infinite_to_zero(-m.m_[1][2]);
        return;
    }
    const float inv = 1.0f / det;
    m_[0][0] = infinite_to_zero(m.m_[1][1] * inv);
    m_[1][1] = infinite_to_zero(m.m_[0][0] * inv);
    m_[0][1] = infinite_to_zero(-m.m_[0][1] * inv);
    m_[1][0] = infinite_to_zero(-m.m_[1][0] * inv);
    // Uses the inverted 2×2 part written just above, so it must come last. For scale 2 and x
    // translation 10 the inverse has scale 0.5 and translation -(0.5 * 10) = -5.
    m_[0][2] = infinite_to_zero(-(m_[0][0] * m.m_[0][2] + m_[0][1] * m.m_[1][2]));
    m_[1][2] = infinite_to_zero(-(m_[1][0] * m.m_[0][2] + m_[1][1] * m.m_[1][2]));
}

void matrix::transform(point* result, const point& p) const
{
    // Both coordinates are computed before either is stored, so `result` may point to `p`; the
    // rectangle overload relies on this.
    const float x = m_[0][0] * p.m_x + m_[0][1] * p.m_y + m_[0][2];
    const float y = m_[1][0] * p.m_x + m_[1][1] * p.m_y + m_[1][2];
    result->m_x = x;
    result->m_y = y;
}

void matrix::transform_by_inverse(point* result, const point& p) const
{
    matrix inverse;
    inverse.set_inverse(*this);
    inverse.transform(result, p);
}

void matrix::transform(rect* r) const
{
    point corners[4] = {point(r->m_x_min, r->m_y_min), point(r->m_x_max, r->m_y_min),
                        point(r->m_x_max, r->m_y_max), point(r->m_x_min, r->m_y_max)};
    for (point& corner : corners)
    {
        transform(&corner, corner);
    }
    rect box(corners[0].m_x, corners[0].m_x, corners[0].m_y, corners[0].m_y);
    for (int i = 1; i < 4; ++i)
    {
        // All four corners count, since rotation can make any of them the extreme. A quarter turn
        // takes x 0..2, y 0..1 to x -1..0, y 0..2.
        box.m_x_min = std::fmin(box.m_x_min, corners[i].m_x);
        box.m_x_max = std::fmax(box.m_x_max, corners[i].m_x);
        box.m_y_min = std::fmin(box.m_y_min, corners[i].m_y);
        box.m_y_max = std::fmax(box.m_y_max, corners[i].m_y);
    }
    *r = box;
}

void matrix::set_lerp(const matrix& a, const matrix& b, float t)
{
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // `t` is not clamped, and elements are blended separately: halfway between no rotation
            // and a half turn the 2×2 part is zero.
            m_[r][c] = infinite_to_zero(a.m_[r][c] + t * (b.m_[r][c] - a.m_[r][c]));
        }
    }
}

float matrix::get_x_scale() const
{
    const float scale = std::sqrt(m_[0][0] * m_[0][0] + m_[0][1] * m_[0][1]);
    return get_determinant() < 0.0f ? -scale : scale;
}

float matrix::get_rotation() const
{
    if (get_determinant() < 0.0f)
    {
        // Negating the x term discounts the mirroring: a plain x flip, with -1 and 1 on the
        // diagonal, reads as angle 0 and not pi.
        return std::atan2(m_[1][0], -m_[0][0]);
    }
    return std::atan2(m_[1][0], m_[0][0]);
}

void matrix::set_scale_rotation(float x_scale, float y_scale, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m_[0][0] = infinite_to_zero(x_scale * c);
    m_[0][1] = infinite_to_zero(-y_scale * s);
    m_[1][0] = infinite_to_zero(x_scale * s);
    m_[1][1] = infinite_to_zero(y_scale * c);
}

} // namespace flashrt
