/*
 * Checks that PNG files become 8-bit RGB or RGBA images in row order, and that damaged ones give
 * null and a log line. Pictures are described as rows of raw bytes, encoded in memory and passed
 * to the loader, and the decoded pixels are compared with values worked out by hand. The tests on
 * hostile files patch the encoded bytes and recompute the chunk checksum where the loader has to
 * get past it.
 */
#include "engine/video/CImageLoaderPng.h"
#include "ImageFileUtil.h"
#include "LargestAllocation.h"
#include "LogCapture.h"
#include "tests/support/video/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

using test::SPngPicture;
using test::writePng;

class PngLoaderTest : public ::testing::Test
{
protected:
    boost::intrusive_ptr<CImage> load(const std::vector<std::uint8_t>& bytes)
    {
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "x.png");
        return loader.loadImage(file.get());
    }

    CImageLoaderPng loader;
    test::LogCapture log;
};

// The result has an alpha channel only if the file has alpha, either in its colour type or through
// a tRNS chunk beside the palette. Grey is spread over three equal channels.
TEST_F(PngLoaderTest, EveryColourTypeDecodesToEightBitRGBOrRGBA)
{
    struct SCase
    {
        const char* name;
        SPngPicture picture;
        E_PIXEL_FORMAT format;
        std::vector<std::uint8_t> pixels;
    };
    SPngPicture palette;
    palette.width = 3;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // The rows hold palette indices, and their order differs from the palette's, so returning
    // entries in table order would fail.
    palette.rows = {{2, 0, 1}};
    SPngPicture paletteAlpha = palette;
    paletteAlpha.transparency = {0, 128};
    SPngPicture grey16;
    grey16.width = 2;
    grey16.colourType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    // PNG stores 16-bit samples with the high byte first, and the low byte is dropped: 0x1234
    // becomes 0x12.
    grey16.rows = {{0x12, 0x34, 0xAB, 0xCD}};
    SPngPicture grey1;
    grey1.width = 8;
    grey1.colourType = PNG_COLOR_TYPE_GRAY;
    grey1.bitDepth = 1;
    // 0xB0 is 10110000 in binary and the highest bit is the leftmost pixel, so the row reads
    // white, black, white, white and then four black.
    grey1.rows = {{0xB0}};
    SPngPicture rgba;
    rgba.width = 2;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows = {{1, 2, 3, 4, 5, 6, 7, 8}};
    SPngPicture greyAlpha;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{9, 77}};

    const SCase cases[] = {
        {"palette", palette, R8G8B8, {70, 80, 90, 10, 20, 30, 40, 50, 60}},
        // Entry 0 fully transparent, entry 1 half, entry 2 beyond the chunk opaque.
        {"palette with tRNS", paletteAlpha, R8G8B8A8, {70, 80, 90, 255, 10, 20, 30, 0, 40, 50, 60, 128}},
        {"16-bit grey", grey16, R8G8B8, {0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB}},
        {"1-bit grey", grey1, R8G8B8, {255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255,
                                       0,   0,   0,   0, 0, 0, 0,   0,   0,   0,   0,   0}},
        {"RGBA", rgba, R8G8B8A8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"grey with alpha", greyAlpha, R8G8B8A8, {9, 9, 9, 77}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<CImage> image = load(writePng(c.picture));
        ASSERT_TRUE(image);
        EXPECT_EQ(c.format, image->getFormat());
        EXPECT_EQ(static_cast<int>(c.picture.width), image->getDimension().Width);
        EXPECT_EQ(std::vector<std::uint8_t>(image->getData(), image->getData() + c.pixels.size()), c.pixels);
    }
}

// Interlacing stores the picture in seven passes over 8x8 tiles. A size of 9x7 leaves the tiles
// incomplete, so the passes have uneven and partly empty rows that must still land in the right
// place.
TEST_F(PngLoaderTest, InterlacedImageComesOutInRowOrder)
{
    SPngPicture picture;
    picture.width = 9;
    picture.height = 7;
    picture.interlaced = true;
    std::vector<std::uint8_t> expected;
    for (std::uint32_t y = 0; y < picture.height; ++y)
    {
        std::vector<png_byte> row;
        // The bytes change along and across the rows, so a misplaced pixel shows: row 1, byte 2 is
        // 31 + 14 = 45.
        for (std::uint32_t x = 0; x < picture.width * 3; ++x)
            row.push_back(static_cast<png_byte>(y * 31 + x * 7));
        expected.insert(expected.end(), row.begin(), row.end());
        picture.rows.push_back(row);
    }
    boost::intrusive_ptr<CImage> image = load(writePng(picture));
    ASSERT_TRUE(image);
    EXPECT_EQ(expected, std::vector<std::uint8_t>(image->getData(), image->getData() + expected.size()));
}

