/*
 * Reads colours from a tag stream and blends two colours channel by channel. Both read paths go
 * through read_rgb, and read_rgba then replaces its opaque alpha.
 */
#include "flashrt/rgba.h"

#include "flashrt/stream.h"

namespace flashrt
{

namespace
{

std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float t)
{
    // The difference b - a is computed as int, so it may be negative. Blending 10 towards 20 at t
    // = 0.25 gives 12.5, plus 0.5 is 13.
    const float value = a + t * (b - a) + 0.5f;
    // Out-of-range values (t far outside 0..1) cannot be converted to an integer safely.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
    {
        return 0;
    }
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

} // namespace

void rgba::read(stream* in, int tag_type)
{
    if (tag_type < 23)
    {
        read_rgb(in);
    }
    else
    {
        read_rgba(in);
    }
}

void rgba::read_rgb(stream* in)
{
    m_r = in->read_u8();
    m_g = in->read_u8();
    m_b = in->read_u8();
    m_a = 255;
}

void rgba::read_rgba(stream* in)
{
    read_rgb(in);
    m_a = in->read_u8();
}

void rgba::set_lerp(const rgba& a, const rgba& b, float t)
{
    m_r = lerp_channel(a.m_r, b.m_r, t);
    m_g = lerp_channel(a.m_g, b.m_g, t);
    m_b = lerp_channel(a.m_b, b.m_b, t);
    m_a = lerp_channel(a.m_a, b.m_a, t);
}

} // namespace flashrt
