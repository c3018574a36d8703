/*
 * Decodes a rectangle from the bit stream and blends two rectangles field by field.
 */
#include "flashrt/rect.h"

#include "flashrt/flashrt_math.h"
#include "flashrt/stream.h"

namespace flashrt
{

void rect::read(stream* in)
{
    in->align();
    // Five bits give a width of 0 to 31, shared by all four fields.
    const int bits = static_cast<int>(in->read_uint(5));
    m_x_min = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
    m_x_max = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
    m_y_min = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
    m_y_max = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
}

void rect::set_lerp(const rect& a, const rect& b, float t)
{
    // At t = 0.25, 100 and 200 give 125; t is not clamped, so values outside 0..1 extrapolate.
    m_x_min = a.m_x_min + t * (b.m_x_min - a.m_x_min);
    m_x_max = a.m_x_max + t * (b.m_x_max - a.m_x_max);
    m_y_min = a.m_y_min + t * (b.m_y_min - a.m_y_min);
    m_y_max = a.m_y_max + t * (b.m_y_max - a.m_y_max);
}

} // namespace flashrt
