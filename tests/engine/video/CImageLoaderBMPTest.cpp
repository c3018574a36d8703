/*
 * Checks CImageLoaderBMP against files written by ImageMagick and against bitmaps put together
 * byte by byte. bmpHeader and put32 build the headers, a test adds palette and pixel bytes, and
 * the fixture's load passes the result to the loader as a file in memory. Pixels are then compared
 * either as raw bytes or through channel, which unpacks one channel of one pixel. The later tests
 * fix the border between files that are refused with a null image and short or empty ones that
 * still give an image.
 */
#include "engine/video/CImageLoaderBMP.h"
#include "ImageFileUtil.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// Stores the value low byte first, as bitmap headers do: 5000 is 0x1388 and becomes 88 13 00 00.
// The vector must already reach at + 4, as nothing here grows it.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Headers of a bitmap with `paletteWords` words between the headers and the data.
std::vector<std::uint8_t> bmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                    std::uint32_t compression, std::uint32_t paletteWords,
                                    std::uint32_t imageSize = 0)
{
    // 54 is the 14-byte file header plus the 40-byte info header. Whatever is not set below stays
    // zero, including the palette words, which the tests fill from byte 54 on.
    std::vector<std::uint8_t> bytes(54 + 4 * paletteWords, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 10, 54 + 4 * paletteWords);
    put32(bytes, 14, 40);
    // A negative size keeps its two's complement bits, which is how the tests make top-down and
    // negative-width files.
    put32(bytes, 18, static_cast<std::uint32_t>(width));
    put32(bytes, 22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = static_cast<std::uint8_t>(bits);
    // 0 is uncompressed, 1 is RLE8, 2 is RLE4, and 3 means that colour masks stand where the
    // palette would.
    put32(bytes, 30, compression);
    put32(bytes, 34, imageSize);
    return bytes;
}

// Channel c (R, G, B, A) of pixel i of level 0 and its bit count, read by hand per format.
std::uint32_t channel(const CImage& image, std::size_t i, int c, int& bits)
{
    const std::uint32_t w = static_cast<std::uint32_t>(image.getDimension().Width);
    const std::uint8_t* p = image.getData() + (i / w) * image.getPitch();
    const std::size_t x = i % w;
    switch (image.getFormat())
    {
    case R5G5B5A1:
    {
        const std::uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
        bits = c == 3 ? 1 : 5;
        const int shifts[] = {11, 6, 1, 0};
        return (v >> shifts[c]) & ((1u << bits) - 1u);
    }
    case R5G6B5:
    {
        const std::uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
        const int shifts[] = {11, 5, 0, 0};
        // A width of zero tells the caller that the format has no such channel, so that a missing
        // alpha is not compared.
        const int widths[] = {5, 6, 5, 0};
        bits = widths[c];
        return c == 3 ? 0 : (v >> shifts[c]) & ((1u << bits) - 1u);
    }
    case R8G8B8:
        bits = c == 3 ? 0 : 8;
        return c == 3 ? 0 : p[3 * x + c];
    case B8G8R8A8:
    {
        bits = 8;
        const int order[] = {2, 1, 0, 3};
        return p[4 * x + order[c]];
    }
    default:
        ADD_FAILURE() << "format " << image.getFormat() << " not read by the test";
        bits = 0;
        return 0;
    }
}

// Every channel the image keeps equals the tool's 8-bit value cut to the channel's bits, within
// `tolerance` units of those bits (palette entries are rounded into 5 bits).
void expectPixels(const CImage& image, const std::vector<std::uint8_t>& rgba, int tolerance)
{
    const std::size_t count = rgba.size() / 4;
    // The size check comes first because the loops take their bounds from rgba alone and would
    // read outside a smaller image.
    ASSERT_EQ(count, static_cast<std::size_t>(image.getDimension().Width) * image.getDimension().Height);
    int mismatches = 0;
    // The limit is tested once per pixel, so a bad image reports at most 8 mismatches: four so far
    // and four more channels in the next pixel.
    for (std::size_t i = 0; i < count && mismatches < 5; ++i)
        for (int c = 0; c < 4; ++c)
        {
            int bits = 0;
            const std::uint32_t ours = channel(image, i, c, bits);
            if (bits == 0)
                continue;
            // The tool's 8 bits lose their low end: 200 becomes 200 >> 3 = 25 in a 5-bit channel.
            const int expected = rgba[4 * i + c] >> (8 - bits);
            if (std::abs(static_cast<int>(ours) - expected) > tolerance)
            {
                ADD_FAILURE() << "pixel " << i << " channel " << c << ": " << ours << " vs " << expected;
                ++mismatches;
            }
        }
}

class BMPLoaderTest : public ::testing::Test
{
protected:
    boost::intrusive_ptr<CImage> load(const std::vector<std::uint8_t>& bytes)
    {
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "x.bmp");
        return loader.loadImage(file.get());
    }

    CImageLoaderBMP loader;
    test::LogCapture log;
};

