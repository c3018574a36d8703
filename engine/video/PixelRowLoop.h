#pragma once

// Row and pixel helpers shared by the pixel-format converters (internal to engine_video).

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace video
{
namespace pixel_format
{
namespace detail
{

// Pixels are read and written byte-wise as little-endian integers so that rows of any alignment
// are safe on any host.
inline std::uint32_t readUnit(const std::uint8_t* p, unsigned bytes)
{
    switch (bytes)
    {
    case 1:
        return p[0];
    case 2:
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    case 3:
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16);
    default:
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
}

inline void writeUnit(std::uint8_t* p, unsigned bytes, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    if (bytes > 1)
        p[1] = static_cast<std::uint8_t>(v >> 8);
    if (bytes > 2)
        p[2] = static_cast<std::uint8_t>(v >> 16);
    if (bytes > 3)
        p[3] = static_cast<std::uint8_t>(v >> 24);
}

/// Maps every pixel through `cvt` (source unit → destination pixel value). Not in place: source
/// rows top to bottom, destination rows bottom up with `flip`. In place (equal sizes and pitch):
/// each pixel is read whole before it is written; with `flip` rows are converted and exchanged
/// pairwise from the outside in, the middle row once.
template <unsigned SrcBytes, unsigned DstBytes, typename Converter>
void convertRows(const Converter& cvt, const std::uint8_t* source, std::uint32_t sourcePitch,
                 std::uint8_t* destination, std::uint32_t destinationPitch, std::uint32_t width,
                 std::uint32_t height, bool flip)
{
    if (width == 0 || height == 0)
        return;
    const bool inPlace = static_cast<const void*>(source) == static_cast<const void*>(destination);
    if (inPlace && flip)
    {
        std::uint32_t top = 0;
        std::uint32_t bottom = height - 1;
        while (top <= bottom)
        {
            std::uint8_t* a = destination + static_cast<std::size_t>(top) * destinationPitch;
            std::uint8_t* b = destination + static_cast<std::size_t>(bottom) * destinationPitch;
            for (std::uint32_t x = 0; x < width; ++x)
            {
                const std::uint32_t va = cvt(readUnit(a + static_cast<std::size_t>(x) * SrcBytes, SrcBytes));
                if (top == bottom)
                {
                    writeUnit(a + static_cast<std::size_t>(x) * DstBytes, DstBytes, va);
                    continue;
                }
                const std::uint32_t vb = cvt(readUnit(b + static_cast<std::size_t>(x) * SrcBytes, SrcBytes));
                writeUnit(a + static_cast<std::size_t>(x) * DstBytes, DstBytes, vb);
                writeUnit(b + static_cast<std::size_t>(x) * DstBytes, DstBytes, va);
            }
            if (bottom == 0)
                break;
            ++top;
            --bottom;
        }
        return;
    }
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const std::uint8_t* s = source + static_cast<std::size_t>(y) * sourcePitch;
        const std::uint32_t row = flip ? height - 1 - y : y;
        std::uint8_t* d = destination + static_cast<std::size_t>(row) * destinationPitch;
        for (std::uint32_t x = 0; x < width; ++x)
            writeUnit(d + static_cast<std::size_t>(x) * DstBytes, DstBytes,
                      cvt(readUnit(s + static_cast<std::size_t>(x) * SrcBytes, SrcBytes)));
    }
}

/// `convertRows` with the destination size chosen at run time (1 to 4 bytes). A destination of 0
/// bytes per pixel (`UNKNOWN`) receives nothing.
template <unsigned SrcBytes, typename Converter>
void convertRowsTo(const Converter& cvt, unsigned destinationBytes, const std::uint8_t* source,
                   std::uint32_t sourcePitch, std::uint8_t* destination, std::uint32_t destinationPitch,
                   std::uint32_t width, std::uint32_t height, bool flip)
{
    switch (destinationBytes)
    {
    case 0:
        break;
    case 1:
        convertRows<SrcBytes, 1>(cvt, source, sourcePitch, destination, destinationPitch, width, height,
                                 flip);
        break;
    case 2:
        convertRows<SrcBytes, 2>(cvt, source, sourcePitch, destination, destinationPitch, width, height,
                                 flip);
        break;
    case 3:
        convertRows<SrcBytes, 3>(cvt, source, sourcePitch, destination, destinationPitch, width, height,
                                 flip);
        break;
    default:
        convertRows<SrcBytes, 4>(cvt, source, sourcePitch, destination, destinationPitch, width, height,
                                 flip);
        break;
    }
}

} // namespace detail
} // namespace pixel_format
} // namespace video
} // namespace vitrel