TEST_F(PngLoaderTest, TruncatedAndForeignFilesGiveNullWithALogLine)
{
    SPngPicture picture;
    picture.width = 4;
    picture.height = 3;
    picture.rows.assign(3, std::vector<png_byte>(12, 200));
    const std::vector<std::uint8_t> bytes = writePng(picture);

    // The end chunk takes the last 12 bytes, so cutting 20 reaches into the chunk before it and
    // the decoder runs out of data.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 20);
    EXPECT_FALSE(load(cut));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ("PNG FATAL ERROR: Read Error", log.entries.back().text);
    EXPECT_EQ(ELL_ERROR, log.entries.back().level);

    log.entries.clear();
    // Nine bytes are enough for the 8-byte signature, which then does not match. The three bytes
    // further down are too few to compare, hence the different message.
    EXPECT_FALSE(load({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}));
    EXPECT_EQ("LOAD PNG: not really a png\n: x.png", log.only());
    log.entries.clear();
    EXPECT_FALSE(load({0x89, 'P', 'N'}));
    EXPECT_EQ("LOAD PNG: can't read file\n: x.png", log.only());

    test::expectEveryPrefixRefused(bytes, "x.png",
                                   [&](io::IReadFile* f) { return loader.loadImage(f) != nullptr; });

    // A header promising 2^20 x 2^20 pixels is refused before any pixel memory is taken.
    std::vector<std::uint8_t> huge = bytes;
    // After the signature and the chunk's length and type, the width is at 16 and the height at
    // 20, high byte first, so 00 10 00 00 is 2^20.
    huge[16] = 0, huge[17] = 0x10, huge[18] = 0, huge[19] = 0;
    huge[20] = 0, huge[21] = 0x10, huge[22] = 0, huge[23] = 0;
    // The checksum covers the 4-byte type and the 13 header bytes, 17 in all. Without a matching
    // one the file would be refused for its checksum and the size would never be tested.
    const uLong crc = crc32(crc32(0, nullptr, 0), huge.data() + 12, 17);
    huge[29] = static_cast<std::uint8_t>(crc >> 24), huge[30] = static_cast<std::uint8_t>(crc >> 16);
    huge[31] = static_cast<std::uint8_t>(crc >> 8), huge[32] = static_cast<std::uint8_t>(crc);
    log.entries.clear();
    EXPECT_FALSE(load(huge));
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(PngLoaderTest, AChunkLongerThanTheFileIsNeverAllocated)
{
    SPngPicture picture;
    picture.width = 1;
    picture.height = 1;
    picture.rows.assign(1, std::vector<png_byte>(3, 9));
    const std::vector<std::uint8_t> valid = writePng(picture);
    // The signature and the header chunk, then a text chunk claiming 0x72000025 bytes: 41 bytes.
    std::vector<std::uint8_t> bytes(valid.begin(), valid.begin() + 33);
    bytes.insert(bytes.end(), {0x72, 0x00, 0x00, 0x25, 't', 'E', 'X', 't'});
    ASSERT_EQ(bytes.size(), 41u);
    // Created just before the load, so that the large request, about 1.9 billion bytes, would fall
    // within its watch. Where allocations are not watched, only the refusal and the log line are
    // checked.
    test::LargestAllocation largest;
    EXPECT_FALSE(load(bytes));
    EXPECT_FALSE(log.entries.empty());
    if (test::LargestAllocation::watching())
    {
        EXPECT_LT(largest.size(), 1u << 20);
    }

    // Ancillary chunks of a sound file are still read over.
    std::vector<std::uint8_t> withText(valid.begin(), valid.begin() + 33);
    // Length 3, the type, then the keyword "a", a zero separator and the text "b". The checksum
    // leaves out the length, so it starts at offset 4 and covers 7 bytes.
    const std::vector<std::uint8_t> text = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b'};
    withText.insert(withText.end(), text.begin(), text.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), text.data() + 4, 7);
    withText.insert(withText.end(),
                    {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                     static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
    // The chunk goes between the header chunk, which must stay first, and the rest of the valid
    // file.
    withText.insert(withText.end(), valid.begin() + 33, valid.end());
    boost::intrusive_ptr<CImage> image = load(withText);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getData()[0], 9);
}

// The extension must be at the very end, with its dot, and entirely in lower or upper case. A dot
// in a directory name does no harm.
TEST_F(PngLoaderTest, ContentAndNameTests)
{
    SPngPicture picture;
    picture.rows = {{1, 2, 3}};
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(writePng(picture), "x");
    EXPECT_TRUE(loader.isALoadableFileFormat(file.get()));
    EXPECT_FALSE(loader.isALoadableFileFormat(nullptr));
    EXPECT_TRUE(loader.isALoadableFileExtension("a.png"));
    EXPECT_TRUE(loader.isALoadableFileExtension("dir.x/a.PNG"));
    EXPECT_FALSE(loader.isALoadableFileExtension("a.Png"));
    EXPECT_FALSE(loader.isALoadableFileExtension("a.png.bak"));
    EXPECT_FALSE(loader.isALoadableFileExtension("png"));
}

} // namespace
