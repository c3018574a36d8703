/*
 * Checks the pixel converters by feeding them small images and comparing the result byte for byte,
 * mostly with literals written in the tables below. Destination buffers are usually prefilled with
 * 0xCD, so a refused call, a row's padding or an overrun shows up as a changed byte. A LogCapture
 * made before a call collects what the call logs, which lets the refusal and PVRTC tests check
 * message and level as well as the return value. The last test uses no literals: it runs convert
 * and detail::convertGeneric on the same pseudo-random input and requires identical output.
 */
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelFormatConvert.h"
#include "tests/engine/video/FullProcessHeap.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;
using namespace vitrel::video::pixel_format;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// One row of the known-pixel table. Both images are tightly packed, because the loop passes pitch
// 0 for each side, so the byte counts must match computeSizeInBytes for the given width and
// height.
struct SConvertCase
{
    const char* name;
    E_PIXEL_FORMAT source;
    // Units of 16 and 32 bits are written low byte first. For example {0x41, 0x08} in R5G6B5 is
    // 0x0841, which splits into red 1, green 2 and blue 1. Formats with 8-bit channels are listed
    // in memory order, so A8R8G8B8 starts with its alpha byte.
    Bytes input;
    std::uint32_t width, height;
    E_PIXEL_FORMAT destination;
    // Widening repeats the top bits below the value: 8-bit 0x80 becomes (0x80 << 2) | (0x80 >> 6)
    // = 514 in 10 bits. Narrowing drops low bits: 0x7F becomes 15 in 5 bits and 31 in 6. Depth is
    // the exception, where 0x01 becomes 0x0100 with nothing repeated. For luminance, pure red,
    // green and blue give 76, 150 and 28, which add up to 254 while white must give 255, so
    // truncating each channel before adding would fail.
    Bytes expected;
    // When set, the first source row ends up as the last destination row; the order of pixels
    // within a row stays the same.
    bool flip;
};

