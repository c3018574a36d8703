#include "flashrt/effect.h"

#include "flashrt/flashrt_log.h"
#include "flashrt/stream.h"

namespace flashrt
{

const effect effect::identity;

namespace
{

/// Red, green, blue and alpha bytes into an ARGB value.
std::uint32_t read_argb(stream* in)
{
    const std::uint32_t r = in->read_u8();
    const std::uint32_t g = in->read_u8();
    const std::uint32_t b = in->read_u8();
    const std::uint32_t a = in->read_u8();
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void skip_bytes(stream* in, int count)
{
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        in->read_u8();
    }
}

/// Gradient glow and gradient bevel: colours and ratios, then 19 bytes of fixed fields.
void skip_gradient_filter(stream* in)
{
    const int colors = in->read_u8();
    skip_bytes(in, colors * 5 + 19);
}

/// Convolution: the matrix size, divisor and bias, the matrix, a colour and a flag byte.
void skip_convolution_filter(stream* in)
{
    const int width = in->read_u8();
    const int height = in->read_u8();
    skip_bytes(in, 8 + width * height * 4 + 4 + 1);
}

filter new_filter(int kind)
{
    filter f = {};
    f.m_kind = kind;
    return f;
}

/// Keeps `f` unless its body ran past the data.
void store(stream* in, effect& e, const filter& f)
{
    if (in->is_at_end())
    {
        log_error("read_filter_list: filter cut short\n");
        return;
    }
    e.m_filters.push_back(f);
}

} // namespace

void read_filter_list(stream* in, effect& e)
{
    const int count = in->read_u8();
    if (count == 0)
    {
        e.m_filters.resize(0);
        e.m_filters.reserve(0);
        return;
    }
    e.m_filters.reserve(e.m_filters.size() + count);
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        const int kind = in->read_u8();
        switch (kind)
        {
        case filter::DROP_SHADOW:
        {
            filter f = new_filter(kind);
            f.m_color = read_argb(in);
            f.m_blur_x = in->read_fixed();
            f.m_blur_y = in->read_fixed();
            f.m_angle = in->read_fixed();
            f.m_distance = in->read_fixed();
            // The file's 8.8 strength is read as a signed byte (its fraction) followed by the flag
            // bits in its integer byte; the file's flag byte comes last.
            f.m_strength = static_cast<float>(in->read_s8());
            const int bits = in->read_u8();
            f.m_inner = (bits & 0x80) != 0;
            f.m_knockout = (bits & 0x40) != 0;
            f.m_composite_source = (bits & 0x20) != 0;
            f.m_passes = bits & 0x1f;
            f.m_flags = in->read_u8();
            store(in, e, f);
            break;
        }
        case filter::BLUR:
        {
            filter f = new_filter(kind);
            f.m_blur_x = in->read_fixed();
            f.m_blur_y = in->read_fixed();
            f.m_blur_passes = in->read_u8() >> 3;
            store(in, e, f);
            break;
        }
        case filter::GLOW:
        {
            filter f = new_filter(kind);
            f.m_color = read_argb(in);
            f.m_blur_x = in->read_fixed();
            f.m_blur_y = in->read_fixed();
            f.m_strength = static_cast<float>(in->read_s8());
            const int bits = in->read_u8();
            f.m_inner = (bits & 0x80) != 0;
            f.m_knockout = (bits & 0x40) != 0;
            f.m_composite_source = (bits & 0x20) != 0;
            f.m_glow_level = bits & 0x1f;
            f.m_blur_passes = 1;
            in->read_u8();
            store(in, e, f);
            break;
        }
        case 3: // bevel
            skip_bytes(in, 27);
            break;
        case 4: // gradient glow
        case 7: // gradient bevel
            skip_gradient_filter(in);
            break;
        case 5:
            skip_convolution_filter(in);
            break;
        case 6: // colour matrix: 20 floats
            skip_bytes(in, 80);
            break;
        default:
            // Kinds 8 to 255 have no body: the next byte is the next filter's kind.
            log_error("read_filter_list: unknown filter kind %d\n", kind);
            break;
        }
    }
}

} // namespace flashrt
