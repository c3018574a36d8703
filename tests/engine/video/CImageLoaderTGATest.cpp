/*
 * Checks the TGA loader by giving it files held in memory and comparing the image, or the log
 * line, that comes back. tgaHeader() builds a header, a test patches single bytes of it and
 * appends pixel data, and the fixture's load() wraps the result in a file named x.tga and passes
 * it to the loader. One test takes its files from ImageMagick instead, so that the loader also
 * meets data this code did not build. The fixture captures the log from the start, and the refusal
 * cases read it after the load.
 */
#include "engine/video/CImageLoaderTGA.h"
#include "ImageFileUtil.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// Gives the 18 header bytes in file order, width and height low byte first: a width of 0x0100
// becomes 0, 1 at offsets 12 and 13. Tests depend on these offsets when they patch byte 0 (id
// length), 1 (colour map present), 5 and 6 (entry count) or 7 (bits per entry). Descriptor 0x20
// means the top row comes first, 0 the bottom row.
std::vector<std::uint8_t> tgaHeader(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                                    std::uint8_t depth, std::uint8_t descriptor = 0x20)
{
    return {0,
            0,
            type,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(height >> 8),
            depth,
            descriptor};
}

class TGALoaderTest : public ::testing::Test
{
protected:
    boost::intrusive_ptr<CImage> load(const std::vector<std::uint8_t>& bytes)
    {
        // This reference to the file goes when the function returns, so the image has to hold its
        // own pixels by then.
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "x.tga");
        return loader.loadImage(file.get());
    }

    CImageLoaderTGA loader;
    test::LogCapture log;
};

TEST_F(TGALoaderTest, FilesWrittenByImageMagickGiveTheToolsPixels)
{
    test::CScratchDir dir;
    // The gradient alone gives rows of a single colour. The two points break the runs in the first
    // and last row, and their places make a flipped or mirrored image compare unequal.
    ASSERT_TRUE(test::magick("-size 7x5 gradient:'rgba(255,0,0,0.2)'-'rgba(0,40,255,1)' -fill 'rgb(1,200,3)' "
                             "-draw 'point 1,0' -draw 'point 6,4' '" +
                             dir.file("src.png") + "'"))
        << "convert-im6.q16 is missing: run scripts/setup-deps";
    const char* variants[] = {"-type truecolor -compress None",
                              "-type truecolor -compress RLE",
                              "-type truecoloralpha -compress None",
                              "-type truecoloralpha -compress RLE",
                              "-type truecolor -compress None -orient TopLeft",
                              "-type truecoloralpha -compress RLE -orient TopLeft"};
    for (const char* variant : variants)
    {
        SCOPED_TRACE(variant);
        const std::string path = dir.file("o.tga");
        ASSERT_TRUE(test::magick("'" + dir.file("src.png") + "' " + variant + " '" + path + "'"));
        // The expected pixels are read back from the TGA and not from src.png, so whatever a
        // variant drops, such as alpha, is missing on both sides.
        const std::vector<std::uint8_t> expected = test::magickRGBA(path, dir.file("o.raw"));
        ASSERT_EQ(7u * 5u * 4u, expected.size());
        boost::intrusive_ptr<CImage> image = load(test::readBytes(path));
        ASSERT_TRUE(image);
        EXPECT_EQ(7, image->getDimension().Width);
        EXPECT_EQ(5, image->getDimension().Height);
        EXPECT_EQ(expected, test::imageRGBA(*image));
    }
}