// Known pixels through every treatment: swizzles, luminance, the packed converters of each unit
// pairing, the 24-bit converter, flips, and the pairs whose channels are missing on one side.
const SConvertCase ConvertCases[] = {
    {"plain copy", R8G8B8A8, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, R8G8B8A8, {1, 2, 3, 4, 5, 6, 7, 8}, false},
    {"plain copy flipped",
     R8G8B8,
     {1, 2, 3, 4, 5, 6, 7, 8, 9},
     1,
     3,
     R8G8B8,
     {7, 8, 9, 4, 5, 6, 1, 2, 3},
     true},
    {"compressed copy keeps block rows",
     COMPRESSED_RGBA_S3TC_DXT1,
     {1, 2, 3, 4, 5, 6, 7, 8},
     4,
     2,
     COMPRESSED_RGBA_S3TC_DXT1,
     {1, 2, 3, 4, 5, 6, 7, 8},
     false},
    {"swizzle BGRA to RGBA", B8G8R8A8, {1, 2, 3, 4}, 1, 1, R8G8B8A8, {3, 2, 1, 4}, false},
    {"swizzle RGBA to ARGB", R8G8B8A8, {1, 2, 3, 4}, 1, 1, A8R8G8B8, {4, 1, 2, 3}, false},
    {"swizzle ARGB drops alpha", A8R8G8B8, {9, 1, 2, 3}, 1, 1, R8G8B8, {1, 2, 3}, false},
    {"swizzle RGB to BGR", R8G8B8, {1, 2, 3}, 1, 1, B8G8R8, {3, 2, 1}, false},
    {"swizzle grey to BGR", L8, {0x40}, 1, 1, B8G8R8, {0x40, 0x40, 0x40}, false},
    {"swizzle grey to RGB", L8, {0x40}, 1, 1, R8G8B8, {0x40, 0x40, 0x40}, false},
    {"swizzle AL to LA", A8L8, {5, 7}, 1, 1, L8A8, {7, 5}, false},
    {"swizzle AL to RGBA", A8L8, {5, 7}, 1, 1, R8G8B8A8, {7, 7, 7, 5}, false},
    {"swizzle half floats drops alpha",
     RGBA16F,
     {1, 2, 3, 4, 5, 6, 7, 8},
     1,
     1,
     RGB16F,
     {1, 2, 3, 4, 5, 6},
     false},
    {"swizzle flipped", B8G8R8A8, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 2, R8G8B8A8, {7, 6, 5, 8, 3, 2, 1, 4}, true},
    {"stencil has no green or blue to give", STENCIL8, {0x77}, 1, 1, R8G8B8, {0x77, 0, 0}, false},
    {"luminance weights",
     R8G8B8A8,
     {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 128, 128, 128, 0},
     5,
     1,
     L8,
     {76, 150, 28, 255, 127},
     false},
    {"luminance 16 bit from 565 white", R5G6B5, {0xFF, 0xFF}, 1, 1, L16, {0xFF, 0xFF}, false},
    {"luminance with full alpha", R8G8B8, {0, 0, 0}, 1, 1, L8A8, {0, 255}, false},
    {"luminance keeps source alpha", A8R8G8B8, {0x80, 255, 255, 255}, 1, 1, A8L8, {0x80, 255}, false},
    {"luminance from 4-bit alpha", A4R4G4B4, {0x00, 0x5F}, 1, 1, L8A8, {76, 0x55}, false},
    {"luminance from depth ignores absent channels", DEPTH16, {0xFF, 0xFF}, 1, 1, L8, {76}, false},
    {"luminance flipped", R8G8B8, {255, 255, 255, 0, 0, 0}, 1, 2, L8, {0, 255}, true},
    {"565 red widens",
     R5G6B5,
     {0x00, 0xF8, 0x41, 0x08},
     2,
     1,
     R8G8B8A8,
     {0xFF, 0, 0, 0xFF, 8, 8, 8, 0xFF},
     false},
    {"1-bit alpha set", A1R5G5B5, {0x00, 0x80}, 1, 1, A8R8G8B8, {0xFF, 0, 0, 0}, false},
    {"1-bit alpha clear", A1R5G5B5, {0xFF, 0x7F}, 1, 1, A8R8G8B8, {0, 0xFF, 0xFF, 0xFF}, false},
    {"4-bit alpha to A8", A4R4G4B4, {0x00, 0xF0}, 1, 1, A8, {0xFF}, false},
    {"4-bit to 10-bit by table, alpha narrowed",
     R4G4B4A4,
     {0xF5, 0xF0},
     1,
     1,
     A2B10G10R10,
     {0xFF, 0x03, 0xF0, 0x7F},
     false},
    {"8-bit to 565 keeps top bits", R8G8B8A8, {0x7F, 0x7F, 0x7F, 0}, 1, 1, R5G6B5, {0xEF, 0x7B}, false},
    {"grey to alpha-luminance", L8, {0x80}, 1, 1, A8L8, {0xFF, 0x80}, false},
    {"grey to 16-bit grey replicates", L8, {0x80}, 1, 1, L16, {0x80, 0x80}, false},
    {"16-bit grey to 8-bit", L16, {0x34, 0x12}, 1, 1, L8, {0x12}, false},
    {"grey to depth by shift", L8, {0x01}, 1, 1, DEPTH16, {0x00, 0x01}, false},
    {"alpha fills every channel", A8, {0x5A}, 1, 1, R8G8B8A8, {0x5A, 0x5A, 0x5A, 0x5A}, false},
    {"10-bit to 8-bit",
     A2B10G10R10,
     {0xFF, 0x03, 0x08, 0xC0},
     1,
     1,
     A8B8G8R8,
     {0xFF, 0x00, 0x80, 0xFF},
     false},
    {"16 to 8 bit units", A4R4G4B4, {0x00, 0xA0}, 1, 1, STENCIL8, {0x00}, false},
    {"RGB to ARGB adds alpha", R8G8B8, {1, 2, 3}, 1, 1, A8R8G8B8, {0xFF, 1, 2, 3}, false},
    {"RGB to 5551 adds alpha", R8G8B8, {0xFF, 0, 0xFF}, 1, 1, R5G5B5A1, {0x3F, 0xF8}, false},
    {"BGR to 565", B8G8R8, {0xFF, 0x00, 0x00}, 1, 1, R5G6B5, {0x1F, 0x00}, false},
    {"RGB to 10-bit replicates",
     R8G8B8,
     {0xFF, 0x00, 0x80},
     1,
     1,
     A2B10G10R10,
     {0xFF, 0x03, 0x20, 0xE0},
     false},
    {"packed flipped",
     R5G6B5,
     {0x00, 0xF8, 0x1F, 0x00},
     1,
     2,
     R8G8B8A8,
     {0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF},
     true},
    {"565 to RGB writes three bytes",
     R5G6B5,
     {0x00, 0xF8, 0xE0, 0x07},
     2,
     1,
     R8G8B8,
     {0xFF, 0, 0, 0, 0xFF, 0},
     false},
};

TEST(PixelFormatConvert, KnownPixelsThroughEveryTreatment)
{
    for (const SConvertCase& c : ConvertCases)
    {
        SCOPED_TRACE(c.name);
        // These two checks guard the table itself. A row with too few input bytes would make
        // convert read past the vector, so the test stops before the call.
        ASSERT_EQ(computeSizeInBytes(c.source, c.width, c.height), c.input.size());
        ASSERT_EQ(computeSizeInBytes(c.destination, c.width, c.height), c.expected.size());
        // Four canary bytes after the image catch writes past the last row.
        Bytes out(c.expected.size() + 4, 0xCD);
        // Pitch 0 stands for the natural pitch of the format, with rows directly after each other.
        // In the flipped R8G8B8 case that is 3 bytes for a width of 1.
        EXPECT_TRUE(
            convert(c.source, c.input.data(), 0, c.destination, out.data(), 0, c.width, c.height, c.flip));
        EXPECT_EQ(c.expected, Bytes(out.begin(), out.begin() + static_cast<long>(c.expected.size())));
        // The image was compared above without its tail, so the four extra bytes need their own
        // check.
        for (std::size_t i = c.expected.size(); i < out.size(); ++i)
            EXPECT_EQ(0xCD, out[i]) << "byte " << i << " written past the image";
    }
}

