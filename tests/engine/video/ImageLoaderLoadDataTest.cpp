/*
 * Checks how `IImageLoader::loadData` moves raw texel data from a file into a texture. A test
 * builds a file of known bytes, describes it with a texture descriptor and an `SInfo`, and
 * compares the texture's bytes with the file's afterwards. The descriptor given to `loadData`
 * describes the file, while the texture keeps the one it was created with; several tests change
 * the descriptor between the two steps to make them differ. The cases cover straight reads,
 * conversion, cube faces, levels mapped one by one, and short data.
 */
#include "engine/io/CMemoryReadFile.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/IImageLoader.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numeric>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// What the loader asks about a file beyond its descriptor. The defaults stand for little-endian
// data that is not flipped; `Size` is the declared size and may differ from the bytes really
// present, which the failure tests use.
struct SInfo : IImageLoader::IDataInfo
{
    std::uint32_t Size = 0;
    std::uint32_t Pitch0 = 0;
    bool Little = true;
    bool Flip = false;
    std::uint32_t getFileDataSize() const override { return Size; }
    // Zero means that the file gives no pitch and its rows are tightly packed.
    std::uint32_t getFilePitch(std::uint8_t level) const override { return level == 0 ? Pitch0 : 0; }
    bool isLittleEndian() const override { return Little; }
    bool needsFlip() const override { return Flip; }
};

STextureDesc makeDesc(E_TEXTURE_TYPE type, E_PIXEL_FORMAT format, std::uint32_t size, bool mipmaps)
{
    STextureDesc desc;
    desc.Type = type;
    desc.PixelFormat = format;
    desc.Width = size;
    desc.Height = size;
    desc.HasMipmaps = mipmaps;
    return desc;
}

