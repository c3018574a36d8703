/*
 * Pins the pixel format table, and the functions that work from it, to literal expected values.
 * One test compares each row of the local table with the descriptor that getDesc returns for its
 * format. The others take on names, packed type codes, pitches and image sizes, mip chains, lookup
 * by channel masks, swizzles and byte swapping. The expected sizes follow from the same block
 * dimensions, bytes per block and minimum size that the table test checks, so a changed row can
 * show up in several tests. The tests share constants and no mutable state, so they do not depend
 * on running order.
 */
#include "engine/video/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vitrel::video;
using namespace vitrel::video::pixel_format;

namespace
{

// Every row checked against the published table: flags, unit, sizes, widths, shifts, component
// indices, blocks and minimum size, plus the masks.
struct SRow
{
    // The rows are filled by position, so the order of these fields is also the order of the
    // values in each row. The format is the key handed to getDesc, which means a row is matched by
    // its enum value and not by its place in the array.
    E_PIXEL_FORMAT format;
    std::uint32_t flags;
    // The unit code follows the storage unit: 0 for bytes and compressed blocks, 1 for 16-bit
    // words, 2 for 32-bit words, 3 and 4 for 16-bit and 32-bit floats, and 255 for the stencil
    // formats smaller than a byte. The bytes field covers one whole pixel, or one whole block when
    // the format is compressed: DXT1 has 4 bits per pixel over 4x4 pixels, which is 64 bits or 8
    // bytes.
    std::uint8_t unit, bytes, bpp, channels;
    // For colour formats the four entries stand for red, green, blue and alpha. Luminance repeats
    // its value in the first three, and depth or stencil formats start at entry 0. An entry in
    // comp is the position of a channel counted in whole units, so the packed colour formats have
    // none there and are described by bits and shifts alone.
    std::uint8_t bits[4], shifts[4], comp[4];
    // Block width, height and depth are 1 for uncompressed formats and 0 for UNKNOWN. The last
    // value is the least number of bytes an image slice may take; 0 means there is no such floor,
    // and the PVRTC rows use 32.
    std::uint8_t bw, bh, bd, min;
    // For integer colour formats a mask is the channel's bit count moved up by its shift. Green in
    // R5G6B5 has 6 bits at shift 5, so 0x3F << 5 gives 0x7E0. Float and compressed rows hold
    // zeros, as their channels cannot be picked out with a 32-bit mask.
    std::uint32_t masks[4];
};

// Short aliases keep the flag column narrow; a row combines them with |, and 0 means that no flag
// is set, as for R8G8B8.
constexpr std::uint32_t A = PFF_ALPHA, F = PFF_FLOAT, L = PFF_LUMINANCE, C = PFF_COMPRESSED, D = PFF_DEPTH,
                        S = PFF_STENCIL, P = PFF_PACKED;
// Marks a channel that has no whole-unit position, either because the format lacks it or because
// it is packed into a shared word. It has to differ from the real positions 0 to 3.
constexpr std::uint8_t N = 255;

// One row is needed for each enum value, UNKNOWN included. The values are written out instead of
// being derived from one another, so that an error in a shared formula cannot hide in both the
// table and its test.
const SRow Rows[] = {
    {L8, L, 0, 1, 8, 1, {8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0, {0xFF, 0xFF, 0xFF, 0}},
    {L16,
     L,
     1,
     2,
     16,
     1,
     {16, 16, 16, 0},
     {0, 0, 0, 0},
     {0, 0, 0, N},
     1,
     1,
     1,
     0,
     {0xFFFF, 0xFFFF, 0xFFFF, 0}},
    {A8, A, 0, 1, 8, 1, {0, 0, 0, 8}, {0, 0, 0, 0}, {N, N, N, 0}, 1, 1, 1, 0, {0, 0, 0, 0xFF}},
    {A8L8,
     A | L,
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
     0,
     {0xFF00, 0xFF00, 0xFF00, 0xFF}},
    {L8A8,
     A | L,
     0,
     2,
     16,
     2,
     {8, 8, 8, 8},
     {0, 0, 0, 8},
     {0, 0, 0, 1},
     1,
     1,
     1,
     0,
     {0xFF, 0xFF, 0xFF, 0xFF00}},
    {R5G6B5, P, 1, 2, 16, 3, {5, 6, 5, 0}, {11, 5, 0, 0}, {N, N, N, N}, 1, 1, 1, 0, {0xF800, 0x7E0, 0x1F, 0}},
    {A4R4G4B4,
     A | P,
     1,
     2,
     16,
     4,
     {4, 4, 4, 4},
     {8, 4, 0, 12},
     {N, N, N, N},
     1,
     1,
     1,
     0,
     {0xF00, 0xF0, 0xF, 0xF000}},
    {R4G4B4A4,
     A | P,
     1,
     2,
     16,
     4,
     {4, 4, 4, 4},
     {12, 8, 4, 0},
     {N, N, N, N},
     1,
     1,
     1,
     0,
     {0xF000, 0xF00, 0xF0, 0xF}},
    {A1R5G5B5,
     A | P,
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
     0,
     {0x7C00, 0x3E0, 0x1F, 0x8000}},
    {R5G5B5A1,
     A | P,
     1,
     2,
     16,
     4,
     {5, 5, 5, 1},
     {11, 6, 1, 0},
     {N, N, N, N},
     1,
     1,
     1,
     0,
     {0xF800, 0x7C0, 0x3E, 0x1}},
    {R8G8B8,
     0,
     0,
     3,
     24,
     3,
     {8, 8, 8, 0},
     {0, 8, 16, 0},
     {0, 1, 2, N},
     1,
     1,
     1,
     0,
     {0xFF, 0xFF00, 0xFF0000, 0}},
    {B8G8R8,
     0,
     0,
     3,
     24,
     3,
     {8, 8, 8, 0},
     {16, 8, 0, 0},
     {2, 1, 0, N},
     1,
     1,
     1,
     0,
     {0xFF0000, 0xFF00, 0xFF, 0}},
    {A8R8G8B8,
     A,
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
     0,
     {0xFF00, 0xFF0000, 0xFF000000, 0xFF}},
    {B8G8R8A8,
     A,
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
     0,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {R8G8B8A8,
     A,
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
     0,
     {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {A8B8G8R8,
     A,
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
     0,
     {0xFF000000, 0xFF0000, 0xFF00, 0xFF}},
    {A2B10G10R10,
     A | P,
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
     0,
     {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}},
    {COMPRESSED_RGB_S3TC_DXT1,
     C,
     0,
     8,
     4,
     3,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     0,
     {0, 0, 0, 0}},
    {COMPRESSED_RGBA_S3TC_DXT1,
     A | C,
     0,
     8,
     4,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     0,
     {0, 0, 0, 0}},
    {COMPRESSED_RGBA_S3TC_DXT3,
     A | C,
     0,
     16,
     8,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     0,
     {0, 0, 0, 0}},
    {COMPRESSED_RGBA_S3TC_DXT5,
     A | C,
     0,
     16,
     8,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     0,
     {0, 0, 0, 0}},
    {COMPRESSED_ATC_RGB, C, 0, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0, {0, 0, 0, 0}},
    {COMPRESSED_ATC_RGBA,
     A | C,
     0,
     16,
     8,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     0,
     {0, 0, 0, 0}},
    {COMPRESSED_ATC_ALPHA_INTERP,
     A | C,
     0,
     16,
     8,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     0,
     {0, 0, 0, 0}},
    {COMPRESSED_RGB_PVRTC_2BPP,
     C,
     0,
     8,
     2,
     3,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     8,
     4,
     1,
     32,
     {0, 0, 0, 0}},
    {COMPRESSED_RGBA_PVRTC_2BPP,
     A | C,
     0,
     8,
     2,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     8,
     4,
     1,
     32,
     {0, 0, 0, 0}},
    {COMPRESSED_RGB_PVRTC_4BPP,
     C,
     0,
     8,
     4,
     3,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     32,
     {0, 0, 0, 0}},
    {COMPRESSED_RGBA_PVRTC_4BPP,
     A | C,
     0,
     8,
     4,
     4,
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     4,
     4,
     1,
     32,
     {0, 0, 0, 0}},
    {RGB16F, F, 3, 6, 48, 3, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0, {0, 0, 0, 0}},
    {RGBA16F, A | F, 3, 8, 64, 4, {16, 16, 16, 16}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0, {0, 0, 0, 0}},
    {RGB32F, F, 4, 12, 96, 3, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0, {0, 0, 0, 0}},
    {RGBA32F, A | F, 4, 16, 128, 4, {32, 32, 32, 32}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0, {0, 0, 0, 0}},
    {DEPTH16, D, 1, 2, 16, 1, {16, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0, {0xFFFF, 0, 0, 0}},
    {DEPTH24,
     D | P,
     2,
     4,
     32,
     1,
     {24, 0, 0, 0},
     {8, 0, 0, 0},
     {0, N, N, N},
     1,
     1,
     1,
     0,
     {0xFFFFFF00, 0, 0, 0}},
    {DEPTH32, D, 2, 4, 32, 1, {32, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0, {0xFFFFFFFF, 0, 0, 0}},
    {DEPTH24_STENCIL8,
     D | S | P,
     2,
     4,
     32,
     2,
     {24, 8, 0, 0},
     {8, 0, 0, 0},
     {N, N, N, N},
     1,
     1,
     1,
     0,
     {0xFFFFFF00, 0xFF, 0, 0}},
    {STENCIL1,
     S | P,
     255,
     1,
     1,
     1,
     {1, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     1,
     1,
     1,
     0,
     {0xFFFFFFFE, 0, 0, 0}},
    {STENCIL4,
     S | P,
     255,
     1,
     4,
     1,
     {4, 0, 0, 0},
     {0, 0, 0, 0},
     {N, N, N, N},
     1,
     1,
     1,
     0,
     {0xFFFFFFF8, 0, 0, 0}},
    {STENCIL8, S, 0, 1, 8, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0, {0xFFFFFFF0, 0, 0, 0}},
    {COMPRESSED_RGB_ETC1, C, 0, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0, {0, 0, 0, 0}},
    {UNKNOWN, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 0, 0, 0, 0, {0, 0, 0, 0}},
};

// Walks the literal rows and compares each field with the descriptor, using non-fatal checks
// inside the loop so that one run reports the mismatches of all formats together.
TEST(PixelFormatTable, EveryRowMatchesTheFormatDefinition)
{
    // UNKNOWN is the last enum value, so its number plus one is the number of formats. A new
    // format without a row stops the test here. A repeated row could make up for a missing one in
    // this count, so each format must be listed once.
    ASSERT_EQ(sizeof(Rows) / sizeof(Rows[0]), static_cast<std::size_t>(UNKNOWN) + 1);
    for (const SRow& r : Rows)
    {
        // Adds the format name to failures raised inside this iteration; without it a mismatch
        // would show two numbers and no hint of the row.
        SCOPED_TRACE(getName(r.format));
        const SPixelFormatDesc& d = getDesc(r.format);
        EXPECT_EQ(r.flags, d.Flags);
        EXPECT_EQ(r.unit, d.UnitType);
        EXPECT_EQ(r.bytes, d.BytesPerUnit);
        EXPECT_EQ(r.bpp, d.BitsPerPixel);
        EXPECT_EQ(r.channels, d.ChannelCount);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(r.bits[c], d.ChannelBits[c]) << "channel " << c;
            EXPECT_EQ(r.shifts[c], d.ChannelShift[c]) << "channel " << c;
            EXPECT_EQ(r.comp[c], d.ComponentIndex[c]) << "channel " << c;
            EXPECT_EQ(r.masks[c], d.ChannelMask[c]) << "channel " << c;
        }
        EXPECT_EQ(r.bw, d.BlockWidth);
        EXPECT_EQ(r.bh, d.BlockHeight);
        EXPECT_EQ(r.bd, d.BlockDepth);
        EXPECT_EQ(r.min, d.MinSizeInBytes);
    }
}

// The raw name table and getName cover different ranges: the table has its first null at
// COMPRESSED_RGB_ETC1, while getName still has to give printable text for that format, for UNKNOWN
// and for values outside the enum.
TEST(PixelFormatTable, NameTableEndsAfterStencil8AndEveryValuePrintsByName)
{
    // The argument is a null pointer, so it can contribute its type but no value.
    const char* const* names = getStringsInternal(static_cast<E_PIXEL_FORMAT*>(nullptr));
    EXPECT_STREQ("L8", names[L8]);
    EXPECT_STREQ("A2B10G10R10", names[A2B10G10R10]);
    EXPECT_STREQ("STENCIL8", names[STENCIL8]);
    // Both entries after STENCIL8 are read here, so the array has to extend to index UNKNOWN even
    // though its names stop earlier.
    EXPECT_EQ(nullptr, names[COMPRESSED_RGB_ETC1]);
    EXPECT_EQ(nullptr, names[UNKNOWN]);
    // Counts up to the first null, as a reader of a null-terminated list would. A gap in the
    // middle would therefore shorten the count, and a missing terminator would let the loop run
    // off the array.
    int count = 0;
    while (names[count] != nullptr)
        ++count;
    // The names fill indices 0 to 38, from L8 to STENCIL8, so the first null sits at index 39.
    EXPECT_EQ(39, count);

    // Messages never print a null name.
    EXPECT_STREQ("COMPRESSED_RGB_ETC1", getName(COMPRESSED_RGB_ETC1));
    EXPECT_STREQ("unknown", getName(UNKNOWN));
    // 200 lies beyond the last enum value, so getName must check the range before it uses the
    // value as an index.
    EXPECT_STREQ("unknown", getName(static_cast<E_PIXEL_FORMAT>(200)));
    EXPECT_STREQ("R5G6B5", getName(R5G6B5));
}

// The packed type code is not the unit code of the table. A8L8 is stored in byte units (unit 0)
// but has code 1 for its 2 bytes per pixel, and R8G8B8 has code 2 with 3 bytes. Compressed formats
// also give 2, whatever their block size, while the float formats and the stencil formats below
// one byte give 255.
TEST(PixelFormatTable, PackedTypeCodes)
{
    const std::pair<E_PIXEL_FORMAT, int> cases[] = {
        {L8, 0},
        {A8, 0},
        {STENCIL8, 0},
        {L16, 1},
        {A8L8, 1},
        {L8A8, 1},
        {R5G6B5, 1},
        {R5G5B5A1, 1},
        {DEPTH16, 1},
        {UNKNOWN, 1},
        {R8G8B8, 2},
        {B8G8R8, 2},
        {A8R8G8B8, 2},
        {A8B8G8R8, 2},
        {DEPTH24, 2},
        {DEPTH32, 2},
        {DEPTH24_STENCIL8, 2},
        {A2B10G10R10, 2},
        {COMPRESSED_RGBA_PVRTC_4BPP, 2},
        {COMPRESSED_RGB_S3TC_DXT1, 2},
        {COMPRESSED_RGB_ETC1, 2},
        {RGB16F, 255},
        {RGBA32F, 255},
        {STENCIL1, 255},
        {STENCIL4, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, getPackedType(c.first)) << getName(c.first);
}

// Pitch is the number of blocks across, rounded up, times the bytes per block; size multiplies
// that by the rows of blocks and then applies the minimum. A 5x5 DXT5 image needs 2 blocks each
// way, so its pitch is 2 * 16 = 32 and its size 64.
TEST(PixelFormatSizes, PitchesAndImageSizes)
{
    struct SCase
    {
        E_PIXEL_FORMAT format;
        // The last two are expected results. Pitch is given before the minimum size is applied,
        // which is why a 1x1 PVRTC image has pitch 8 but size 32.
        std::uint32_t width, height, pitch, size;
    };
    // Rows are not padded to an alignment: 5 pixels of R8G8B8 give a pitch of exactly 15. In the
    // wide cases, RGBA32F at 2^27 pixels needs 2^31 bytes and still fits, while 2^28 pixels need
    // 2^32 and are clamped. R8G8B8 at 65536x65536 has a pitch that fits, so there the clamp
    // applies to the size alone.
    const SCase cases[] = {
        {R5G6B5, 3, 2, 6, 12},
        {COMPRESSED_RGBA_S3TC_DXT5, 5, 5, 32, 64},
        {COMPRESSED_RGB_PVRTC_2BPP, 1, 1, 8, 32},
        {STENCIL1, 3, 3, 0, 0},
        {COMPRESSED_RGB_PVRTC_4BPP, 4, 4, 8, 32},
        {COMPRESSED_RGB_PVRTC_4BPP, 1, 1, 8, 32},
        {COMPRESSED_RGB_PVRTC_4BPP, 16, 16, 32, 128},
        {COMPRESSED_ATC_RGB, 5, 5, 16, 32},
        {COMPRESSED_RGBA_S3TC_DXT1, 2, 2, 8, 8},
        {R8G8B8, 5, 3, 15, 45},
        {RGBA32F, 2, 2, 32, 64},
        {STENCIL4, 3, 1, 1, 1},
        // Wide sizes are exact up to 32 bits and saturate beyond, never wrapping to small values.
        {RGBA32F, 1u << 27, 1, 1u << 31, 1u << 31},
        {RGBA32F, 1u << 28, 1, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {R8G8B8, 0x10000, 0x10000, 0x30000, 0xFFFFFFFFu},
        {COMPRESSED_RGBA_PVRTC_4BPP, 0xFFFFFFFFu, 4, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(getName(c.format));
        EXPECT_EQ(c.pitch, computePitch(c.format, c.width));
        EXPECT_EQ(c.size, computeSizeInBytes(c.format, c.width, c.height));
    }
    // The wide variant returns 64 bits, so 2^28 * 16 comes back as 2^32 where computePitch reports
    // the clamped value.
    EXPECT_EQ(std::uint64_t(1) << 32, computeWidePitch(RGBA32F, 1u << 28));
    // Rounding the largest width up to whole blocks must not wrap: (0xFFFFFFFF + 3) / 4 is
    // 0x40000000 only in 64-bit arithmetic, whereas a 32-bit sum would overflow to 2 and give no
    // blocks.
    EXPECT_EQ(std::uint64_t(0x40000000) * 8, computeWidePitch(COMPRESSED_RGBA_PVRTC_4BPP, 0xFFFFFFFFu));
    // 3D: the minimum applies to each slice.
    EXPECT_EQ(3u * 32u, computeSizeInBytes(COMPRESSED_RGB_PVRTC_4BPP, 4u, 4u, 3u));
    // With no minimum to raise a slice, the depth simply multiplies: 4x4 pixels of 4 bytes are 64
    // bytes, and two slices make 128.
    EXPECT_EQ(2u * 4u * 4u * 4u, computeSizeInBytes(R8G8B8A8, 4u, 4u, 2u));
}

// Covers the size of a single level and the sum over a chain. Each level shifts the dimensions of
// level 0 right by the level number and holds them at 1 or more, and the block rounding and the
// minimum size then apply to that level by itself.
TEST(PixelFormatSizes, MipLevelsAndChains)
{
    // Odd sizes halve with truncation and never fall below 1.
    EXPECT_EQ(7u * 5u * 4u, computeMipmapSizeInBytes(R8G8B8A8, 7, 5, 0, false));
    // 7 >> 1 is 3 and 5 >> 1 is 2, so the level has 6 pixels of 4 bytes.
    EXPECT_EQ(3u * 2u * 4u, computeMipmapSizeInBytes(R8G8B8A8, 7, 5, 1, false));
    EXPECT_EQ(1u * 1u * 4u, computeMipmapSizeInBytes(R8G8B8A8, 7, 5, 3, false));
    EXPECT_EQ(4u, computeMipmapSizeInBytes(R8G8B8A8, 1, 1, 5, false));
    // Level 40 is past the width of a 32-bit integer, where a plain shift is undefined in C++, so
    // such levels have to be treated as 1x1 explicitly.
    EXPECT_EQ(4u, computeMipmapSizeInBytes(R8G8B8A8, 1024, 1024, 40, false));
    // A 1-pixel level of a compressed format is still one whole block raised to the minimum.
    EXPECT_EQ(32u, computeMipmapSizeInBytes(COMPRESSED_RGBA_PVRTC_4BPP, 64, 64, 6, false));
    // The same 1x1 level in DXT1 stays at one block of 8 bytes, because that format has no
    // minimum.
    EXPECT_EQ(8u, computeMipmapSizeInBytes(COMPRESSED_RGBA_S3TC_DXT1, 64, 64, 6, false));
    // Uniform pitch keeps the row width of level 0.
    EXPECT_EQ(512u, computeMipmapSizeInBytes(L8, 64, 64, 3, true));
    // Level 3 of a 64x64 image is 8x8. With its own pitch it takes 8 * 8 = 64 bytes; with the
    // pitch of level 0 the same 8 rows take 64 * 8 = 512.
    EXPECT_EQ(64u, computeMipmapSizeInBytes(L8, 64, 64, 3, false));
    // 3D levels halve the depth as well.
    EXPECT_EQ(2u * 2u * 2u, computeMipmapSizeInBytes(L8, 4, 4, 4, 1, false));

    // The fourth argument is a level count here, not a depth, and a chain of zero levels adds up
    // to 0 bytes.
    EXPECT_EQ(0u, computeSizeInBytes(R8G8B8A8, 256, 1, static_cast<std::uint8_t>(0), false));
    std::uint32_t expected = 0;
    // Sums the chain independently of the code under test. The widths 256 down to 1 make 9 levels
    // and 511 pixels, or 2044 bytes, while the height stays at 1. The loop ends because 1 / 2
    // truncates to 0.
    for (std::uint32_t w = 256; w >= 1; w /= 2)
        expected += w * 4;
    EXPECT_EQ(expected, computeSizeInBytes(R8G8B8A8, 256, 1, static_cast<std::uint8_t>(9), false));
    // PVRTC chain: every level at least 32 bytes.
    EXPECT_EQ(128u + 32u + 32u + 32u,
              computeSizeInBytes(COMPRESSED_RGB_PVRTC_4BPP, 16, 16, static_cast<std::uint8_t>(4), false));
    // 3D chain of a 4×4×2 image: 2 slices of 16, then 2×2×1, then 1×1×1.
    EXPECT_EQ(32u + 4u + 1u, computeSizeInBytes(L8, 4u, 4u, 2u, static_cast<std::uint8_t>(3), false));
}

// The lookup takes red, green, blue and alpha masks in that order, and its inputs are the mask
// values of the table rows above.
TEST(PixelFormatLookup, FormatFromMasks)
{
    EXPECT_EQ(B8G8R8A8, getFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    EXPECT_EQ(R5G6B5, getFormat(0xF800, 0x7E0, 0x1F, 0));
    EXPECT_EQ(A1R5G5B5, getFormat(0x7C00, 0x3E0, 0x1F, 0x8000));
    // Compressed and float formats share all-zero masks, so this input is ambiguous. The expected
    // answer is the first such format in the order of the rows.
    EXPECT_EQ(COMPRESSED_RGB_S3TC_DXT1, getFormat(0, 0, 0, 0));
    // No row has four one-bit masks, so the lookup reports UNKNOWN instead of a nearest match.
    EXPECT_EQ(UNKNOWN, getFormat(0x1, 0x2, 0x4, 0x8));
}

// The table is indexed by component position in the destination, the second argument, and each
// entry names the source component to read. Both formats contribute their component indices,
// matched channel by channel.
TEST(PixelFormatLookup, RelativeSwizzleTable)
{
    // 9 is not a valid component position, so an entry that still holds it was not written.
    std::uint8_t t[4] = {9, 9, 9, 9};
    computeRelativeSwizzleTable(B8G8R8A8, R8G8B8A8, t);
    // Red is component 0 in R8G8B8A8 and component 2 in B8G8R8A8, so entry 0 becomes 2.
    EXPECT_EQ(2, t[0]);
    EXPECT_EQ(1, t[1]);
    EXPECT_EQ(0, t[2]);
    EXPECT_EQ(3, t[3]);

    std::uint8_t l[4] = {9, 9, 9, 9};
    computeRelativeSwizzleTable(A8R8G8B8, L8, l);
    // Red, green and blue of L8 all share component 0, but the entry can hold one source. The
    // expected value is 1, the position of red in A8R8G8B8, and not 2 or 3 for green or blue.
    EXPECT_EQ(1, l[0]);
    EXPECT_EQ(9, l[1]);
    EXPECT_EQ(9, l[2]);
    EXPECT_EQ(9, l[3]);

    // A destination whose channels are not whole components writes nothing (and nothing outside
    // the four entries).
    std::uint8_t guarded[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    computeRelativeSwizzleTable(R8G8B8A8, R5G6B5, guarded);
    for (std::uint8_t v : guarded)
        EXPECT_EQ(7, v);
}

// The result tells whether anything was swapped. The cases cover a separate output buffer,
// swapping in place, sizes that are not a multiple of the unit, and the inputs that are to be left
// alone.
TEST(PixelFormatSwap, SwapsUnitsOnlyForBigEndianIntegerData)
{
    std::uint8_t data[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    std::uint8_t out[6] = {};
    EXPECT_TRUE(swapBytes(R5G6B5, data, 6, false, out));
    const std::uint8_t expected16[6] = {0x22, 0x11, 0x44, 0x33, 0x66, 0x55};
    EXPECT_EQ(0, std::memcmp(expected16, out, 6));

    std::uint8_t words[6] = {1, 2, 3, 4, 5, 6};
    // Input and output are the same buffer, so each unit must be read before it is overwritten.
    // Six bytes hold one whole 32-bit word, and the remaining two bytes keep their values.
    EXPECT_TRUE(swapBytes(DEPTH32, words, 6, false, words));
    const std::uint8_t expected32[6] = {4, 3, 2, 1, 5, 6};
    EXPECT_EQ(0, std::memcmp(expected32, words, 6));

    // A 16-bit format with one stray byte after the words swaps nothing past the end.
    std::uint8_t odd[6] = {1, 2, 3, 4, 5, 0xEE};
    // The size is 5, so two words are swapped, the fifth byte stays as it is, and the 0xEE behind
    // the given size acts as a guard against writing too far.
    EXPECT_TRUE(swapBytes(L16, odd, 5, false, odd));
    const std::uint8_t expectedOdd[6] = {2, 1, 4, 3, 5, 0xEE};
    EXPECT_EQ(0, std::memcmp(expectedOdd, odd, 6));

    std::uint8_t untouched[4] = {1, 2, 3, 4};
    // These formats are stored in byte units, which have no byte order to change.
    EXPECT_FALSE(swapBytes(R8G8B8A8, untouched, 4, false, untouched));
    EXPECT_FALSE(swapBytes(COMPRESSED_RGB_PVRTC_4BPP, untouched, 4, false, untouched));
    // R5G6B5 was swapped above with false as the fourth argument; with true the same format is
    // left as it is.
    EXPECT_FALSE(swapBytes(R5G6B5, untouched, 4, true, untouched));
    const std::uint8_t same[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(same, untouched, 4));
}

} // namespace