// One format pair, or pair plus pitch or flip, that convert must turn down.
struct SRefusal
{
    const char* name;
    E_PIXEL_FORMAT source;
    E_PIXEL_FORMAT destination;
    // 0 selects the natural pitch; 64 is larger than the natural one for the 8-pixel-wide block
    // formats used here. The rows also pin the order of the checks: a DXT source gives its own
    // message whatever the pitch, but an ATC source with pitch 64 gets the pitch message instead
    // of the ATC one.
    std::uint32_t sourcePitch;
    bool flip;
    const char* message; // null: refused without a message
};

TEST(PixelFormatConvert, RefusalsLeaveTheDestinationUntouched)
{
    const SRefusal cases[] = {
        {"one-channel swizzle", A8L8, L8, 0, false, nullptr},
        {"luminance to depth", L16, DEPTH16, 0, false, nullptr},
        {"colour to stencil", R8G8B8A8, STENCIL8, 0, false, nullptr},
        {"24-bit to sub-byte", R8G8B8, STENCIL4, 0, false, nullptr},
        {"sub-byte source", STENCIL1, R8G8B8A8, 0, false, nullptr},
        {"float widening", RGB16F, RGBA16F, 0, false,
         "handling floating point conversion (except swizzle from RGBA to RGB with same component type) not "
         "implemented yet"},
        {"alpha to luminance", A8, L8, 0, false,
         "conversion to luminance from float format not implemented yet"},
        {"stencil to luminance", STENCIL8, L8, 0, false,
         "conversion to luminance from float format not implemented yet"},
        {"float to luminance", RGBA32F, L8, 0, false,
         "conversion to luminance from float format not implemented yet"},
        {"DXT source", COMPRESSED_RGBA_S3TC_DXT5, R8G8B8A8, 0, false,
         "decompression of DXT formats not implemented"},
        {"DXT source other pitch", COMPRESSED_RGB_S3TC_DXT1, R8G8B8A8, 64, false,
         "decompression of DXT formats not implemented"},
        {"ATC source", COMPRESSED_ATC_RGB, R8G8B8A8, 0, false, "decompressing ATC formats not supported"},
        {"ATC source other pitch", COMPRESSED_ATC_RGB, R8G8B8A8, 64, false,
         "decompressing PVRTC formats with non \"natural\" pitch size not supported"},
        {"PVRTC other pitch", COMPRESSED_RGB_PVRTC_4BPP, R8G8B8A8, 64, false,
         "decompressing PVRTC formats with non \"natural\" pitch size not supported"},
        {"ETC1 never reaches the PVRTC decoder", COMPRESSED_RGB_ETC1, R8G8B8A8, 0, false,
         "decompressing compressed format not supported: COMPRESSED_RGB_ETC1"},
        {"compressed destination", R8G8B8A8, COMPRESSED_RGBA_S3TC_DXT1, 0, false,
         "Compressed destination format not supported: COMPRESSED_RGBA_S3TC_DXT1"},
        {"ETC1 destination is named", R8G8B8A8, COMPRESSED_RGB_ETC1, 0, false,
         "Compressed destination format not supported: COMPRESSED_RGB_ETC1"},
        {"flipped compressed copy", COMPRESSED_RGB_PVRTC_4BPP, COMPRESSED_RGB_PVRTC_4BPP, 0, true,
         "flipping compressed pixel format not supported"},
    };
    // An empty rectangle is refused the same way: the pair decides, not the size.
    const std::uint32_t sizes[][2] = {{8, 8}, {0, 8}, {8, 0}, {0, 0}};
    // Each row runs at each size, so an early return for empty images placed ahead of the format
    // checks would fail here: it would give true where false is expected.
    for (const SRefusal& c : cases)
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
            // The buffers are larger than any size in the table needs. The widest source, RGBA32F
            // at 8 × 8, takes 8 * 8 * 16 = 1024 bytes. Input and output hold different values, so
            // even a plain copy of a few bytes would be noticed.
            Bytes in(4096, 0x11);
            Bytes out(4096, 0xCD);
            // Made anew for each call, so entries from the previous combination cannot satisfy or
            // spoil this one.
            test::LogCapture log;
            EXPECT_FALSE(convert(c.source, in.data(), c.sourcePitch, c.destination, out.data(), 0, size[0],
                                 size[1], c.flip));
            // A null message demands silence, so a refusal that starts to log fails the test as
            // well.
            if (c.message == nullptr)
            {
                EXPECT_TRUE(log.entries.empty());
            }
            else
            {
                EXPECT_EQ(c.message, log.only());
                // EXPECT_EQ does not stop the test when it fails, so the level is read only if an
                // entry exists; indexing an empty log would be undefined behaviour.
                if (!log.entries.empty())
                {
                    EXPECT_EQ(ELL_ERROR, log.entries[0].level);
                }
            }
            // Compares the whole buffer, so a conversion that began before the refusal was noticed
            // is caught wherever it wrote.
            EXPECT_EQ(Bytes(4096, 0xCD), out);
        }
}