// Numbered bytes: byte i of the file holds i mod 251, so a misplaced block shows.
std::vector<std::uint8_t> numbered(std::size_t size)
{
    // With 251 instead of 256 the pattern does not repeat at power-of-two distances: byte 256
    // holds 5, not 0, so a block displaced by 256 bytes is noticed.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

// A memory file over bytes it does not own. Do not copy one: the copy's `File` would still read
// the original's `Bytes`.
struct SFile
{
    explicit SFile(std::vector<std::uint8_t> bytes)
        : Bytes(std::move(bytes)),
          File(new io::CMemoryReadFile(Bytes.data(), static_cast<long>(Bytes.size()), "t.bin", false), false)
    {
    }
    // Must stay declared before `File`, whose initialiser takes the address and size of these
    // bytes.
    std::vector<std::uint8_t> Bytes;
    boost::intrusive_ptr<io::IReadFile> File;
};

/// A texture whose levels the driver maps one at a time (no client copy), like a graphics-library
/// texture mapped after its first upload.
class CDriverMappedTexture : public ITexture
{
public:
    CDriverMappedTexture(const STextureDesc& desc) : ITexture("mapped", nullptr, desc)
    {
        m_status |= ETS_BOUND;
    }

    std::map<int, std::vector<std::uint8_t>> levels;

protected:
    bool bindImpl(bool) override { return true; }
    void unbindImpl() override {}
    void* mapImpl(std::uint8_t access, E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) override
    {
        // One key per face and level, distinct while levels stay below 16. A 2D texture uses face
        // 0, so its keys are simply the level numbers.
        std::vector<std::uint8_t>& storage = levels[face * 16 + level];
        // The size is the distance to the next level's offset, for 4 x 4 RGBA 64, 16 and 4 bytes.
        // The filler 0xEE is 238, a value the 84 numbered file bytes never reach, so a byte left
        // unwritten shows. Mapping a level again wipes what it held.
        storage.assign(getLevelOffset(level + 1) - getLevelOffset(level), 0xEE);
        m_status |= ETS_DRIVER_MAPPED;
        // The access value sits from bit 5 upwards with a 1 below it. The target on the next line
        // has the face in the low three bits and the level above them: face 5, level 2 gives 5 +
        // 16 = 21.
        m_mapState = static_cast<std::uint8_t>((access << 5) | 1u);
        m_mapTarget = static_cast<std::uint8_t>(face | (level << 3));
        // The pointer survives the mapping of other levels, because a `std::map` does not move its
        // elements on insertion.
        m_mapped = storage.data();
        return m_mapped;
    }
    // Only the flag is cleared; the bytes stay in `levels` for the test to compare.
    void unmapImpl() const override { m_status &= static_cast<std::uint8_t>(~ETS_DRIVER_MAPPED); }
    void* getMappedPtr() const override { return m_mapped; }
    void generateMipmapsImpl() override {}

private:
    void* m_mapped = nullptr;
};

/// A null driver that also makes cube maps.
class CCubeNullDriver : public CNullDriver
{
public:
    CCubeNullDriver() : CNullDriver(static_cast<IDevice*>(nullptr))
    {
        // Features are kept as one bit each. The bit has to be set before a test asks this driver
        // for a cube map.
        Features |= 1u << EVDF_TEXTURE_CUBEMAP;
    }
};

class LoadDataTest : public ::testing::Test
{
protected:
    boost::intrusive_ptr<ITexture> create(const STextureDesc& desc, bool level0Only = false)
    {
        boost::intrusive_ptr<ITexture> texture = driver.createTexture("t", desc);
        texture->setData(nullptr, true, level0Only);
        return texture;
    }

    // Declared before `log`, so the driver is built before the capture starts and outlives it.
    CCubeNullDriver driver;
    test::LogCapture log;
};

TEST_F(LoadDataTest, SameFormatAndSizeIsOneReadStraightIntoTheTexture)
{
    // 4 x 4 RGBA with its chain: 64 + 16 + 4 bytes.
    const STextureDesc desc = makeDesc(ETT_2D, R8G8B8A8, 4, true);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    SFile file(numbered(84));
    SInfo info;
    info.Size = 84;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    EXPECT_EQ(0, std::memcmp(texture->getData(), file.Bytes.data(), 84));
    // The whole file has been consumed, no mapping is left open, and even the last level, 2, is
    // marked as changed.
    EXPECT_EQ(84, file.File->getPos());
    EXPECT_EQ(0, texture->getMapCount());
    EXPECT_TRUE(texture->isLevelDirty(ETCMF_POSITIVE_X, 2));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(LoadDataTest, TwentyFourBitFileIsConvertedLevelByLevelIntoAThirtyTwoBitTexture)
{
    // The file holds R8G8B8 levels 4x4, 2x2, 1x1 (48 + 12 + 3 bytes); the texture is R8G8B8A8.
    STextureDesc desc = makeDesc(ETT_2D, R8G8B8A8, 4, true);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    // Changed only after the texture was created, so the file is described as 24-bit while the
    // texture stays 32-bit. Setting it earlier would make the formats equal and leave nothing to
    // convert.
    desc.PixelFormat = R8G8B8;
    SFile file(numbered(63));
    SInfo info;
    info.Size = 63;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    const std::uint32_t pixelsPerLevel[] = {16, 4, 1};
    // Runs on across the levels without a reset, because the file packs them back to back: they
    // start at 0, 48 and 60, against 0, 64 and 80 in the texture.
    std::size_t fileOffset = 0;
    for (std::uint8_t level = 0; level < 3; ++level)
    {
        const std::uint8_t* texel = texture->getData() + texture->getLevelOffset(level);
        for (std::uint32_t p = 0; p < pixelsPerLevel[level]; ++p, fileOffset += 3)
        {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << " pixel " << p);
            EXPECT_EQ(file.Bytes[fileOffset], texel[4 * p]);
            EXPECT_EQ(file.Bytes[fileOffset + 1], texel[4 * p + 1]);
            EXPECT_EQ(file.Bytes[fileOffset + 2], texel[4 * p + 2]);
            // The file has no alpha, so the conversion has to fill in opaque.
            EXPECT_EQ(255, texel[4 * p + 3]);
        }
    }
}

TEST_F(LoadDataTest, CubeFacesPackedWithoutPaddingLandAtRoundedFaceStrides)
{
    // One face's chain is 84 bytes; the client copy's faces start every 128 bytes.
    const STextureDesc desc = makeDesc(ETT_CUBE_MAP, R8G8B8A8, 4, true);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    SFile file(numbered(6 * 84));
    SInfo info;
    info.Size = 6 * 84;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    // 84 is rounded up to 128, so face 1 comes from file byte 84 but lands at texture byte 128.
    // The 44 bytes between faces are not compared.
    ASSERT_EQ(128u, texture->getFaceStride());
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(0, std::memcmp(texture->getData() + face * 128, file.Bytes.data() + face * 84, 84))
            << "face " << face;
}

TEST_F(LoadDataTest, MipChainIntoSingleLevelTextureWarnsAndTakesLevelZeroOfEachFace)
{
    // File: per face 4x4 RGBA chain (64 + 16 + 4); the texture has one level.
    STextureDesc desc = makeDesc(ETT_CUBE_MAP, R8G8B8A8, 4, false);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    desc.HasMipmaps = true;
    SFile file(numbered(6 * 84));
    SInfo info;
    info.Size = 6 * 84;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    // For each face 64 bytes are kept and the 16 + 4 bytes of smaller levels skipped, so the next
    // face starts 84 bytes further on in the file.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(0, std::memcmp(texture->getData() + face * texture->getFaceStride(),
                                 file.Bytes.data() + face * 84, 64))
            << "face " << face;
    // One warning for the whole load, not one per face.
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("loading t.bin: superfluous texture data (texture file has mipmaps but texture requests none)",
              log.entries[0].text);
    EXPECT_EQ(ELL_WARNING, log.entries[0].level);
}