TEST_F(TGALoaderTest, SixteenBitPixelsKeepTheirAlphaBit)
{
    // The data is two little-endian words: 0x7C00 has alpha bit 0 and red 31, 0x83E0 has alpha bit
    // 1 and green 31. A1R5G5B5 has the same layout, so the bytes arrive unchanged.
    std::vector<std::uint8_t> bytes = tgaHeader(2, 2, 1, 16);
    bytes.insert(bytes.end(), {0x00, 0x7C, 0xE0, 0x83});
    boost::intrusive_ptr<CImage> image = load(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(A1R5G5B5, image->getFormat());
    const std::uint8_t expected[] = {0x00, 0x7C, 0xE0, 0x83};
    EXPECT_EQ(0, std::memcmp(image->getData(), expected, 4));
}

TEST_F(TGALoaderTest, IdFieldAndColourMapsAreSkippedAtWholeBytesPerEntry)
{
    struct SCase
    {
        std::uint16_t entries;
        std::uint8_t entryBits;
        std::size_t mapBytes;
    };
    // 15-bit entries take two bytes each, 24-bit entries three.
    const SCase cases[] = {{256, 24, 768}, {3, 15, 6}, {5, 32, 20}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(int(c.entryBits));
        std::vector<std::uint8_t> bytes = tgaHeader(2, 1, 1, 24);
        bytes[0] = 5;
        bytes[1] = 1;
        bytes[5] = static_cast<std::uint8_t>(c.entries);
        // With 256 entries the low byte is 0 and this one is 1; a loader that read the low byte
        // alone would skip no map at all.
        bytes[6] = static_cast<std::uint8_t>(c.entries >> 8);
        bytes[7] = c.entryBits;
        // The filler value does not occur in the pixel, so a skip of the wrong length fails the
        // comparison. Counting bits would go wrong for three 15-bit entries: 45 bits hold 5 whole
        // bytes, but the map takes 6.
        bytes.insert(bytes.end(), 5 + c.mapBytes, 0xAA);
        bytes.insert(bytes.end(), {0x10, 0x20, 0x30});
        boost::intrusive_ptr<CImage> image = load(bytes);
        ASSERT_TRUE(image);
        const std::uint8_t rgb[] = {0x30, 0x20, 0x10};
        EXPECT_EQ(0, std::memcmp(image->getData(), rgb, 3));
    }
}

TEST_F(TGALoaderTest, RunLengthPacketsRepeatOrCopyAndNeverRunPastTheImage)
{
    const std::uint8_t a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8};
    // 0x83: one pixel four times; 0x03: four raw pixels.
    std::vector<std::uint8_t> bytes = tgaHeader(10, 8, 1, 32);
    bytes.push_back(0x83);
    bytes.insert(bytes.end(), a, a + 4);
    bytes.push_back(0x03);
    for (int i = 0; i < 4; ++i)
        bytes.insert(bytes.end(), b, b + 4);
    boost::intrusive_ptr<CImage> image = load(bytes);
    ASSERT_TRUE(image);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0, std::memcmp(image->getData() + 4 * i, i < 4 ? a : b, 4)) << i;

    // A run of 128 pixels into a 2-pixel image keeps two of them.
    std::vector<std::uint8_t> overlong = tgaHeader(10, 2, 1, 32);
    // The top bit marks a run and the low seven bits hold the count less one, so 0xFF stands for
    // 127 + 1 pixels.
    overlong.push_back(0xFF);
    overlong.insert(overlong.end(), a, a + 4);
    image = load(overlong);
    ASSERT_TRUE(image);
    EXPECT_EQ(0, std::memcmp(image->getData() + 4, a, 4));
}