TEST(PixelFormatConvert, UnknownDestinationReceivesNoBytes)
{
    // UNKNOWN has 0 bytes per pixel: every treatment must leave a guarded buffer as it was.
    const E_PIXEL_FORMAT sources[] = {R5G6B5, A1R5G5B5, R8G8B8, B8G8R8, L8, A8, L16, A8R8G8B8, R8G8B8A8};
    for (const E_PIXEL_FORMAT source : sources)
    {
        SCOPED_TRACE(getName(source));
        // A 4 × 4 image of the widest source listed takes 4 * 4 * 4 = 64 bytes, well inside the
        // buffer.
        Bytes in(256, 0x5A);
        Bytes out(256, 0xCD);
        test::LogCapture log;
        // The return value is left unchecked on purpose of scope: this test is about bytes
        // written, with and without flip, and makes no claim about success or logging.
        convert(source, in.data(), 0, UNKNOWN, out.data(), 0, 4, 4, false);
        convert(source, in.data(), 0, UNKNOWN, out.data(), 0, 4, 4, true);
        EXPECT_EQ(Bytes(256, 0xCD), out);
    }
}

// A height of 0 is a success, not a refusal, as long as the pair is supported. The three calls go
// through a packed conversion, a luminance conversion and a swizzle.
TEST(PixelFormatConvert, ZeroHeightConvertsNothing)
{
    Bytes in(16, 1), out(16, 0xCD);
    EXPECT_TRUE(convert(R8G8B8A8, in.data(), 0, R5G6B5, out.data(), 0, 4, 0, false));
    // The flip matters with no rows: code that starts at row height - 1 would wrap to 0xFFFFFFFF
    // in unsigned arithmetic and point far outside the buffer.
    EXPECT_TRUE(convert(R8G8B8A8, in.data(), 0, L8, out.data(), 0, 4, 0, true));
    EXPECT_TRUE(convert(B8G8R8A8, in.data(), 0, R8G8B8A8, out.data(), 0, 4, 0, false));
    EXPECT_EQ(Bytes(16, 0xCD), out);
}

TEST(PixelFormatConvert, ZeroWidthConvertsNothingWhateverTheHeight)
{
    // 2^31 rows of no pixels: nothing to visit, so the call returns at once.
    Bytes in(16, 1), out(16, 0xCD);
    // This count does not fit a signed 32-bit integer, so a row counter narrowed to int would turn
    // negative. The buffers hold just 16 bytes, so a loop that still touched memory for each row
    // would soon leave them.
    const std::uint32_t rows = 0x80000000u;
    // The calls cover a flipped plain copy, a packed conversion, a 24-bit source and a swizzle;
    // the palette unpacker follows with its own row loop.
    EXPECT_TRUE(convert(R8G8B8A8, in.data(), 0, R8G8B8A8, out.data(), 0, 0, rows, true));
    EXPECT_TRUE(convert(R8G8B8A8, in.data(), 0, R5G6B5, out.data(), 0, 0, rows, false));
    EXPECT_TRUE(convert(R8G8B8, in.data(), 0, R8G8B8A8, out.data(), 0, 0, rows, true));
    EXPECT_TRUE(convert(B8G8R8A8, in.data(), 0, R8G8B8A8, out.data(), 0, 0, rows, false));
    const std::uint8_t palette[4] = {};
    EXPECT_TRUE(unpackPalettized(in.data(), 0, 8, L8, palette, out.data(), 0, 0, rows, true));
    EXPECT_EQ(Bytes(16, 0xCD), out);
}

