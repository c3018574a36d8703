/*
 * Checks PVR files along two paths: through the texture manager into a texture, and straight
 * through the loader into a CImage. The files come from a writer whose header fields can be made
 * to contradict its data. On the texture path a callback may ask for top mip levels to be left
 * out, and its answer is a variable shared by the tests that the fixture resets. Refusals are told
 * apart by their log text, so most bad files break one rule while keeping the others.
 */
#include "engine/video/CImageLoaderPVR.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelFormatConvert.h"
#include "ImageFileUtil.h"
#include "LogCapture.h"
#include "TextureTestDriver.h"
#include "tools/pvr/PvrWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// Kept outside the fixture because the callback below is a free function that receives only a name
// and cannot reach the running test.
std::uint32_t g_dropAnswer = 0;
std::uint32_t dropTopLevels(const char*)
{
    return g_dropAnswer;
}

// Builds a square picture with a full mip chain. The count covers the levels below the top, so
// size 4 gives 2 and size 256 gives 8, while size 1 gives 0. fillChain runs after the size, flags,
// bit count and level count are set; a test that changes them afterwards gets a header that no
// longer fits the data.
test::SPvrWriter chain(std::uint32_t size, std::uint32_t flags, std::uint32_t bitCount)
{
    test::SPvrWriter pvr;
    pvr.Width = pvr.Height = size;
    pvr.Flags = flags | 0x100;
    pvr.BitCount = bitCount;
    std::uint32_t count = 0;
    while ((size >> count) > 1)
        ++count;
    pvr.MipMapCount = count;
    pvr.fillChain();
    return pvr;
}

class PVRLoaderTest : public ::testing::Test
{
protected:
    // Without the reset, an answer set by one test would carry over into the next one that
    // installs the callback.
    void TearDown() override { g_dropAnswer = 0; }

    // Goes through the manager and not the loader member, so mip dropping and format substitution
    // take part in the result.
    boost::intrusive_ptr<ITexture> loadTexture(const std::vector<std::uint8_t>& bytes,
                                               const char* name = "x.pvr")
    {
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, name);
        E_PIXEL_FORMAT source = UNKNOWN;
        return driver.getTextureManager()->loadTextureFromFile(file.get(), "t", source);
    }

    test::CTextureTestDriver driver;
    // Takes the address of the driver, which must therefore stay declared above it: members are
    // built in order of declaration and destroyed in reverse.
    CImageLoaderPVR loader{&driver};
    test::LogCapture log;
};

TEST_F(PVRLoaderTest, ChainsWithAndWithoutThePrefixGoStraightIntoTheTexture)
{
    for (bool prefix : {false, true})
    {
        SCOPED_TRACE(prefix);
        test::SPvrWriter pvr = chain(4, 18, 32);
        pvr.Prefix = prefix;
        const std::vector<std::uint8_t> bytes = pvr.write();
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "x.btex");
        EXPECT_TRUE(loader.isALoadableFileFormat(file.get()));
        // The content test must leave the file at its start, so that a load can follow on the same
        // object.
        EXPECT_EQ(0, file->getPos());
        boost::intrusive_ptr<ITexture> texture = loadTexture(bytes);
        ASSERT_TRUE(texture);
        EXPECT_EQ(R8G8B8A8, texture->getPixelFormat());
        ASSERT_EQ(3, texture->getLevelCount());
        EXPECT_FALSE(texture->isLevel0Only());
        // The pixels follow a 52-byte header, or start at 60 when the 8-byte prefix comes first.
        // The levels 4x4, 2x2 and 1x1 at 4 bytes per pixel take 64 + 16 + 4 = 84 bytes.
        EXPECT_EQ(0, std::memcmp(texture->getData(), bytes.data() + (prefix ? 60 : 52), 84));
    }
}

