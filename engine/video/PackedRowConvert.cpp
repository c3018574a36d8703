#include "engine/video/PackedRowConvert.h"

#include <cstddef>
#include <cstring>

namespace vitrel
{
namespace video
{
namespace pixel_format
{
namespace detail
{

namespace
{

// Pixels of 16 and 32 bits are little-endian units; on a little-endian host they load as they
// are. Other hosts keep the generic converters.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool NativeLittleEndian = true;
#else
constexpr bool NativeLittleEndian = false;
#endif

// Pixels per step: a whole number of vector registers for every unit size, with source and result
// held in locals so that the inner loop has a fixed count and no aliasing (which also makes it
// safe in place: a step reads all its pixels before it writes any).
constexpr unsigned Chunk = 32;

template <typename Src, typename Dst, Dst (*Fn)(Src)>
void convertRow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width)
{
    std::uint32_t x = 0;
    for (; x + Chunk <= width; x += Chunk)
    {
        Src s[Chunk];
        Dst d[Chunk];
        std::memcpy(s, in + static_cast<std::size_t>(x) * sizeof(Src), sizeof(s));
        for (unsigned i = 0; i < Chunk; ++i)
            d[i] = Fn(s[i]);
        std::memcpy(out + static_cast<std::size_t>(x) * sizeof(Dst), d, sizeof(d));
    }
    for (; x < width; ++x)
    {
        Src s;
        std::memcpy(&s, in + static_cast<std::size_t>(x) * sizeof(Src), sizeof(Src));
        const Dst d = Fn(s);
        std::memcpy(out + static_cast<std::size_t>(x) * sizeof(Dst), &d, sizeof(Dst));
    }
}

// Narrowing keeps the top bits; widening repeats the top bits of the source value in the new low
// bits; an absent alpha becomes opaque, a 1-bit alpha becomes 0 or 255.
inline std::uint16_t rgba8888To565(std::uint32_t v)
{
    return static_cast<std::uint16_t>(((v >> 3) & 0x1Fu) << 11 | ((v >> 10) & 0x3Fu) << 5 |
                                      ((v >> 19) & 0x1Fu));
}

inline std::uint32_t rgb565To8888(std::uint16_t p)
{
    const std::uint32_t v = p;
    const std::uint32_t r = (v >> 8 & 0xF8u) | (v >> 13);
    const std::uint32_t g = (v >> 3 & 0xFCu) | (v >> 9 & 0x03u);
    const std::uint32_t b = (v << 3 & 0xF8u) | (v >> 2 & 0x07u);
    return r | g << 8 | b << 16 | 0xFF000000u;
}

inline std::uint16_t rgba8888To4444(std::uint32_t v)
{
    return static_cast<std::uint16_t>((v >> 4 & 0x0Fu) << 12 | (v >> 12 & 0x0Fu) << 8 |
                                      (v >> 20 & 0x0Fu) << 4 | (v >> 28));
}

inline std::uint32_t rgba4444To8888(std::uint16_t p)
{
    const std::uint32_t v = p;
    // Nibbles R, G, B, A (from the top) spread one to a byte, then doubled into both halves.
    const std::uint32_t spread =
        (v >> 12) | (v >> 8 & 0x0Fu) << 8 | (v >> 4 & 0x0Fu) << 16 | (v & 0x0Fu) << 24;
    return spread | spread << 4;
}

inline std::uint16_t rgba8888To5551(std::uint32_t v)
{
    return static_cast<std::uint16_t>((v >> 3 & 0x1Fu) << 11 | (v >> 11 & 0x1Fu) << 6 |
                                      (v >> 19 & 0x1Fu) << 1 | (v >> 31));
}

inline std::uint32_t rgba5551To8888(std::uint16_t p)
{
    const std::uint32_t v = p;
    const std::uint32_t r = (v >> 8 & 0xF8u) | (v >> 13);
    const std::uint32_t g = (v >> 3 & 0xF8u) | (v >> 8 & 0x07u);
    const std::uint32_t b = (v << 2 & 0xF8u) | (v >> 3 & 0x07u);
    return r | g << 8 | b << 16 | (0u - (v & 1u)) << 24;
}

inline std::uint32_t swapRedBlue(std::uint32_t v)
{
    return (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
}

void rgb888To8888Row(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width)
{
    // Four pixels are three little-endian words R0G0B0R1, G1B1R2G2, B2R3G3B3 (lowest byte first),
    // rearranged into four words with alpha 255. In place never happens here: the sizes differ.
    std::uint32_t x = 0;
    for (; x + Chunk <= width; x += Chunk)
    {
        std::uint32_t s[Chunk * 3 / 4];
        std::uint32_t d[Chunk];
        std::memcpy(s, in + static_cast<std::size_t>(x) * 3, sizeof(s));
        for (unsigned i = 0; i < Chunk / 4; ++i)
        {
            const std::uint32_t a = s[3 * i];
            const std::uint32_t b = s[3 * i + 1];
            const std::uint32_t c = s[3 * i + 2];
            d[4 * i] = a | 0xFF000000u;
            d[4 * i + 1] = (a >> 24) | (b << 8) | 0xFF000000u;
            d[4 * i + 2] = (b >> 16) | (c << 16) | 0xFF000000u;
            d[4 * i + 3] = (c >> 8) | 0xFF000000u;
        }
        std::memcpy(out + static_cast<std::size_t>(x) * 4, d, sizeof(d));
    }
    for (; x < width; ++x)
    {
        out[4 * static_cast<std::size_t>(x)] = in[3 * static_cast<std::size_t>(x)];
        out[4 * static_cast<std::size_t>(x) + 1] = in[3 * static_cast<std::size_t>(x) + 1];
        out[4 * static_cast<std::size_t>(x) + 2] = in[3 * static_cast<std::size_t>(x) + 2];
        out[4 * static_cast<std::size_t>(x) + 3] = 0xFF;
    }
}

using RowFn = void (*)(const std::uint8_t*, std::uint8_t*, std::uint32_t);

struct SPair
{
    E_PIXEL_FORMAT source;
    E_PIXEL_FORMAT destination;
    RowFn row;
};

const SPair Pairs[] = {
    {R8G8B8A8, R5G6B5, convertRow<std::uint32_t, std::uint16_t, rgba8888To565>},
    {R5G6B5, R8G8B8A8, convertRow<std::uint16_t, std::uint32_t, rgb565To8888>},
    {R8G8B8A8, R4G4B4A4, convertRow<std::uint32_t, std::uint16_t, rgba8888To4444>},
    {R4G4B4A4, R8G8B8A8, convertRow<std::uint16_t, std::uint32_t, rgba4444To8888>},
    {R8G8B8A8, R5G5B5A1, convertRow<std::uint32_t, std::uint16_t, rgba8888To5551>},
    {R5G5B5A1, R8G8B8A8, convertRow<std::uint16_t, std::uint32_t, rgba5551To8888>},
    {B8G8R8A8, R8G8B8A8, convertRow<std::uint32_t, std::uint32_t, swapRedBlue>},
    {R8G8B8A8, B8G8R8A8, convertRow<std::uint32_t, std::uint32_t, swapRedBlue>},
    {R8G8B8, R8G8B8A8, rgb888To8888Row},
};

} // namespace

bool convertSpecialisedPair(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source,
                            std::uint32_t sourcePitch, E_PIXEL_FORMAT destinationFormat,
                            std::uint8_t* destination, std::uint32_t destinationPitch, std::uint32_t width,
                            std::uint32_t height, bool flip)
{
    if (!NativeLittleEndian)
        return false;
    RowFn row = nullptr;
    for (const SPair& pair : Pairs)
        if (pair.source == sourceFormat && pair.destination == destinationFormat)
            row = pair.row;
    if (row == nullptr)
        return false;
    const bool inPlace = source == destination;
    // In place, rows exchanged pairwise need a row of scratch: the generic path does that.
    if (inPlace && (flip || sourcePitch != destinationPitch))
        return false;
    if (width == 0)
        return true;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const std::uint32_t target = flip ? height - 1 - y : y;
        row(source + static_cast<std::size_t>(y) * sourcePitch,
            destination + static_cast<std::size_t>(target) * destinationPitch, width);
    }
    return true;
}

} // namespace detail
} // namespace pixel_format
} // namespace video
} // namespace vitrel