TEST(PixelFormatConvert, PitchedRowsAreHonoured)
{
    // Source rows padded to 8 bytes, destination rows padded to 6: padding is neither read nor
    // written.
    const Bytes in = {1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE};
    Bytes out(12, 0xCD);
    // Source rows start at offsets 0 and 8, destination rows at 0 and 6. Each row carries one
    // 4-byte pixel, so the last two bytes of each destination row must remain 0xCD.
    EXPECT_TRUE(convert(R8G8B8A8, in.data(), 8, B8G8R8A8, out.data(), 6, 1, 2, false));
    EXPECT_EQ((Bytes{3, 2, 1, 4, 0xCD, 0xCD, 7, 6, 5, 8, 0xCD, 0xCD}), out);

    Bytes copy(12, 0xCD);
    // The plain copy has to respect pitches too. Copying the image as one block would be wrong
    // here, since it would carry 0xEE padding along; with the flip, source row 0 lands at offset
    // 6.
    EXPECT_TRUE(convert(R8G8B8A8, in.data(), 8, R8G8B8A8, copy.data(), 6, 1, 2, true));
    EXPECT_EQ((Bytes{5, 6, 7, 8, 0xCD, 0xCD, 1, 2, 3, 4, 0xCD, 0xCD}), copy);
}

// One conversion whose source and destination are the same buffer. Natural pitches are used, so
// both formats must need the same number of bytes per row.
struct SInPlaceCase
{
    const char* name;
    E_PIXEL_FORMAT source;
    E_PIXEL_FORMAT destination;
    Bytes data;
    // Three rows are used for most flips because an odd height has a middle row with no partner.
    // It stays where it is but must still be converted: in the flipped swizzle {5, 6, 7, 8}
    // becomes {7, 6, 5, 8}.
    std::uint32_t height;
    bool flip;
    // In the flipped 16-bit case the last source unit 0x07C0 is green 31 of 31. It moves to the
    // front as 0x07E0, green 63 of 63, so rows are both exchanged and converted.
    Bytes expected;
};