TEST_F(BMPLoaderTest, FilesWrittenByImageMagickGiveTheToolsPixels)
{
    test::CScratchDir dir;
    const std::string small = dir.file("small.png"), wide = dir.file("wide.png");
    ASSERT_TRUE(test::magick("-size 7x5 gradient:'rgba(255,0,0,0.2)'-'rgba(0,40,255,1)' -fill 'rgb(1,200,3)' "
                             "-draw 'point 1,0' -draw 'point 6,4' '" +
                             small + "'"))
        << "convert-im6.q16 is missing: run scripts/setup-deps";
    // 30 pixels wide: 8-bit rows are padded from 30 to 32 bytes.
    ASSERT_TRUE(test::magick("-size 9x30 gradient:yellow-navy -rotate 90 -fill red -draw 'point 29,0' '" +
                             wide + "'"));
    struct SCase
    {
        const char* source;
        const char* arguments;
        std::uint16_t bits;
        E_PIXEL_FORMAT format;
        int tolerance;
    };
    const SCase cases[] = {
        {"small", "-alpha off -type truecolor BMP3", 24, R8G8B8, 0},
        {"wide", "-alpha off -colors 16 -compress None BMP3", 4, R5G5B5A1, 1},
        {"wide", "-alpha off -colors 256 -compress None BMP3", 8, R5G5B5A1, 1},
        {"wide", "-alpha off -colors 256 -compress RLE BMP3", 8, R5G5B5A1, 1},
        {"small", "-alpha off -define bmp:subtype=RGB565 BMP", 16, R5G6B5, 0},
        {"small", "-define bmp:subtype=ARGB32 BMP", 32, B8G8R8A8, 0},
        {"wide", "-type bilevel BMP3", 1, R5G5B5A1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const std::string path = dir.file("o.bmp");
        const std::string arguments = c.arguments;
        // The last word of the arguments is the output format, which goes in front of the path:
        // BMP3 turns into BMP3:'path', while the words before it stay options.
        const std::size_t colon = arguments.rfind(' ');
        ASSERT_TRUE(test::magick("'" + (c.source == std::string("small") ? small : wide) + "' " +
                                 arguments.substr(0, colon) + " " + arguments.substr(colon + 1) + ":'" +
                                 path + "'"));
        const std::vector<std::uint8_t> bytes = test::readBytes(path);
        // Byte 28 is the low byte of the bit count. Checking it first makes sure the tool really
        // wrote the depth that the row is about.
        ASSERT_EQ(c.bits, bytes[28]);
        boost::intrusive_ptr<CImage> image = load(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.format, image->getFormat());
        // The tool decodes the very file the loader read, so loss from reducing the colours is in
        // both results and does not count as a mismatch.
        expectPixels(*image, test::magickRGBA(path, dir.file("o.raw")), c.tolerance);
    }
}

TEST_F(BMPLoaderTest, HandMadePixelLayouts)
{
    // RLE4: a run of 5 of 0x12, then a run of 3 of 0x34, read through a 16-entry palette whose
    // entry i has blue 8 * i.
    std::vector<std::uint8_t> rle4 = bmpHeader(8, 1, 4, 2, 16);
    // The first byte of an entry is blue, and 8 * i cut to five bits is i again, so the blue
    // channel of a pixel gives back its palette index.
    for (int i = 0; i < 16; ++i)
        rle4[54 + 4 * i] = static_cast<std::uint8_t>(8 * i);
    // A run's byte holds two indices used in turn, high half first: 5 of 0x12 gives 1 2 1 2 1. The
    // closing 0, 1 ends the bitmap.
    rle4.insert(rle4.end(), {5, 0x12, 3, 0x34, 0, 1});
    boost::intrusive_ptr<CImage> image = load(rle4);
    ASSERT_TRUE(image);
    const int indices[] = {1, 2, 1, 2, 1, 3, 4, 3};
    for (int i = 0; i < 8; ++i)
    {
        int bits = 0;
        EXPECT_EQ(static_cast<std::uint32_t>(indices[i]), channel(*image, i, 2, bits)) << i;
        EXPECT_EQ(1u, channel(*image, i, 3, bits)) << i;
    }

    // 16 bits without masks: the top bit is forced on, so pixels are opaque.
    std::vector<std::uint8_t> x1r5g5b5 = bmpHeader(2, 1, 16, 0, 0);
    // Low byte first these are 0x7C00, full red, and 0x001F, full blue, both with the top bit
    // clear. In R5G5B5A1 the first becomes 0xF801, red 31 with the alpha bit set.
    x1r5g5b5.insert(x1r5g5b5.end(), {0x00, 0x7C, 0x1F, 0x00});
    image = load(x1r5g5b5);
    ASSERT_TRUE(image);
    EXPECT_EQ(R5G5B5A1, image->getFormat());
    int bits = 0;
    EXPECT_EQ(31u, channel(*image, 0, 0, bits));
    EXPECT_EQ(1u, channel(*image, 0, 3, bits));
    EXPECT_EQ(31u, channel(*image, 1, 2, bits));
    EXPECT_EQ(1u, channel(*image, 1, 3, bits));

    // 16 bits with 5-6-5 masks: no alpha, R5G6B5 unchanged.
    std::vector<std::uint8_t> r5g6b5 = bmpHeader(1, 1, 16, 3, 3);
    put32(r5g6b5, 54, 0xF800);
    put32(r5g6b5, 58, 0x07E0);
    put32(r5g6b5, 62, 0x001F);
    r5g6b5.insert(r5g6b5.end(), {0x34, 0x12, 0, 0});
    image = load(r5g6b5);
    ASSERT_TRUE(image);
    EXPECT_EQ(R5G6B5, image->getFormat());
    EXPECT_EQ(0x34, image->getData()[0]);
    EXPECT_EQ(0x12, image->getData()[1]);

    // 32 bits without masks keep the fourth byte as alpha: zero is transparent.
    std::vector<std::uint8_t> bgra = bmpHeader(1, 1, 32, 0, 0);
    bgra.insert(bgra.end(), {10, 20, 30, 0});
    image = load(bgra);
    ASSERT_TRUE(image);
    EXPECT_EQ(0, std::memcmp(image->getData(), bgra.data() + 54, 4));
}

TEST_F(BMPLoaderTest, IndicesBeyondThePaletteReadAsOpaqueBlack)
{
    std::vector<std::uint8_t> bytes = bmpHeader(2, 1, 8, 0, 1);
    bytes[54] = 255, bytes[55] = 255, bytes[56] = 255;
    bytes.insert(bytes.end(), {0, 200, 0, 0});
    boost::intrusive_ptr<CImage> image = load(bytes);
    ASSERT_TRUE(image);
    // Index 0 is the white entry, 0xFFFF; index 200 has none and gives 0x0001, no colour with
    // alpha set, stored low byte first.
    const std::uint8_t expected[] = {0xFF, 0xFF, 0x01, 0x00};
    EXPECT_EQ(0, std::memcmp(image->getData(), expected, 4));
}

TEST_F(BMPLoaderTest, RunLengthCodesStopAtTheImagesEdge)
{
    // A run of 255 into a 4-pixel row, a delta far below the image, a literal past the row end.
    std::vector<std::uint8_t> bytes = bmpHeader(4, 2, 8, 1, 2);
    bytes[58 + 2] = 255;
    // In order: a run of 255, end of line, nine literals with a pad byte, a move by 200 and 200,
    // and a run of 3 that then lies outside the image. Only 4 pixels of the first run and 4 of the
    // nine literals have a place.
    bytes.insert(bytes.end(), {255, 1, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 2, 200, 200, 3, 1});
    boost::intrusive_ptr<CImage> image = load(bytes);
    ASSERT_TRUE(image);
    // Bottom row (file row 0) is index 1, red; the top row takes the first four literals, whose
    // indices beyond the two entries are opaque black.
    int bits = 0;
    // The image keeps its top row first, so pixels 4 to 7 are the file's first row.
    EXPECT_EQ(31u, channel(*image, 4, 0, bits));
    EXPECT_EQ(31u, channel(*image, 7, 0, bits));
    EXPECT_EQ(31u, channel(*image, 0, 0, bits));
    EXPECT_EQ(0u, channel(*image, 1, 0, bits));
}

TEST_F(BMPLoaderTest, RefusedFilesGiveNull)
{
    struct SCase
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    std::vector<std::uint8_t> lowOffset = bmpHeader(1, 1, 24, 0, 0);
    put32(lowOffset, 10, 20);
    lowOffset.insert(lowOffset.end(), 4, 0);
    std::vector<std::uint8_t> topDown = bmpHeader(1, -1, 24, 0, 0);
    topDown.insert(topDown.end(), 4, 0);
    std::vector<std::uint8_t> badMasks = bmpHeader(1, 1, 16, 3, 3);
    // Only the first mask is set, to bits that match neither the 5-5-5 nor the 5-6-5 layout.
    put32(badMasks, 54, 0x0F0F);
    badMasks.insert(badMasks.end(), 4, 0);
    const SCase cases[] = {
        {"compression 4", bmpHeader(1, 1, 24, 4, 0), "Compression mode not supported."},
        {"data offset inside the headers", lowOffset, "loading x.bmp: bad data offset"},
        {"top-down", topDown, "loading x.bmp: top-down bitmaps not supported"},
        {"huge", bmpHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0), "loading x.bmp: image too large"},
        {"negative width", bmpHeader(-3, 3, 24, 0, 0), "loading x.bmp: negative width"},
        {"unknown masks", badMasks, "BMP format not supported: x.bmp"},
        {"RLE8 on a 4-bit image", bmpHeader(1, 1, 4, 1, 0), "BMP format not supported: x.bmp"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that the last entry can only come from this load.
        log.entries.clear();
        EXPECT_FALSE(load(c.bytes));
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(c.message, log.entries.back().text);
    }
    EXPECT_FALSE(load({'G', 'I', 'F'}));
}

TEST_F(BMPLoaderTest, ShortFilesAndEmptySizesAreImages)
{
    struct SCase
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int width, height;
        std::vector<std::uint8_t> pixels;
    };
    const auto file = [](std::vector<std::uint8_t> header, std::initializer_list<std::uint8_t> data)
    {
        header.insert(header.end(), data);
        return header;
    };
    std::vector<std::uint8_t> farOffset = bmpHeader(1, 1, 24, 0, 0);
    // The file ends at byte 54, far before this offset, so the one pixel is missing and reads as
    // zeros.
    put32(farOffset, 10, 5000);
    // One blue palette entry (blue, green, red, unused); R5G5B5A1 opaque blue is 0x003F.
    std::vector<std::uint8_t> endAtOnce = bmpHeader(600, 1, 8, 1, 1);
    endAtOnce[54] = 0xFF;
    endAtOnce.insert(endAtOnce.end(), {0, 1});
    // Expected pixels are listed top row first: in the two-row case the file's blue, green, red 1
    // 2 3 comes out as 3 2 1 from byte 6 on, after six zeros for the missing top row.
    const SCase cases[] = {
        {"data offset past the file", farOffset, 1, 1, {0, 0, 0}},
        // 2x2 of 24 bits: rows of 6 bytes padded to 8; only the bottom row is in the file.
        {"bottom row only",
         file(bmpHeader(2, 2, 24, 0, 0), {1, 2, 3, 4, 5, 6, 0, 0}),
         2,
         2,
         {0, 0, 0, 0, 0, 0, 3, 2, 1, 6, 5, 4}},
        {"zero width", bmpHeader(0, 3, 24, 0, 0), 0, 3, {}},
        {"zero height", file(bmpHeader(3, 0, 8, 1, 1), {0, 1}), 3, 0, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<CImage> image = load(c.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.width, image->getDimension().Width);
        EXPECT_EQ(c.height, image->getDimension().Height);
        ASSERT_EQ(c.pixels.size(), image->getDataSize());
        EXPECT_EQ(c.pixels, std::vector<std::uint8_t>(image->getData(), image->getData() + c.pixels.size()));
    }

    // Run-length data that ends the bitmap at once, far short of 600 pixels: every index is 0.
    boost::intrusive_ptr<CImage> image = load(endAtOnce);
    ASSERT_TRUE(image);
    ASSERT_EQ(R5G5B5A1, image->getFormat());
    for (const int x : {0, 1, 599})
        EXPECT_EQ(0x3F, image->getData()[2 * x] | (image->getData()[2 * x + 1] << 8)) << x;

    // Missing header bytes read as zero: once the file holds the bit count (byte 28) it is an
    // image, whose pixels the file lacks.
    std::vector<std::uint8_t> valid = bmpHeader(3, 2, 24, 0, 0);
    valid.insert(valid.end(), 24, 0x55);
    ASSERT_TRUE(load(valid));
    for (std::size_t size = 0; size < valid.size(); ++size)
    {
        const std::vector<std::uint8_t> prefix(valid.begin(), valid.begin() + static_cast<long>(size));
        // A prefix of 28 bytes ends just before the bit count, which then reads as zero and is no
        // depth the loader accepts; with 29 bytes it reads 24.
        EXPECT_EQ(size >= 29, load(prefix) != nullptr) << "prefix of " << size << " bytes";
    }
}

TEST_F(BMPLoaderTest, ContentAndNameTests)
{
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile({'B', 'M', 0}, "x");
    EXPECT_TRUE(loader.isALoadableFileFormat(file.get()));
    boost::intrusive_ptr<io::IReadFile> other = test::memoryFile({'B', 'N', 0}, "x");
    EXPECT_FALSE(loader.isALoadableFileFormat(other.get()));
    // An extension in capitals is accepted but one in mixed case is not, so the comparison does
    // not simply ignore case.
    EXPECT_TRUE(loader.isALoadableFileExtension("a.BMP"));
    EXPECT_FALSE(loader.isALoadableFileExtension("a.Bmp"));
}

} // namespace
