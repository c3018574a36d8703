/*
 * Reads, combines and applies colour transforms, held as one row per channel (red, green, blue,
 * alpha) with a multiplier and an offset.
 */
#include "flashrt/cxform.h"

#include "flashrt/flashrt_math.h"
#include "flashrt/rgba.h"
#include "flashrt/stream.h"

namespace flashrt
{

const cxform cxform::identity;

namespace
{

void read_columns(cxform* cx, stream* in, int channels)
{
    in->align();
    *cx = cxform();
    const bool has_add = in->read_uint(1) != 0;
    const bool has_mult = in->read_uint(1) != 0;
    const int bits = static_cast<int>(in->read_uint(4));
    if (has_mult)
    {
        // The multipliers precede the offsets in the stream although the add flag comes first, so
        // these two loops can't be swapped.
        for (int c = 0; c < channels; ++c)
        {
            // Multipliers are stored in 1/256 steps: 128 becomes 0.5.
            cx->m_[c][0] = infinite_to_zero(static_cast<float>(in->read_sint(bits)) / 256.0f);
        }
    }
    if (has_add)
    {
        for (int c = 0; c < channels; ++c)
        {
            cx->m_[c][1] = infinite_to_zero(static_cast<float>(in->read_sint(bits)));
        }
    }
}

std::uint8_t transform_channel(std::uint8_t value, const float* row)
{
    // Clamping comes before the cast, as a float outside the byte's range has no defined
    // conversion: 200 * 1.5 = 300 gives 255.
    return static_cast<std::uint8_t>(fclamp(value * row[0] + row[1], 0.0f, 255.0f));
}

} // namespace

void cxform::read_rgb(stream* in)
{
    read_columns(this, in, 3);
}

void cxform::read_rgba(stream* in)
{
    read_columns(this, in, 4);
}

void cxform::concatenate(const cxform& other)
{
    for (int c = 0; c < 4; ++c)
    {
        // The offset needs the old multiplier, so it is updated first. `other` acts on a colour
        // before this transform: offset 10 and multiplier 0.5 with an `other` offset of 20 give
        // 20.
        m_[c][1] = infinite_to_zero(m_[c][1] + other.m_[c][1] * m_[c][0]);
        m_[c][0] = infinite_to_zero(m_[c][0] * other.m_[c][0]);
    }
}

rgba cxform::transform(const rgba& in) const
{
    return rgba(transform_channel(in.m_r, m_[0]), transform_channel(in.m_g, m_[1]),
                transform_channel(in.m_b, m_[2]), transform_channel(in.m_a, m_[3]));
}

void cxform::clamp()
{
    for (int c = 0; c < 4; ++c)
    {
        m_[c][0] = fclamp(infinite_to_zero(m_[c][0]), 0.0f, 1.0f);
        m_[c][1] = fclamp(infinite_to_zero(m_[c][1]), -255.0f, 255.0f);
    }
}

} // namespace flashrt