TEST(PixelFormatConvert, InPlace)
{
    const SInPlaceCase cases[] = {
        {"same format unchanged",
         R8G8B8,
         R8G8B8,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         3,
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"same format flipped swaps outer rows",
         R8G8B8,
         R8G8B8,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         3,
         true,
         {7, 8, 9, 4, 5, 6, 1, 2, 3}},
        {"compressed same format unchanged", COMPRESSED_RGBA_PVRTC_4BPP, COMPRESSED_RGBA_PVRTC_4BPP,
         Bytes(32, 7), 8, false, Bytes(32, 7)},
        {"swizzle",
         B8G8R8A8,
         R8G8B8A8,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         3,
         false,
         {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}},
        {"swizzle flipped",
         B8G8R8A8,
         R8G8B8A8,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         3,
         true,
         {11, 10, 9, 12, 7, 6, 5, 8, 3, 2, 1, 4}},
        {"packed 16 to 16", R5G5B5A1, R5G6B5, {0x01, 0xF8, 0x3E, 0x00}, 2, false, {0x00, 0xF8, 0x1F, 0x00}},
        {"packed 16 to 16 flipped",
         R5G5B5A1,
         R5G6B5,
         {0x01, 0xF8, 0x3E, 0x00, 0xC0, 0x07},
         3,
         true,
         {0xE0, 0x07, 0x1F, 0x00, 0x00, 0xF8}},
        {"packed 32 to 32 flipped",
         A2B10G10R10,
         A8B8G8R8,
         {0xFF, 0x03, 0x00, 0xC0, 0, 0, 0, 0},
         2,
         true,
         {0, 0, 0, 0, 0xFF, 0, 0, 0xFF}},
        {"luminance flipped",
         R5G6B5,
         L8A8,
         {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
         3,
         true,
         {0, 255, 0, 255, 255, 255}},
    };
    for (const SInPlaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table is const and convert overwrites its input, so each case works on a copy.
        Bytes data = c.data;
        // Uncompressed cases are one pixel wide. Compressed ones need 8, as 8 × 8 pixels at 4 bits
        // each make the 32 bytes in the table. The range test relies on the enum order: a
        // compressed format outside these two bounds would be given width 1.
        const std::uint32_t width =
            c.source >= COMPRESSED_RGB_S3TC_DXT1 && c.source <= COMPRESSED_RGB_ETC1 ? 8 : 1;
        EXPECT_TRUE(
            convert(c.source, data.data(), 0, c.destination, data.data(), 0, width, c.height, c.flip));
        EXPECT_EQ(c.expected, data);
    }
}

// The in-place flip borrows its scratch row from the process-buffer heap with excess mode on, so
// it works even when the heap is full, and leaves the caller's excess setting as it was.
TEST(PixelFormatConvert, InPlaceFlipWorksOnAFullScratchHeap)
{
    test::FullProcessHeap heap;
    // Without this precondition the test could pass on a heap that still has room and prove
    // nothing.
    ASSERT_TRUE(heap.isFull());
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Three rows of 4 bytes: the outer two trade places through the scratch row and the middle one
    // stays.
    EXPECT_TRUE(convert(R8G8B8A8, data.data(), 0, R8G8B8A8, data.data(), 0, 1, 3, true));
    EXPECT_EQ((Bytes{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}), data);
    EXPECT_FALSE(core::isProcessBufferHeapExcessEnabled());
    // The heap has to be as full as before, so borrowing the scratch row must not have released
    // any of the space the fixture holds.
    EXPECT_TRUE(heap.isFull());
}

TEST(PixelFormatConvert, InPlaceRefusals)
{
    Bytes data(64, 3);
    const Bytes before = data;
    test::LogCapture log;
    // Same format on both sides with explicit pitches 16 and 32, which has its own message. The
    // calls below differ in format as well and get the other one.
    EXPECT_FALSE(convert(R8G8B8A8, data.data(), 16, R8G8B8A8, data.data(), 32, 2, 2, false));
    EXPECT_EQ("Bad conversion parameters: in-place conversion with different pitch", log.only());
    // One capture serves the three calls, so it is emptied between them; otherwise the next check
    // would see the earlier entry too.
    log.entries.clear();
    // Pitch 0 resolves per format: two pixels take 8 bytes in R8G8B8A8 but 4 in R5G6B5, so the
    // rows cannot share one buffer.
    EXPECT_FALSE(convert(R8G8B8A8, data.data(), 0, R5G6B5, data.data(), 0, 2, 2, false));
    EXPECT_EQ("in place conversion with different format pitches not supported", log.only());
    log.entries.clear();
    // Both formats use 2 bytes per pixel, so only the explicit pitches 8 and 16 make this call
    // fail.
    EXPECT_FALSE(convert(R5G6B5, data.data(), 8, L8A8, data.data(), 16, 2, 2, false));
    EXPECT_EQ("in place conversion with different format pitches not supported", log.only());
    EXPECT_EQ(before, data);
}

TEST(PixelFormatPalette, UnpacksIndicesFromTheTopBits)
{
    // Entry i holds 10 + i, so an output byte minus 10 gives the index that was read.
    const std::uint8_t palette[16] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    // The high nibble comes first: 0x12, 0x30 gives indices 1, 2, 3. With a width of 3 the last
    // nibble is unused and must not produce a pixel.
    const std::uint8_t fourBit[2] = {0x12, 0x30};
    Bytes out(3, 0);
    EXPECT_TRUE(unpackPalettized(fourBit, 2, 4, L8, palette, out.data(), 3, 3, 1, false));
    EXPECT_EQ((Bytes{11, 12, 13}), out);

    // 0xA0 is 1010 0000 in binary, so reading from the top bit down gives indices 1, 0, 1 and then
    // five zeros.
    const std::uint8_t oneBit[1] = {0xA0};
    Bytes bits(8, 0);
    EXPECT_TRUE(unpackPalettized(oneBit, 1, 1, L8, palette, bits.data(), 8, 8, 1, false));
    EXPECT_EQ((Bytes{11, 10, 11, 10, 10, 10, 10, 10}), bits);

    // 0x1B is 00 01 10 11 in binary and visits the four indices in rising order; reading from the
    // low end would give them reversed.
    const std::uint8_t twoBit[1] = {0x1B};
    Bytes pairs(4, 0);
    EXPECT_TRUE(unpackPalettized(twoBit, 1, 2, L8, palette, pairs.data(), 4, 4, 1, false));
    EXPECT_EQ((Bytes{10, 11, 12, 13}), pairs);

    // 8-bit indices into 4-byte entries, two rows flipped; each row starts on its own byte.
    const std::uint32_t colours[2] = {0x04030201u, 0x08070605u};
    // Rows are {1, 0} and {0, 1}. After the flip the second row comes first, so the output begins
    // with entry 0 and then entry 1. The expected bytes take each 32-bit entry low byte first:
    // 0x04030201 becomes 1, 2, 3, 4.
    const std::uint8_t eightBit[4] = {1, 0, 0, 1};
    Bytes wide(16, 0);
    EXPECT_TRUE(unpackPalettized(eightBit, 2, 8, R8G8B8A8, colours, wide.data(), 8, 2, 2, true));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 1, 2, 3, 4}), wide);
}

TEST(PixelFormatPalette, Refusals)
{
    const std::uint8_t palette[4] = {};
    std::uint8_t data[8] = {};
    Bytes out(8, 0xCD);
    struct SCase
    {
        // An untyped pointer, so that a row can also name the output buffer itself and trigger the
        // in-place refusal.
        const void* source;
        std::uint8_t bits;
        E_PIXEL_FORMAT paletteFormat;
        const char* message;
    };
    const SCase cases[] = {
        {data, 0, L8, "invalid bpp value: should be 1, 2, 4 or 8"},
        {data, 3, L8, "invalid bpp value: should be 1, 2, 4 or 8"},
        {data, 8, R8G8B8, "palette format not supported: R8G8B8"},
        {data, 8, UNKNOWN, "palette format not supported: unknown"},
        {data, 8, COMPRESSED_RGB_ETC1, "palette format not supported: COMPRESSED_RGB_ETC1"},
        {out.data(), 8, L8, "in-place unpacking of palettized image not supported"},
    };
    // The output buffer is shared by the cases. That works because each refusal must leave it at
    // 0xCD for the next one.
    for (const SCase& c : cases)
    {
        test::LogCapture log;
        EXPECT_FALSE(
            unpackPalettized(c.source, 8, c.bits, c.paletteFormat, palette, out.data(), 8, 8, 1, false));
        EXPECT_EQ(c.message, log.only());
        EXPECT_EQ(Bytes(8, 0xCD), out);
    }
}

