/*
 * Exercises the ways to construct a CImage: blank, as a rectangle of another image, converted from
 * one, and around raw data with or without mip levels. The results are checked through getPixel(),
 * the sizes and the data pointers. A request that cannot be met does not throw; it leaves an image
 * of format UNKNOWN without data, and several tests count the one log line that goes with it.
 * Those tests create their LogCapture just before the refused construction, so that the count
 * covers that step alone.
 */
#include "engine/video/CImage.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;
using core::dimension2d;
using core::position2d;

namespace
{

// The list has to hold exactly the image's data size, since the copy goes by the list's length.
// The size check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
// value.
intrusive_ptr<CImage> makeImage(E_PIXEL_FORMAT format, int w, int h,
                                std::initializer_list<std::uint8_t> bytes)
{
    intrusive_ptr<CImage> image(new CImage(format, dimension2d<int>(w, h)));
    EXPECT_EQ(bytes.size(), image->getDataSize());
    std::memcpy(image->getData(), bytes.begin(), bytes.size());
    return image;
}

TEST(CImage, GetPixelByFormat)
{
    struct SCase
    {
        E_PIXEL_FORMAT format;
        std::initializer_list<std::uint8_t> bytes;
        SColor expected;
    };
    // 16-bit pixels are given low byte first and widened to 8 bits per channel: 0x41, 0x08 is
    // 0x0841, so red 1, green 2 and blue 1, and each becomes 8. A1R5G5B5 turns its single alpha
    // bit into 0 or 255. The last two formats are ones getPixel() does not read; it answers 0 for
    // them.
    const SCase cases[] = {
        {A8, {0x7A}, SColor(0, 0, 0, 0x7A)},
        {R5G6B5, {0xFF, 0xFF}, SColor(255, 255, 255, 255)},
        {R5G6B5, {0xE0, 0x07}, SColor(0, 255, 0, 255)},
        {R5G6B5, {0x41, 0x08}, SColor(8, 8, 8, 255)},
        {A1R5G5B5, {0x1F, 0x80}, SColor(0, 0, 255, 255)},
        {A1R5G5B5, {0x00, 0x7C}, SColor(255, 0, 0, 0)},
        {R8G8B8, {1, 2, 3}, SColor(1, 2, 3, 255)},
        {A8R8G8B8, {4, 1, 2, 3}, SColor(1, 2, 3, 4)},
        {B8G8R8A8, {3, 2, 1, 4}, SColor(1, 2, 3, 4)},
        {R8G8B8A8, {1, 2, 3, 4}, SColor(0)},
        {L8, {9}, SColor(0)},
    };
    for (const SCase& c : cases)
    {
        const intrusive_ptr<CImage> image = makeImage(c.format, 1, 1, c.bytes);
        EXPECT_EQ(c.expected.color, image->getPixel(0, 0).color) << pixel_format::getName(c.format);
        // Coordinates outside the 1 x 1 image read as 0, including the value -1 becomes when it is
        // made unsigned.
        EXPECT_EQ(0u, image->getPixel(1, 0).color);
        EXPECT_EQ(0u, image->getPixel(0, 1).color);
        EXPECT_EQ(0u, image->getPixel(0xFFFFFFFFu, 0).color);
    }
}

TEST(CImage, SubImageCopiesTheRectangle)
{
    const intrusive_ptr<CImage> source =
        makeImage(R8G8B8, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    // The source has rows of 9 bytes. Pixel (1, 1) of the copy is source pixel (2, 1), at 9 + 2 *
    // 3 = 15, which holds 16, 17, 18. The copy packs its rows to 2 * 3 = 6 bytes.
    intrusive_ptr<CImage> sub(new CImage(source, position2d<int>(1, 0), dimension2d<int>(2, 2)));
    EXPECT_EQ(R8G8B8, sub->getFormat());
    EXPECT_EQ(6u, sub->getPitch());
    EXPECT_EQ(SColor(4, 5, 6, 255), sub->getPixel(0, 0));
    EXPECT_EQ(SColor(16, 17, 18, 255), sub->getPixel(1, 1));

    // A rectangle reaching outside the source gives an empty image instead of reading past it.
    test::LogCapture log;
    // The rectangle ends at x = 4 and y = 3, past the source's 3 x 2 pixels.
    intrusive_ptr<CImage> outside(new CImage(source, position2d<int>(2, 1), dimension2d<int>(2, 2)));
    EXPECT_EQ(UNKNOWN, outside->getFormat());
    EXPECT_EQ(nullptr, outside->getData());
    EXPECT_EQ(1u, log.entries.size());
}

TEST(CImage, ConvertedCopyAndRefusedConversion)
{
    const intrusive_ptr<CImage> source = makeImage(R8G8B8A8, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    intrusive_ptr<CImage> argb(new CImage(A8R8G8B8, source));
    EXPECT_EQ(A8R8G8B8, argb->getFormat());
    EXPECT_EQ(SColor(5, 6, 7, 8), argb->getPixel(1, 0));

    test::LogCapture log;
    intrusive_ptr<CImage> refused(new CImage(COMPRESSED_RGB_S3TC_DXT1, source));
    EXPECT_EQ(UNKNOWN, refused->getFormat());
    EXPECT_EQ(0, refused->getDimension().Width);
    EXPECT_EQ(0, refused->getDimension().Height);
    EXPECT_EQ(nullptr, refused->getData());
    EXPECT_EQ(0u, refused->getDataSize());
    EXPECT_FALSE(refused->isOwningData());
    // The pitch keeps the requested format's row of two pixels: one 8-byte 4x4 block.
    EXPECT_EQ(8u, refused->getPitch());
}

TEST(CImage, RawDataAdoptedOrCopied)
{
    std::uint8_t* block = new std::uint8_t[8]{1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The first flag keeps the caller's pointer instead of copying, the second makes the image
        // free its data. With both set the block belongs to the image, so it has to come from the
        // heap and must not be deleted here.
        intrusive_ptr<CImage> adopted(new CImage(R8G8B8A8, dimension2d<int>(2, 1), block, true, true));
        EXPECT_EQ(block, adopted->getData());
        EXPECT_EQ(8u, adopted->getDataSize());
    } // frees the block

    std::uint8_t local[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    intrusive_ptr<CImage> copied(new CImage(B8G8R8A8, dimension2d<int>(2, 1), local, false, true));
    EXPECT_NE(local, copied->getData());
    // Changing the source afterwards shows that the copy is independent: its first byte, blue in
    // this format, is still 1.
    local[0] = 99;
    EXPECT_EQ(SColor(3, 2, 1, 4), copied->getPixel(0, 0));

    // Borrowed data has to outlive the image; local is declared first and so is destroyed last.
    intrusive_ptr<CImage> borrowed(new CImage(R8G8B8A8, dimension2d<int>(2, 1), local, true, false));
    EXPECT_EQ(local, borrowed->getData());
}

TEST(CImage, MipChainTablePointsIntoTheBlock)
{
    std::uint8_t* block = new std::uint8_t[256 + 64 + 16 + 4];
    intrusive_ptr<CImage> image(
        new CImage(R8G8B8A8, dimension2d<int>(8, 8), block, 256 + 64 + 16 + 4, 3, true, true));
    // The count leaves out level 0, and so does the table: MipLevels[0] is level 1, which starts
    // after the 8 * 8 * 4 = 256 bytes of level 0. getMipLevelData() counts from level 0 instead,
    // so its level 2 is MipLevels[1], at 256 + 64 = 320. A null entry ends the table.
    EXPECT_EQ(3u, image->getMipLevelCount());
    EXPECT_FALSE(image->hasMipMaps());
    ASSERT_NE(nullptr, image->MipLevels);
    EXPECT_EQ(block + 256, image->MipLevels[0]);
    EXPECT_EQ(block + 320, image->MipLevels[1]);
    EXPECT_EQ(block + 336, image->MipLevels[2]);
    EXPECT_EQ(nullptr, image->MipLevels[3]);
    EXPECT_EQ(block + 320, image->getMipLevelData(2));
    EXPECT_EQ(nullptr, image->getMipLevelData(4));

    // Borrowed data with a table: the table still goes with the image (no leak), the data stays.
    std::uint8_t local[340] = {};
    intrusive_ptr<CImage> borrowed(new CImage(R8G8B8A8, dimension2d<int>(8, 8), local, 340, 3, true, false));
    EXPECT_EQ(local + 336, borrowed->getMipLevelData(3));
}

TEST(CImage, SizesThatDoNotFitAreRefused)
{
    struct SCase
    {
        const char* name;
        E_PIXEL_FORMAT format;
        int width, height;
    };
    // 2^27 pixels of 16 bytes are a pitch of 2^31 bytes (which once wrapped to 0 in 32 bits); two
    // rows no longer fit a 32-bit size. 2^30 pixels of 4 bytes are a pitch of exactly 2^32.
    const SCase cases[] = {
        {"128-bit pixels", RGBA32F, 1 << 27, 2},
        {"pitch of 2^32", R8G8B8A8, 1 << 30, 1},
        {"rows times pitch", R8G8B8, 0x10000, 0x10000},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // Cut to 32 bits, the total size of each of these cases is 0 (2^32, 2^32 and 3 * 2^32
        // bytes), so unchecked arithmetic would let a tiny allocation pass for a huge image.
        intrusive_ptr<CImage> image(new CImage(c.format, dimension2d<int>(c.width, c.height)));
        EXPECT_EQ(UNKNOWN, image->getFormat());
        EXPECT_EQ(nullptr, image->getData());
        EXPECT_EQ(0, image->getDimension().Width);
        // The last pixel of the requested size lies outside the 0 x 0 image that remains, so it
        // reads as 0 and touches no memory.
        EXPECT_EQ(0u, image->getPixel(c.width - 1, c.height - 1).color);
        EXPECT_EQ(1u, log.entries.size());
    }
}

TEST(CImage, MipChainsThatLeaveTheBlockAreRefused)
{
    // 8 x 8 R8G8B8A8 with levels of 256, 64, 16, 4, 4, ... bytes: three levels below level 0 fill
    // 340 bytes, a fourth would need 344.
    const std::uint32_t counts[] = {4, 0xFFFFFFFFu};
    // The count 4 is one level too many. The largest 32-bit count becomes 0 when one is added to
    // it, so it also tests the arithmetic on the count itself.
    for (const std::uint32_t count : counts)
    {
        SCOPED_TRACE(count);
        test::LogCapture log;
        // Ownership passes with the call even though the chain is refused: the test does not
        // delete the block, so the image has to.
        std::uint8_t* block = new std::uint8_t[340];
        intrusive_ptr<CImage> image(
            new CImage(R8G8B8A8, dimension2d<int>(8, 8), block, 340, count, true, true));
        EXPECT_EQ(UNKNOWN, image->getFormat());
        EXPECT_EQ(nullptr, image->MipLevels);
        EXPECT_EQ(0u, image->getMipLevelCount());
        EXPECT_EQ(1u, log.entries.size());

        std::uint8_t local[340] = {};
        intrusive_ptr<CImage> copied(
            new CImage(R8G8B8A8, dimension2d<int>(8, 8), local, 340, count, false, true));
        EXPECT_EQ(nullptr, copied->getData());
    }
    // A level 0 larger than the given block is refused as well.
    test::LogCapture log;
    std::uint8_t small[16] = {};
    intrusive_ptr<CImage> image(new CImage(R8G8B8A8, dimension2d<int>(8, 8), small, 16, 0, true, false));
    EXPECT_EQ(nullptr, image->getData());
}

TEST(CImage, CompressedImagesHoldTheirMinimumBlockArea)
{
    // A 6 x 1 PVRTC 2 bpp image is one row of one 8-byte block, but the decoder reads the 2 x 2
    // blocks of its minimum grid (32 bytes). Block (0, 0) is opaque red 31 as colour A, the other
    // three transparent black, modulation 0.
    std::uint8_t block[8] = {0, 0, 0, 0, 0x00, 0xFC, 0x00, 0x00};
    // The array supplies 8 of the 32 bytes. The values expected below hold only if the other 24
    // are zero, which makes the missing blocks transparent black.
    intrusive_ptr<CImage> pvrtc(
        new CImage(COMPRESSED_RGBA_PVRTC_2BPP, dimension2d<int>(6, 1), block, false, true));
    EXPECT_EQ(8u, pvrtc->getPitch());
    ASSERT_EQ(32u, pvrtc->getDataSize());
    intrusive_ptr<CImage> rgba(new CImage(R8G8B8A8, pvrtc));
    ASSERT_EQ(R8G8B8A8, rgba->getFormat());
    // Pixel (0, 0) takes 8/32 of block (0, 0): red and alpha sums 248 and 120 give
    // (248 >> 2) + (248 >> 7) = 63 and (120 >> 1) + (120 >> 5) = 63. Pixel (4, 0) takes 16/32:
    // 496 -> 127, 240 -> 127.
    const std::uint8_t* p = rgba->getData();
    EXPECT_EQ((std::vector<std::uint8_t>{63, 0, 0, 63}), std::vector<std::uint8_t>(p, p + 4));
    EXPECT_EQ((std::vector<std::uint8_t>{127, 0, 0, 127}), std::vector<std::uint8_t>(p + 16, p + 20));
}

TEST(CImage, ConvertingToUnknownWritesNothing)
{
    // The sources have pixels of two, three and one byte. The target's data size is 0, so a
    // converter that wrote even one pixel would write outside it.
    const intrusive_ptr<CImage> sources[] = {
        makeImage(R5G6B5, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}),
        makeImage(R8G8B8, 1, 2, {1, 2, 3, 4, 5, 6}),
        makeImage(L8, 4, 1, {1, 2, 3, 4}),
    };
    for (const intrusive_ptr<CImage>& source : sources)
    {
        SCOPED_TRACE(pixel_format::getName(source->getFormat()));
        intrusive_ptr<CImage> unknown(new CImage(UNKNOWN, source));
        EXPECT_EQ(UNKNOWN, unknown->getFormat());
        EXPECT_EQ(0u, unknown->getDataSize());
        EXPECT_EQ(0u, unknown->getPixel(0, 0).color);
    }
}

} // namespace