TEST_F(PVRLoaderTest, CubeMapFacesLandAtRoundedStrides)
{
    test::SPvrWriter pvr = chain(4, 18 | 0x1000, 32);
    pvr.Surfaces = 6;
    pvr.FaceCount = 6;
    const std::vector<std::uint8_t> bytes = pvr.write();
    // A mip-drop request leaves cube maps whole.
    driver.getTextureManager()->setMipDropCallback(dropTopLevels);
    // If the request were followed, the width checked below would be 2 instead of 4.
    g_dropAnswer = 1;
    boost::intrusive_ptr<ITexture> texture = loadTexture(bytes);
    ASSERT_TRUE(texture);
    ASSERT_EQ(ETT_CUBE_MAP, texture->getType());
    EXPECT_EQ(4u, texture->getWidth());
    // Faces lie 84 bytes apart in the file but 128 apart in the texture. Face 1, for instance,
    // goes from file offset 136 to texture offset 128, so one copy of the whole block would
    // misplace every face but the first.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(0, std::memcmp(texture->getData() + face * 128, bytes.data() + 52 + face * 84, 84)) << face;

    // The header still announces six surfaces while only five faces are written. Taking the first
    // log entry also shows that the good load above logged nothing.
    pvr.FaceCount = 5;
    EXPECT_FALSE(loadTexture(pvr.write()));
    EXPECT_EQ("loading x.pvr: file size mismatches header info", log.entries.front().text);
}

TEST_F(PVRLoaderTest, MipDropCallbackLeavesOutTopLevels)
{
    driver.getTextureManager()->setMipDropCallback(dropTopLevels);
    // 512 x 512 PVRTC 4 bits per pixel with alpha; two levels dropped leave 128 x 128.
    const test::SPvrWriter pvr = chain(512, 25 | 0x8000, 4);
    const std::vector<std::uint8_t> bytes = pvr.write();
    g_dropAnswer = 2;
    boost::intrusive_ptr<ITexture> texture = loadTexture(bytes);
    ASSERT_TRUE(texture);
    EXPECT_EQ(COMPRESSED_RGBA_PVRTC_4BPP, texture->getPixelFormat());
    EXPECT_EQ(128u, texture->getWidth());
    EXPECT_EQ(128u, texture->getHeight());
    // At half a byte per pixel, the 512x512 level takes 131072 bytes and the 256x256 level 32768.
    // Level data must therefore start 163840 bytes after the header.
    const std::size_t dropped = 131072 + 32768;
    ASSERT_EQ(bytes.size() - 52 - dropped, texture->getLevelOffset(texture->getLevelCount()));
    EXPECT_EQ(0, std::memcmp(texture->getData(), bytes.data() + 52 + dropped, bytes.size() - 52 - dropped));

    // A driver without PVRTC gets the levels converted; the dropped bytes are not counted as data.
    driver.Substitutes[COMPRESSED_RGBA_PVRTC_4BPP] = R8G8B8A8;
    // The drop answer is still 2 here, so dropping and converting are tested together.
    log.entries.clear();
    texture = loadTexture(bytes);
    ASSERT_TRUE(texture) << (log.entries.empty() ? "" : log.entries.back().text);
    ASSERT_EQ(R8G8B8A8, texture->getPixelFormat());
    // Covers only the 128x128 level, at 4 bytes per pixel; the converted lower levels are not
    // compared.
    std::vector<std::uint8_t> expected(128 * 128 * 4);
    ASSERT_TRUE(pixel_format::convert(COMPRESSED_RGBA_PVRTC_4BPP, bytes.data() + 52 + dropped, 0, R8G8B8A8,
                                      expected.data(), 0, 128, 128, false));
    EXPECT_EQ(0, std::memcmp(texture->getData(), expected.data(), expected.size()));

    // An answer beyond the chain drops only the levels there are.
    driver.Substitutes.clear();
    // An 8x8 chain has four levels, so a request for 20 leaves the last one, 1x1, and the load
    // does not fail.
    g_dropAnswer = 20;
    texture = loadTexture(chain(8, 18, 32).write());
    ASSERT_TRUE(texture);
    EXPECT_EQ(1u, texture->getWidth());
}