// One 8-byte PVRTC 4 bpp block of flat colour: modulation 0 selects colour A everywhere.
// Colour A opaque (bit 15) with red 31, green 0, blue 15 of 4 bits; colour B opaque black.
void writeFlatBlock(std::uint8_t* block)
{
    const std::uint32_t modulation = 0;
    // Bit 31 marks colour B opaque while its colour bits stay 0, which makes it black. In the low
    // half, 31 << 10 is full red and 15 << 1 is full blue in 4 bits, which decodes to 0xFF. Bit 0
    // stays clear.
    const std::uint32_t colour = 0x80000000u | 0x8000u | (31u << 10) | (15u << 1);
    // memcpy works for any alignment of the block pointer. The modulation word must come first,
    // with the colour word in the second 4 bytes.
    std::memcpy(block, &modulation, 4);
    std::memcpy(block + 4, &colour, 4);
}

TEST(PixelFormatConvert, PvrtcDecodesStraightIntoNaturalRgba)
{
    // 8 × 8 pixels are 2 × 2 blocks of 4 × 4, at 8 bytes each. All four are identical because
    // PVRTC blends colours across neighbouring blocks; a differing block would tint the pixels
    // near it.
    Bytes image(32);
    for (int b = 0; b < 4; ++b)
        writeFlatBlock(image.data() + 8 * b);
    // 256 bytes of pixels plus a small guard, whose first byte is checked at the end.
    Bytes out(8 * 8 * 4 + 4, 0xCD);
    test::LogCapture log;
    EXPECT_TRUE(convert(COMPRESSED_RGBA_PVRTC_4BPP, image.data(), 0, R8G8B8A8, out.data(), 0, 8, 8, false));
    // An empty log shows that the direct route was taken, since the slow one logs a warning.
    EXPECT_TRUE(log.entries.empty());
    for (int p = 0; p < 64; ++p)
        EXPECT_EQ((Bytes{0xFF, 0x00, 0xFF, 0xFF}), Bytes(out.begin() + 4 * p, out.begin() + 4 * p + 4)) << p;
    EXPECT_EQ(0xCD, out[256]);
}

TEST(PixelFormatConvert, PvrtcToOtherFormatsTakesTheSlowPathOnce)
{
    Bytes image(32);
    for (int b = 0; b < 4; ++b)
        writeFlatBlock(image.data() + 8 * b);
    Bytes out(8 * 8 * 2, 0);
    test::LogCapture log;
    // The flip cannot change a flat image; it is here to run the flipped route. Magenta becomes
    // red 31, green 0, blue 31, which is 0xF81F and is stored as 0x1F, 0xF8.
    EXPECT_TRUE(convert(COMPRESSED_RGBA_PVRTC_4BPP, image.data(), 0, R5G6B5, out.data(), 0, 8, 8, true));
    // Exactly one entry per call, not one per row or block. ASSERT is needed as entries[0] is read
    // next.
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(
        "slow path decompression: destination is not R8G8B8A8 or does not have the \"natural\" pitch of "
        "that format",
        log.entries[0].text);
    EXPECT_EQ(ELL_WARNING, log.entries[0].level);
    for (int p = 0; p < 64; ++p)
    {
        EXPECT_EQ(0x1F, out[2 * p]) << p;
        EXPECT_EQ(0xF8, out[2 * p + 1]) << p;
    }
}

TEST(PixelFormatConvert, PvrtcShorterThanItsBlockGridDecodesTheRestAsBlack)
{
    // 4 × 16 pixels: the size rule gives 32 bytes (1 × 4 blocks) but the decoder's grid is 2 × 4;
    // the missing blocks must not be read.
    Bytes image(32);
    for (int b = 0; b < 4; ++b)
        writeFlatBlock(image.data() + 8 * b);
    // The output is natural R8G8B8A8, so no slow-path warning is due. The one expected below
    // belongs to the short source: a 2 × 4 grid would take 64 bytes, twice what the image holds.
    Bytes out(4 * 16 * 4, 0xCD);
    test::LogCapture log;
    EXPECT_TRUE(convert(COMPRESSED_RGB_PVRTC_4BPP, image.data(), 0, R8G8B8A8, out.data(), 0, 4, 16, false));
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(ELL_WARNING, log.entries[0].level);
}

} // namespace