TEST_F(LoadDataTest, SkippedLevelsPastTheEndFailTheLoadEvenAtTheLastFace)
{
    // The same cube file cut 10 bytes into face 4's skipped levels: the skip before face 5 runs
    // past the end, so face 5 cannot be read and the load must not report success.
    STextureDesc desc = makeDesc(ETT_CUBE_MAP, R8G8B8A8, 4, false);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    desc.HasMipmaps = true;
    // 410 bytes: four whole faces take 336, level 0 of face 4 ends at 400, and 10 of its 20
    // skipped bytes follow. The declared size stays at the full 504.
    SFile file(numbered(4 * 84 + 64 + 10));
    SInfo info;
    info.Size = 6 * 84;
    EXPECT_FALSE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    EXPECT_EQ("loading t.bin: read error", log.entries.back().text);
    EXPECT_EQ(0, texture->getMapCount());
}

TEST_F(LoadDataTest, DriverMappedTextureIsFilledLevelByLevel)
{
    const STextureDesc desc = makeDesc(ETT_2D, R8G8B8A8, 4, true);
    boost::intrusive_ptr<CDriverMappedTexture> texture(new CDriverMappedTexture(desc), false);
    SFile file(numbered(84));
    SInfo info;
    info.Size = 84;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    // Three entries show that each level was mapped by itself; a single mapping of the chain would
    // leave one.
    ASSERT_EQ(3u, texture->levels.size());
    EXPECT_EQ(std::vector<std::uint8_t>(file.Bytes.begin(), file.Bytes.begin() + 64), texture->levels[0]);
    EXPECT_EQ(std::vector<std::uint8_t>(file.Bytes.begin() + 64, file.Bytes.begin() + 80),
              texture->levels[1]);
    EXPECT_EQ(std::vector<std::uint8_t>(file.Bytes.begin() + 80, file.Bytes.end()), texture->levels[2]);
    EXPECT_EQ(0, texture->getMapCount());
}

TEST_F(LoadDataTest, BigEndianSixteenBitUnitsAreSwapped)
{
    const STextureDesc desc = makeDesc(ETT_2D, R5G6B5, 2, false);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    SFile file({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    SInfo info;
    info.Size = 8;
    info.Little = false;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    // Bytes swap within each 16-bit pixel, so 12 34 becomes 34 12. Swapping 32-bit units would
    // instead put 78 56 34 12 first.
    const std::uint8_t expected[] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE};
    EXPECT_EQ(0, std::memcmp(texture->getData(), expected, 8));
}

TEST_F(LoadDataTest, WiderFilePitchIsReadThroughTheConversionBuffer)
{
    // 2 x 2 RGBA rows padded to 12 bytes in the file.
    const STextureDesc desc = makeDesc(ETT_2D, R8G8B8A8, 2, false);
    boost::intrusive_ptr<ITexture> texture = create(desc);
    SFile file(numbered(24));
    SInfo info;
    info.Size = 24;
    // A tight row is 8 bytes, so 4 bytes of padding follow each row in the file. Row 1 is read
    // from file byte 12 and stored at texture byte 8.
    info.Pitch0 = 12;
    ASSERT_TRUE(IImageLoader::loadData(file.File.get(), info, desc, texture));
    EXPECT_EQ(0, std::memcmp(texture->getData(), file.Bytes.data(), 8));
    EXPECT_EQ(0, std::memcmp(texture->getData() + 8, file.Bytes.data() + 12, 8));
}

TEST_F(LoadDataTest, ShortOrMisdescribedDataFailsWithALogLine)
{
    struct SCase
    {
        const char* name;
        E_PIXEL_FORMAT fileFormat;
        std::uint32_t fileBytes;
        std::uint32_t declared;
        const char* message;
    };
    // The first two cases declare the full size but hold fewer bytes, so the read itself fails.
    // The third declares exactly what it holds, and fails because level 0 alone needs 48 bytes.
    const SCase cases[] = {
        {"straight read past the end", R8G8B8A8, 60, 84, "loading t.bin: read error"},
        {"conversion buffer read past the end", R8G8B8, 40, 63, "loading t.bin: read error"},
        // The file size says 20 bytes of 24-bit data, but the levels need 63.
        {"levels beyond the file data", R8G8B8, 20, 20, "loading t.bin: texture data too short"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases, and the first two expect the same message, so an entry
        // left over from one could satisfy the next.
        log.entries.clear();
        STextureDesc desc = makeDesc(ETT_2D, R8G8B8A8, 4, true);
        boost::intrusive_ptr<ITexture> texture = create(desc);
        desc.PixelFormat = c.fileFormat;
        SFile file(numbered(c.fileBytes));
        SInfo info;
        info.Size = c.declared;
        EXPECT_FALSE(IImageLoader::loadData(file.File.get(), info, desc, texture));
        // Stops the test here if nothing was logged, since `back` on an empty list is undefined.
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(c.message, log.entries.back().text);
        EXPECT_EQ(0, texture->getMapCount());
    }
}

} // namespace