TEST_F(TGALoaderTest, RefusedFilesGiveNullWithALogLine)
{
    struct SCase
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // No data follows these headers. The grey case keeps a depth of 24, which is accepted
    // elsewhere, so that the type is what gets refused. The huge one asks for 65535 × 65535 × 4 =
    // 17179344900 bytes, more than 32 bits can count.
    const SCase cases[] = {
        {"colour-mapped", tgaHeader(1, 1, 1, 8), "Unsupported TGA format: x.tga"},
        {"grey type", tgaHeader(3, 1, 1, 24), "Unsupported TGA file type: x.tga"},
        {"huge", tgaHeader(2, 0xFFFF, 0xFFFF, 32), "loading x.tga: image too large"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's log; without this, back() could find the line of the case
        // before.
        log.entries.clear();
        EXPECT_FALSE(load(c.bytes));
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(c.message, log.entries.back().text);
        EXPECT_EQ(ELL_ERROR, log.entries.back().level);
    }
}

TEST_F(TGALoaderTest, ShortFilesLeaveTheMissingPixelsZero)
{
    struct SCase
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> pixels;
    };
    const auto file = [](std::vector<std::uint8_t> header, std::initializer_list<std::uint8_t> data)
    {
        header.insert(header.end(), data);
        return header;
    };
    // Byte 6 is the high byte of the entry count: 0xFF00 = 65280 entries of three bytes announce a
    // map of 195840 bytes, and none of them is there.
    std::vector<std::uint8_t> colourMapPastEnd = tgaHeader(2, 1, 1, 24);
    colourMapPastEnd[1] = 1;
    colourMapPastEnd[6] = 0xFF;
    colourMapPastEnd[7] = 24;
    const SCase cases[] = {
        {"no pixels at all", tgaHeader(2, 0, 4, 32), {}},
        {"raw data cut inside a pixel",
         file(tgaHeader(2, 2, 1, 32), {1, 2, 3, 4, 5}),
         {1, 2, 3, 4, 5, 0, 0, 0}},
        // Rows bottom first: the file's one row is the image's last, red and blue exchanged.
        {"bottom row only", file(tgaHeader(2, 1, 2, 24, 0), {1, 2, 3}), {0, 0, 0, 3, 2, 1}},
        {"run-length data ends early",
         file(tgaHeader(10, 4, 1, 32), {0x81, 1, 2, 3, 4}),
         {1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"raw packet cut short",
         file(tgaHeader(10, 3, 1, 32), {0x02, 9, 8, 7, 6}),
         {9, 8, 7, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"colour map past the end", colourMapPastEnd, {0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<CImage> image = load(c.bytes);
        ASSERT_TRUE(image);
        // This has to stop the test on a mismatch, because the next line reads that many bytes
        // from the image.
        ASSERT_EQ(c.pixels.size(), image->getDataSize());
        EXPECT_EQ(c.pixels, std::vector<std::uint8_t>(image->getData(), image->getData() + c.pixels.size()));
    }

    // Every cut of a run-length file past its header is an image; one inside the header is not.
    std::vector<std::uint8_t> valid = tgaHeader(10, 3, 2, 24, 0);
    // One run packet of 4 bytes and one raw packet of 10, each filling a row of three pixels, make
    // a file of 18 + 14 = 32 bytes. The loop below tries the lengths 0 to 31; at 18 the header
    // stands alone and already gives an image.
    valid.insert(valid.end(), {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_TRUE(load(valid));
    for (std::size_t size = 0; size < valid.size(); ++size)
    {
        const std::vector<std::uint8_t> prefix(valid.begin(), valid.begin() + static_cast<long>(size));
        EXPECT_EQ(size >= 18, load(prefix) != nullptr) << "prefix of " << size << " bytes";
    }
}

TEST_F(TGALoaderTest, ContentTestReadsTheFooterAndNamesAreMatchedAnywhere)
{
    std::vector<std::uint8_t> bytes = tgaHeader(2, 1, 1, 24);
    bytes.insert(bytes.end(), {1, 2, 3});
    boost::intrusive_ptr<io::IReadFile> bare = test::memoryFile(bytes, "x");
    EXPECT_FALSE(loader.isALoadableFileFormat(bare.get()));
    const char signature[] = "TRUEVISION-XFILE.";
    // The footer has 26 bytes: two 4-byte offsets, zero here, and the signature with its
    // terminating zero, which sizeof counts in.
    bytes.insert(bytes.end(), 8, 0);
    bytes.insert(bytes.end(), signature, signature + sizeof(signature));
    boost::intrusive_ptr<io::IReadFile> footed = test::memoryFile(bytes, "x");
    EXPECT_TRUE(loader.isALoadableFileFormat(footed.get()));
    EXPECT_FALSE(loader.isALoadableFileFormat(nullptr));

    // The name may go on after the extension, but its case may not be mixed: .tga and .TGA match,
    // .Tga does not.
    EXPECT_TRUE(loader.isALoadableFileExtension("a/b.TGA"));
    EXPECT_TRUE(loader.isALoadableFileExtension("b.tga.bak"));
    EXPECT_FALSE(loader.isALoadableFileExtension("b.Tga"));
}

} // namespace