namespace
{

// The specialised row loops of the common pairs against the generic converters: every 16-bit value,
// random 24- and 32-bit pixels, widths that end inside and outside a vector step, padded pitches,
// flips and in-place swaps.
TEST(PixelFormatConvert, SpecialisedPairsMatchTheGenericConverters)
{
    const struct
    {
        E_PIXEL_FORMAT source;
        E_PIXEL_FORMAT destination;
    } pairs[] = {{R8G8B8A8, R5G6B5},   {R5G6B5, R8G8B8A8},   {R8G8B8A8, R4G4B4A4},
                 {R4G4B4A4, R8G8B8A8}, {R8G8B8A8, R5G5B5A1}, {R5G5B5A1, R8G8B8A8},
                 {B8G8R8A8, R8G8B8A8}, {R8G8B8A8, B8G8R8A8}, {R8G8B8, R8G8B8A8}};
    // The 256 × 256 shape is unpadded and has 65536 pixels, one for each 16-bit value. The others
    // are small and vary width, padding and flip.
    const struct
    {
        std::uint32_t width, height, sourcePad, destinationPad;
        bool flip;
    } shapes[] = {{256, 256, 0, 0, false},
                  {1, 3, 0, 0, true},
                  {31, 2, 5, 3, false},
                  {33, 3, 0, 7, true},
                  {70, 5, 2, 0, false}};
    // A fixed seed makes a failure repeatable. The state carries over from one combination to the
    // next, so they get different data.
    std::uint32_t state = 99;
    for (const auto& pair : pairs)
        for (const auto& shape : shapes)
        {
            SCOPED_TRACE(std::string(getName(pair.source)) + " to " + getName(pair.destination) + ", width " +
                         std::to_string(shape.width));
            // For the formats listed here a unit is one pixel, so this is 2, 3 or 4 bytes and
            // width times it is the unpadded row size.
            const std::uint32_t sourceBytes = getDesc(pair.source).BytesPerUnit;
            const std::uint32_t destinationBytes = getDesc(pair.destination).BytesPerUnit;
            const std::uint32_t sourcePitch = shape.width * sourceBytes + shape.sourcePad;
            const std::uint32_t destinationPitch = shape.width * destinationBytes + shape.destinationPad;
            Bytes in(static_cast<std::size_t>(sourcePitch) * shape.height);
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                // A linear congruential generator that relies on unsigned wrap-around. The byte is
                // taken from bits 16 to 23, since the lowest bits of such a generator repeat after
                // very short periods.
                state = state * 1103515245u + 12345u;
                in[i] = static_cast<std::uint8_t>(state >> 16);
            }
            // Replaces the random data with each 16-bit value once, low byte first: value 0xF800
            // is stored as 0x00, 0xF8 at offset 126976. It fits exactly, as this shape has no
            // padding and 256 * 256 * 2 = 131072 bytes.
            if (sourceBytes == 2 && shape.width == 256)
                for (std::uint32_t v = 0; v < 65536; ++v)
                {
                    in[2 * v] = static_cast<std::uint8_t>(v);
                    in[2 * v + 1] = static_cast<std::uint8_t>(v >> 8);
                }
            // Both outputs start with the same fill, padding included, so a converter that writes
            // into the padding makes the comparison fail.
            Bytes expected(static_cast<std::size_t>(destinationPitch) * shape.height, 0xAB);
            Bytes out(expected);
            ASSERT_TRUE(detail::convertGeneric(pair.source, in.data(), sourcePitch, pair.destination,
                                               expected.data(), destinationPitch, shape.width, shape.height,
                                               shape.flip));
            ASSERT_TRUE(convert(pair.source, in.data(), sourcePitch, pair.destination, out.data(),
                                destinationPitch, shape.width, shape.height, shape.flip));
            ASSERT_EQ(expected, out);
            // In-place conversion needs equal pitches on both sides. That leaves the two BGRA and
            // RGBA swizzles with the two unpadded shapes, one of them flipped.
            if (sourceBytes != destinationBytes || shape.sourcePad != shape.destinationPad)
                continue;
            Bytes inPlace(in);
            ASSERT_TRUE(convert(pair.source, inPlace.data(), sourcePitch, pair.destination, inPlace.data(),
                                sourcePitch, shape.width, shape.height, shape.flip));
            // The generic converter gets its own fresh copy of the input, because the first copy
            // has already been converted.
            Bytes expectedInPlace(in);
            ASSERT_TRUE(detail::convertGeneric(pair.source, expectedInPlace.data(), sourcePitch,
                                               pair.destination, expectedInPlace.data(), sourcePitch,
                                               shape.width, shape.height, shape.flip));
            ASSERT_EQ(expectedInPlace, inPlace);
        }
}

} // namespace
