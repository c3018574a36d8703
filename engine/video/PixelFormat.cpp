/*
 * Describes each pixel format by name and by a table row of masks, unit type, sizes and component
 * positions, and answers layout questions from such descriptors. Sizes build on one another: a row
 * pitch gives the size of a surface, which gives a mip level, which gives a whole chain, with
 * depth multiplied in for volumes. The sums run in 64 bits and are cut to 0xFFFFFFFF on return, so
 * an oversized request yields a huge size and not a small wrapped one. The swizzle and byte-swap
 * helpers use the same descriptors to rearrange pixel data.
 */
#include "engine/video/PixelFormat.h"

#include <cstring>

namespace vitrel
{
namespace video
{

namespace
{

// Indexed by the E_PIXEL_FORMAT value, so the order must follow the enumeration, as must that of
// PFDTable. A format added to one needs its entry at the same position in the other.
const char* const PixelFormatNames[UNKNOWN + 1] = {
    "L8",
    "L16",
    "A8",
    "A8L8",
    "L8A8",
    "R5G6B5",
    "A4R4G4B4",
    "R4G4B4A4",
    "A1R5G5B5",
    "R5G5B5A1",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "B8G8R8A8",
    "R8G8B8A8",
    "A8B8G8R8",
    "A2B10G10R10",
    "COMPRESSED_RGB_S3TC_DXT1",
    "COMPRESSED_RGBA_S3TC_DXT1",
    "COMPRESSED_RGBA_S3TC_DXT3",
    "COMPRESSED_RGBA_S3TC_DXT5",
    "COMPRESSED_ATC_RGB",
    "COMPRESSED_ATC_RGBA",
    "COMPRESSED_ATC_ALPHA_INTERP",
    "COMPRESSED_RGB_PVRTC_2BPP",
    "COMPRESSED_RGBA_PVRTC_2BPP",
    "COMPRESSED_RGB_PVRTC_4BPP",
    "COMPRESSED_RGBA_PVRTC_4BPP",
    "RGB16F",
    "RGBA16F",
    "RGB32F",
    "RGBA32F",
    "DEPTH16",
    "DEPTH24",
    "DEPTH32",
    "DEPTH24_STENCIL8",
    "STENCIL1",
    "STENCIL4",
    "STENCIL8",
    // ETC1 and the count have no entry, so the list ends after STENCIL8 when read as literals.
    nullptr,
    nullptr,
};

} // namespace

// The argument is never read; its type alone selects the overload for this enumeration.
const char* const* getStringsInternal(E_PIXEL_FORMAT*)
{
    return PixelFormatNames;
}

namespace pixel_format
{

namespace detail
{

// Short aliases for the flag column of the table, where A | P stands for a packed format with
// alpha.
constexpr std::uint32_t A = PFF_ALPHA;
constexpr std::uint32_t F = PFF_FLOAT;
constexpr std::uint32_t L = PFF_LUMINANCE;
constexpr std::uint32_t C = PFF_COMPRESSED;
constexpr std::uint32_t D = PFF_DEPTH;
constexpr std::uint32_t S = PFF_STENCIL;
constexpr std::uint32_t P = PFF_PACKED;
// Component index of a channel that has no component of its own. It lies outside 0 .. 3, which is
// how computeRelativeSwizzleTable recognises a destination channel it must skip.
constexpr std::uint8_t N = 255;

// Flags, masks R G B A, unit type, bytes, bits per pixel, channels, channel bits, shifts,
// component indices, block width, height, depth, minimum size.
const SPixelFormatDesc PFDTable[UNKNOWN + 1] = {
    {L, {0xFF, 0xFF, 0xFF, 0}, 0, 1, 8, 1, {8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    {L, {0xFFFF, 0xFFFF, 0xFFFF, 0}, 1, 2, 16, 1, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    {A, {0, 0, 0, 0xFF}, 0, 1, 8, 1, {0, 0, 0, 8}, {0, 0, 0, 0}, {N, N, N, 0}, 1, 1, 1, 0},
    {A | L,
     {0xFF00, 0xFF00, 0xFF00, 0xFF},
     0,
     2,
     16,
     2,
     {8, 8, 8, 8},
     {8, 8, 8, 0},
     {1, 1, 1, 0},
     1,
     1,
     1,
     0},
    {A | L, {0xFF, 0xFF, 0xFF, 0xFF00}, 0, 2, 16, 2, {8, 8, 8, 8}, {0, 0, 0, 8}, {0, 0, 0, 1}, 1, 1, 1, 0},
    {P, {0xF800, 0x7E0, 0x1F, 0}, 1, 2, 16, 3, {5, 6, 5, 0}, {11, 5, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0xF00, 0xF0, 0xF, 0xF000}, 1, 2, 16, 4, {4, 4, 4, 4}, {8, 4, 0, 12}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0xF000, 0xF00, 0xF0, 0xF}, 1, 2, 16, 4, {4, 4, 4, 4}, {12, 8, 4, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P,
     {0x7C00, 0x3E0, 0x1F, 0x8000},
     1,
     2,
     16,
     4,
     {5, 5, 5, 1},
     {10, 5, 0, 15},
     {N, N, N, N},
     1,
     1,
     1,
     0},
    {A | P, {0xF800, 0x7C0, 0x3E, 0x1}, 1, 2, 16, 4, {5, 5, 5, 1}, {11, 6, 1, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {0, {0xFF, 0xFF00, 0xFF0000, 0}, 0, 3, 24, 3, {8, 8, 8, 0}, {0, 8, 16, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {0, {0xFF0000, 0xFF00, 0xFF, 0}, 0, 3, 24, 3, {8, 8, 8, 0}, {16, 8, 0, 0}, {2, 1, 0, N}, 1, 1, 1, 0},
    {A,
     {0xFF00, 0xFF0000, 0xFF000000, 0xFF},
     0,
     4,
     32,
     4,
     {8, 8, 8, 8},
     {8, 16, 24, 0},
     {1, 2, 3, 0},
     1,
     1,
     1,
     0},
    {A,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     0,
     4,
     32,
     4,
     {8, 8, 8, 8},
     {16, 8, 0, 24},
     {2, 1, 0, 3},
     1,
     1,
     1,
     0},
    {A,
     {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
     0,
     4,
     32,
     4,
     {8, 8, 8, 8},
     {0, 8, 16, 24},
     {0, 1, 2, 3},
     1,
     1,
     1,
     0},
    {A,
     {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
     0,
     4,
     32,
     4,
     {8, 8, 8, 8},
     {24, 16, 8, 0},
     {3, 2, 1, 0},
     1,
     1,
     1,
     0},
    {A | P,
     {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
     2,
     4,
     32,
     4,
     {10, 10, 10, 2},
     {0, 10, 20, 30},
     {N, N, N, N},
     1,
     1,
     1,
     0},
    {C, {0, 0, 0, 0}, 0, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {A | C, {0, 0, 0, 0}, 0, 8, 4, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {A | C, {0, 0, 0, 0}, 0, 16, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {A | C, {0, 0, 0, 0}, 0, 16, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {C, {0, 0, 0, 0}, 0, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {A | C, {0, 0, 0, 0}, 0, 16, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {A | C, {0, 0, 0, 0}, 0, 16, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {C, {0, 0, 0, 0}, 0, 8, 2, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 8, 4, 1, 32},
    {A | C, {0, 0, 0, 0}, 0, 8, 2, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 8, 4, 1, 32},
    {C, {0, 0, 0, 0}, 0, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 32},
    {A | C, {0, 0, 0, 0}, 0, 8, 4, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 32},
    {F, {0, 0, 0, 0}, 3, 6, 48, 3, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {A | F, {0, 0, 0, 0}, 3, 8, 64, 4, {16, 16, 16, 16}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {F, {0, 0, 0, 0}, 4, 12, 96, 3, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {A | F, {0, 0, 0, 0}, 4, 16, 128, 4, {32, 32, 32, 32}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {D, {0xFFFF, 0, 0, 0}, 1, 2, 16, 1, {16, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D | P, {0xFFFFFF00, 0, 0, 0}, 2, 4, 32, 1, {24, 0, 0, 0}, {8, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D, {0xFFFFFFFF, 0, 0, 0}, 2, 4, 32, 1, {32, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D | S | P, {0xFFFFFF00, 0xFF, 0, 0}, 2, 4, 32, 2, {24, 8, 0, 0}, {8, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {S | P, {0xFFFFFFFE, 0, 0, 0}, 255, 1, 1, 1, {1, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {S | P, {0xFFFFFFF8, 0, 0, 0}, 255, 1, 4, 1, {4, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {S, {0xFFFFFFF0, 0, 0, 0}, 0, 1, 8, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {C, {0, 0, 0, 0}, 0, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    {0, {0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 0, 0, 0, 0},
};

} // namespace detail

// Never returns null: ETC1 is answered first because its table entry is null, and UNKNOWN or
// anything beyond it gives "unknown". The unsigned comparison catches negative values as well.
const char* getName(E_PIXEL_FORMAT format)
{
    if (format == COMPRESSED_RGB_ETC1)
        return "COMPRESSED_RGB_ETC1";
    if (static_cast<unsigned>(format) >= static_cast<unsigned>(UNKNOWN))
        return "unknown";
    return PixelFormatNames[format];
}

// Finds the first format whose four masks all match, so 0xF800, 0x7E0, 0x1F, 0 gives R5G6B5. Table
// order decides between rows with equal masks, as the compressed and float rows have, all of them
// zero.
E_PIXEL_FORMAT getFormat(std::uint32_t rMask, std::uint32_t gMask, std::uint32_t bMask, std::uint32_t aMask)
{
    for (unsigned i = 0; i <= UNKNOWN; ++i)
    {
        const std::uint32_t* m = detail::PFDTable[i].ChannelMask;
        if (m[0] == rMask && m[1] == gMask && m[2] == bMask && m[3] == aMask)
            return static_cast<E_PIXEL_FORMAT>(i);
    }
    return UNKNOWN;
}

// Gives the unit type that holds a whole pixel as one integer, or 255 if there is none. In the
// table, type 0 goes with 8-bit units, 1 with 16-bit and 2 with 32-bit ones.
std::uint8_t getPackedType(E_PIXEL_FORMAT format)
{
    const SPixelFormatDesc& d = getDesc(format);
    // A packed or single-channel pixel already is one unit, so R5G6B5 and L16 both give 1.
    if ((d.Flags & PFF_PACKED) != 0 || d.ChannelCount == 1)
        return d.UnitType;
    // Byte channels are gathered into a wider unit: L8A8 gives 1 and R8G8B8A8 gives 2.
    if (d.UnitType == 0)
        return d.ChannelCount <= 2 ? 1 : 2;
    if (d.UnitType == 1 && d.ChannelCount == 2)
        return 2;
    // Reached by multi-channel float formats, for instance, such as RGBA16F with unit type 3.
    return 255;
}

namespace
{
// Callers get 0xFFFFFFFF for any larger value, so that result can mean "too big" as well as an
// exact size.
std::uint32_t saturate32(std::uint64_t v)
{
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}
} // namespace

// Bytes in one row of pixels, or in one row of blocks for a compressed format, before any cut to
// 32 bits.
std::uint64_t computeWidePitch(E_PIXEL_FORMAT format, std::uint32_t width)
{
    const SPixelFormatDesc& d = getDesc(format);
    // A partial block still takes a whole one: width 10 in 4-wide DXT1 blocks gives 13 / 4 = 3
    // blocks of 8 bytes, 24 in all. Testing for more than 1 also keeps the UNKNOWN row, whose
    // block width is 0, out of the division.
    if (d.BlockWidth > 1)
        return (static_cast<std::uint64_t>(width) + d.BlockWidth - 1) / d.BlockWidth * d.BytesPerUnit;
    return static_cast<std::uint64_t>(width) * d.BitsPerPixel / 8;
}

std::uint32_t computePitch(E_PIXEL_FORMAT format, std::uint32_t width)
{
    return saturate32(computeWidePitch(format, width));
}

std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height)
{
    const SPixelFormatDesc& d = getDesc(format);
    // The uncut pitch is used and not computePitch, so that a cut happens once, on the final size.
    const std::uint64_t pitch = computeWidePitch(format, width);
    // Rows of blocks are rounded up in the same way: a 10 × 10 DXT1 surface has 3 rows of 24
    // bytes, 72 in all.
    const std::uint64_t rows =
        d.BlockHeight > 1 ? (static_cast<std::uint64_t>(height) + d.BlockHeight - 1) / d.BlockHeight : height;
    // Both factors are below 2^36, so the product cannot wrap.
    const std::uint64_t size = rows * pitch;
    // The minimum matters for small PVRTC surfaces: 4 × 4 at 4 bits per pixel is one block of 8
    // bytes but counts as 32.
    return saturate32(size > d.MinSizeInBytes ? size : d.MinSizeInBytes);
}

std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth)
{
    // Two 32-bit factors always fit in 64 bits, so the product is exact before the cut. A depth of
    // 0 gives 0.
    return saturate32(static_cast<std::uint64_t>(depth) * computeSizeInBytes(format, width, height));
}

namespace
{

// A level of 32 or more shifts every dimension to nothing, which then counts as 1.
std::uint32_t mipDimension(std::uint32_t size, std::uint8_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so those levels must be answered
    // without a shift.
    const std::uint32_t shifted = level >= 32 ? 0 : size >> level;
    // Small sides stop at 1 while the others go on shrinking: 5 at level 3 is 0 after the shift
    // and counts as 1. A size of 0 counts as 1 too.
    return shifted == 0 ? 1 : shifted;
}

} // namespace

// With `uniformPitch` each level keeps the row width of level 0 and only the height shrinks. Level
// 2 of a 16 × 16 R8G8B8A8 texture takes 4 × 4 × 4 = 64 bytes, or 16 × 4 × 4 = 256 with a uniform
// pitch.
std::uint32_t computeMipmapSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                       std::uint8_t level, bool uniformPitch)
{
    const std::uint32_t w = uniformPitch ? width : mipDimension(width, level);
    return computeSizeInBytes(format, w, mipDimension(height, level));
}

// For volumes the depth halves with each level like the other sides, down to 1.
std::uint32_t computeMipmapSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t depth, std::uint8_t level, bool uniformPitch)
{
    return saturate32(static_cast<std::uint64_t>(mipDimension(depth, level)) *
                      computeMipmapSizeInBytes(format, width, height, level, uniformPitch));
}

// Size of the first `levelCount` levels together; 4 × 4 in R8G8B8A8 with 3 levels is 64 + 16 + 4 =
// 84. Levels past the 1 × 1 one still add their size, and a count of 0 gives 0.
std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                 std::uint8_t levelCount, bool uniformPitch)
{
    // At most 255 levels of less than 2^32 bytes each cannot overflow this sum.
    std::uint64_t sum = 0;
    for (unsigned level = 0; level < levelCount; ++level)
        sum +=
            computeMipmapSizeInBytes(format, width, height, static_cast<std::uint8_t>(level), uniformPitch);
    return saturate32(sum);
}

// The volume form differs in that the number of slices shrinks from level to level, so it cannot
// be had by multiplying the flat chain by `depth`.
std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth, std::uint8_t levelCount, bool uniformPitch)
{
    std::uint64_t sum = 0;
    for (unsigned level = 0; level < levelCount; ++level)
        sum += computeMipmapSizeInBytes(format, width, height, depth, static_cast<std::uint8_t>(level),
                                        uniformPitch);
    return saturate32(sum);
}

// Fills `table` so that entry i names the source component to put into destination component i.
// R8G8B8A8 to A8R8G8B8 gives 3, 0, 1, 2. Entries without a matching channel are left as they were,
// so the caller must set them beforehand.
void computeRelativeSwizzleTable(E_PIXEL_FORMAT sourceFormat, E_PIXEL_FORMAT destinationFormat,
                                 std::uint8_t table[4])
{
    const SPixelFormatDesc& s = getDesc(sourceFormat);
    const SPixelFormatDesc& d = getDesc(destinationFormat);
    // A destination channel that is not a whole component has no slot in the table; writing
    // through its index 255 would land far outside the four entries.
    auto set = [&](int channel)
    {
        const std::uint8_t slot = d.ComponentIndex[channel];
        if (slot < 4)
            table[slot] = s.ComponentIndex[channel];
    };
    set(0);
    // In a luminance format red, green and blue share one slot, so setting all three would leave
    // the source's blue there. Only red is taken.
    if ((d.Flags & PFF_LUMINANCE) == 0)
    {
        set(1);
        set(2);
    }
    // Without this test a source that lacks alpha would put its index 255 into the table.
    if ((s.Flags & PFF_ALPHA) != 0 && (d.Flags & PFF_ALPHA) != 0)
        set(3);
}

// Reverses the bytes of each 16-bit or 32-bit unit. False means nothing was written, so the caller
// has to use the source data as it is.
bool swapBytes(E_PIXEL_FORMAT format, const void* source, std::uint32_t sizeInBytes, bool isLittleEndian,
               void* destination)
{
    const SPixelFormatDesc& d = getDesc(format);
    // Units of a single byte have no order to change, and compressed blocks are not treated as
    // units here.
    if ((d.Flags & PFF_COMPRESSED) != 0 || isLittleEndian || d.UnitType == 0)
        return false;

    const std::uint8_t* src = static_cast<const std::uint8_t*>(source);
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    const std::uint32_t words = sizeInBytes / 4;
    // Two 16-bit units are handled per step: 01 02 03 04 becomes 02 01 04 03.
    if (d.UnitType == 1 || d.UnitType == 3)
    {
        for (std::uint32_t i = 0; i < words; ++i)
        {
            // All four bytes are read before the first is written, so `source` and `destination`
            // may be the same buffer.
            const std::uint8_t b0 = src[4 * i], b1 = src[4 * i + 1], b2 = src[4 * i + 2], b3 = src[4 * i + 3];
            dst[4 * i] = b1;
            dst[4 * i + 1] = b0;
            dst[4 * i + 2] = b3;
            dst[4 * i + 3] = b2;
        }
        // One more 16-bit unit when the size is not a multiple of 4, but only when it is there.
        if ((sizeInBytes & 3) >= 2)
        {
            // With 6 bytes, `words` is 1 and this swaps bytes 4 and 5. A single odd byte at the
            // end is not written.
            const std::uint8_t b0 = src[4 * words], b1 = src[4 * words + 1];
            dst[4 * words] = b1;
            dst[4 * words + 1] = b0;
        }
        return true;
    }
    // The remaining types are reversed over four bytes: 01 02 03 04 becomes 04 03 02 01. Up to
    // three bytes after the last full group are not written.
    for (std::uint32_t i = 0; i < words; ++i)
    {
        const std::uint8_t b0 = src[4 * i], b1 = src[4 * i + 1], b2 = src[4 * i + 2], b3 = src[4 * i + 3];
        dst[4 * i] = b3;
        dst[4 * i + 1] = b2;
        dst[4 * i + 2] = b1;
        dst[4 * i + 3] = b0;
    }
    return true;
}

} // namespace pixel_format
} // namespace video
} // namespace vitrel