TEST_F(PVRLoaderTest, HeaderChecks)
{
    struct SCase
    {
        const char* name;
        test::SPvrWriter pvr;
        bool loads;
        E_PIXEL_FORMAT format;
        const char* message;
    };
    test::SPvrWriter incomplete = chain(256, 25, 4);
    // A full chain from 256 has 8 levels below the top. The data for all of them is still there,
    // so only the count is wrong.
    incomplete.MipMapCount = 7;
    test::SPvrWriter rgb2 = chain(32, 24, 2);
    test::SPvrWriter rgba2 = chain(32, 24 | 0x8000, 2);
    test::SPvrWriter twiddledRGBA = chain(4, 18 | 0x200, 32);
    // PVRTC data is twiddled by its nature, so the 0x200 flag is accepted here, though it gets the
    // RGBA file above refused.
    test::SPvrWriter twiddledPVRTC = chain(32, 25 | 0x200, 4);
    test::SPvrWriter unknownType = chain(4, 99, 32);
    test::SPvrWriter sizeMismatch = chain(4, 18, 32);
    // The real data of this chain is 84 bytes.
    sizeMismatch.DataSize = 80;
    test::SPvrWriter countWithoutChain;
    countWithoutChain.Flags = 18 | 0x100;
    countWithoutChain.fillChain();
    const SCase cases[] = {
        {"full PVRTC chain", chain(256, 25, 4), true, COMPRESSED_RGB_PVRTC_4BPP, nullptr},
        {"incomplete chain", incomplete, false, UNKNOWN,
         "loading x.pvr: incomplete mipmap chain not supported"},
        {"2 bits without alpha", rgb2, true, COMPRESSED_RGB_PVRTC_2BPP, nullptr},
        {"2 bits with alpha", rgba2, true, COMPRESSED_RGBA_PVRTC_2BPP, nullptr},
        {"twiddled RGBA", twiddledRGBA, false, UNKNOWN, "loading x.pvr: twiddled format not supported"},
        {"twiddled PVRTC", twiddledPVRTC, true, COMPRESSED_RGB_PVRTC_4BPP, nullptr},
        {"unknown pixel type", unknownType, false, UNKNOWN,
         "loading x.pvr: pixel format 6302u not supported"},
        {"size mismatch", sizeMismatch, false, UNKNOWN, "loading x.pvr: file size mismatches header info"},
        {"mip flag with count 0", countWithoutChain, false, UNKNOWN, "loading x.pvr: corrupt header"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.entries.clear();
        boost::intrusive_ptr<ITexture> texture = loadTexture(c.pvr.write());
        EXPECT_EQ(c.loads, texture != nullptr);
        if (texture)
        {
            EXPECT_EQ(c.format, texture->getPixelFormat());
        }
        if (c.message)
        {
            ASSERT_FALSE(log.entries.empty());
            // The first entry is compared, so further lines logged by the manager after the cause
            // do not matter.
            EXPECT_EQ(c.message, log.entries.front().text);
        }
    }
}

// The software path applies checks and messages of its own, so its bad files have a separate
// table.
TEST_F(PVRLoaderTest, SoftwareImagesOfTheFirstFace)
{
    const test::SPvrWriter pvr = chain(16, 25 | 0x8000, 4);
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(pvr.write(), "x.pvr");
    boost::intrusive_ptr<CImage> image = loader.loadImage(file.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(COMPRESSED_RGBA_PVRTC_4BPP, image->getFormat());
    EXPECT_EQ(4u, image->getMipLevelCount());
    EXPECT_EQ(0, std::memcmp(image->getData(), pvr.Face.data(), pvr.Face.size()));

    struct SCase
    {
        const char* name;
        test::SPvrWriter pvr;
        const char* message;
    };
    test::SPvrWriter dataPastEnd = chain(4, 18, 32);
    // Claims 4000 bytes of data where 84 follow the header.
    dataPastEnd.DataSize = 4000;
    // 4x4 RGBA needs 64 bytes; with no data at all the image would read past its block.
    test::SPvrWriter noData = chain(4, 18, 32);
    noData.Face.clear();
    const SCase cases[] = {
        {"type 0", chain(4, 0, 16), "PVR loader: unsupported format"},
        {"data past the end", dataPastEnd, "corrupt PVR file: x.pvr"},
        {"no data for its pixels", noData, "corrupt PVR file: x.pvr"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.entries.clear();
        boost::intrusive_ptr<io::IReadFile> bad = test::memoryFile(c.pvr.write(), "x.pvr");
        EXPECT_FALSE(loader.loadImage(bad.get()));
        EXPECT_EQ(c.message, log.only());
    }
}

// An empty picture is valid and takes exactly the data size the file gives, even 0. The flags lack
// 0x100, so each file has a single level.
TEST_F(PVRLoaderTest, EmptySizesAndEmptyDataAreImages)
{
    struct SCase
    {
        std::uint32_t width, height, flags, bitCount, dataSize;
    };
    const SCase cases[] = {
        {0, 4, 18, 32, 0},  // RGBA: a row of no pixels needs no bytes
        {4, 0, 21, 24, 0},  // RGB
        {0, 0, 22, 8, 0},   // L8
        {0, 4, 18, 32, 16}, // data beyond what the pixels need is kept
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " type " << c.flags);
        test::SPvrWriter pvr;
        pvr.Width = c.width;
        pvr.Height = c.height;
        pvr.Flags = c.flags;
        pvr.BitCount = c.bitCount;
        pvr.Face.assign(c.dataSize, 0x5A);
        log.entries.clear();
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(pvr.write(), "x.pvr");
        boost::intrusive_ptr<CImage> image = loader.loadImage(file.get());
        ASSERT_TRUE(image) << (log.entries.empty() ? "" : log.entries.back().text);
        EXPECT_EQ(static_cast<int>(c.width), image->getDimension().Width);
        EXPECT_EQ(static_cast<int>(c.height), image->getDimension().Height);
        EXPECT_EQ(c.dataSize, image->getDataSize());
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST_F(PVRLoaderTest, HostileFilesNeverReadOutOfBounds)
{
    test::SPvrWriter pvr = chain(4, 18, 32);
    // With the prefix on, the cuts also fall inside the prefix and between it and the header.
    pvr.Prefix = true;
    const std::vector<std::uint8_t> bytes = pvr.write();
    ASSERT_TRUE(loadTexture(bytes));
    test::expectEveryPrefixRefused(bytes, "x.pvr",
                                   [&](io::IReadFile* f)
                                   {
                                       E_PIXEL_FORMAT source;
                                       return driver.getTextureManager()->loadTextureFromFile(
                                                  f, "t", source) != nullptr;
                                   });
    // Unlike the DDS loader, this software path refuses short data too, so both paths face the
    // same prefixes.
    test::expectEveryPrefixRefused(bytes, "x.pvr",
                                   [&](io::IReadFile* f) { return loader.loadImage(f) != nullptr; });

    test::SPvrWriter huge = chain(4, 18, 32);
    // 65536 * 65536 pixels of 4 bytes make 2^34 bytes, which wraps to 0 in 32 bits. The level
    // count of 16 fits this size and DataSize fits the real data, so neither the chain check nor
    // the size check can be the one that refuses the file.
    huge.Width = huge.Height = 0x10000;
    huge.MipMapCount = 16;
    huge.DataSize = static_cast<std::int64_t>(huge.Face.size());
    log.entries.clear();
    EXPECT_FALSE(loadTexture(huge.write()));
    EXPECT_EQ("loading x.pvr: image too large", log.entries.front().text);
}

TEST_F(PVRLoaderTest, NameTest)
{
    EXPECT_TRUE(loader.isALoadableFileExtension("a.pvr"));
    EXPECT_TRUE(loader.isALoadableFileExtension("a.btex"));
    EXPECT_FALSE(loader.isALoadableFileExtension("a.PVR"));
}

} // namespace
