/*
 * Checks textures without a graphics device: level layout, client memory, mapping, sampler state,
 * then creation through the null driver and the registry that finds textures by name and id. The
 * probe texture replaces the driver hooks, so a test can tell whether a request reached the driver
 * or was answered from client memory. Two kinds of dirty state are watched: a word of flags for
 * data and sampler settings, and words with one bit for each face and level. Binding the probe
 * clears the flags, while the level bits are cleared by a separate call. The registry tests follow
 * ids as entries are added, removed and reused.
 */
#include "engine/video/CNullDriver.h"
#include "engine/video/ITexture.h"
#include "engine/video/STextureProperties.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// The usage and the render target flag keep the defaults of STextureDesc; a test that needs other
// values sets them on the result.
STextureDesc makeDesc(E_TEXTURE_TYPE type, std::uint32_t width, std::uint32_t height, bool mipmaps,
                      E_PIXEL_FORMAT format = A8R8G8B8, std::uint32_t depth = 1,
                      E_TEXTURE_LAYOUT layout = ETL_LINEAR)
{
    STextureDesc desc;
    desc.Type = type;
    desc.PixelFormat = format;
    desc.Layout = layout;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.HasMipmaps = mipmaps;
    return desc;
}

/// A texture whose driver side succeeds: binding marks it bound and clears the data bit; every
/// implementation call is counted and the dirty words are visible.
class CProbeTexture : public ITexture
{
public:
    CProbeTexture(const STextureDesc& desc, IVideoDriver* driver = nullptr) : ITexture("probe", driver, desc)
    {
    }

    std::uint32_t word(std::uint32_t index) const { return dirtyWords()[index]; }
    void clearLevels() { clearAllLevelsDirty(); }

    int binds = 0, unbinds = 0, mipmapBuilds = 0, driverMaps = 0;
    // Holds 0xFF until the first driver map, so an access that was never sent is not mistaken for
    // a real one.
    std::uint8_t lastMapAccess = 0xFF;
    // Only the address counts. Sixteen bytes are fewer than the 64 of a 4x4 A8R8G8B8 level, so a
    // test must not write a whole level through it.
    std::uint8_t storage[16] = {};

protected:
    bool bindImpl(bool) override
    {
        ++binds;
        m_status |= ETS_BOUND;
        // Together the two masks cover the 0x1FFD a new texture starts with, so the first bind
        // leaves 0. The level words are not touched here.
        m_dirty &= static_cast<std::uint16_t>(~(EDF_DATA | EDF_PARAMETERS));
        return true;
    }
    void unbindImpl() override
    {
        ++unbinds;
        m_status &= static_cast<std::uint8_t>(~ETS_BOUND);
    }
    void* mapImpl(std::uint8_t access, E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) override
    {
        ++driverMaps;
        lastMapAccess = access;
        m_status |= ETS_DRIVER_MAPPED;
        // The low five bits hold the nesting count, which starts at 1, and the access sits above
        // them: access 3 gives 0x61.
        m_mapState = static_cast<std::uint8_t>((access << 5) | 1);
        // The face takes the low three bits and the level the rest: face 2 with level 1 gives 10.
        m_mapTarget = static_cast<std::uint8_t>(face | (level << 3));
        return storage;
    }
    // The method is const yet changes the status, so m_status has to be mutable in the base class.
    void unmapImpl() const override { m_status &= static_cast<std::uint8_t>(~ETS_DRIVER_MAPPED); }
    void* getMappedPtr() const override { return const_cast<std::uint8_t*>(storage); }
    void generateMipmapsImpl() override { ++mipmapBuilds; }
};

TEST(Texture, LevelCountsAndInitialSamplerState)
{
    struct Case
    {
        STextureDesc desc;
        int levels;
        float maxLod;
        E_TEXTURE_FILTER_TYPE minFilter;
        std::uint32_t depth;
    };
    // A full chain halves the largest dimension down to 1: 100 gives 100, 50, 25, 12, 6, 3, 1, so
    // 7 levels. A 3D texture counts its depth too, so 16 gives 5 levels. The maximum level of
    // detail is the level count minus 1.
    const Case cases[] = {
        {makeDesc(ETT_2D, 256, 64, true), 9, 8.f, ETFT_LINEAR_MIPMAP_NEAREST, 1},
        {makeDesc(ETT_2D, 256, 64, false), 1, 0.f, ETFT_LINEAR, 1},
        // The filter follows the request for mipmaps, even where the chain is one level long.
        {makeDesc(ETT_2D, 1, 1, true), 1, 0.f, ETFT_LINEAR_MIPMAP_NEAREST, 1},
        {makeDesc(ETT_2D, 100, 60, true), 7, 6.f, ETFT_LINEAR_MIPMAP_NEAREST, 1},
        {makeDesc(ETT_3D, 4, 4, true, A8R8G8B8, 16), 5, 4.f, ETFT_LINEAR_MIPMAP_NEAREST, 16},
        // Depth belongs to 3D textures only.
        {makeDesc(ETT_2D, 4, 4, false, A8R8G8B8, 16), 1, 0.f, ETFT_LINEAR, 1},
    };
    for (const Case& c : cases)
    {
        CProbeTexture texture(c.desc);
        SCOPED_TRACE(c.desc.Width);
        EXPECT_EQ(texture.getLevelCount(), c.levels);
        EXPECT_EQ(texture.getMaxLOD(), c.maxLod);
        EXPECT_EQ(texture.getMinFilter(), c.minFilter);
        EXPECT_EQ(texture.getMagFilter(), ETFT_LINEAR);
        EXPECT_EQ(texture.getDepth(), c.depth);
        EXPECT_EQ(texture.getWrapS(), ETC_REPEAT);
        EXPECT_EQ(texture.getAnisotropy(), 1.f);
        EXPECT_EQ(texture.getID(), 0xFFFF);
        // Bits 0 and 2 to 12 are set and bit 1 is clear, so data and sampler state are both
        // pending before the first bind.
        EXPECT_EQ(texture.getDirty(), 0x1FFD);
        EXPECT_EQ(texture.getData(), nullptr);
        EXPECT_EQ(texture.getPixelFormat(), c.desc.PixelFormat);
        EXPECT_EQ(texture.getType(), c.desc.Type);
    }
}

TEST(Texture, DescriptorFieldsAndRenderTargetStatus)
{
    STextureDesc desc = makeDesc(ETT_CUBE_MAP, 16, 16, false, R5G6B5, 1, ETL_LINEAR_UNIFORM_PITCH);
    desc.Usage = EBU_STREAM;
    desc.IsRenderTarget = true;
    CProbeTexture texture(desc);
    EXPECT_EQ(texture.getType(), ETT_CUBE_MAP);
    EXPECT_EQ(texture.getLayout(), ETL_LINEAR_UNIFORM_PITCH);
    EXPECT_EQ(texture.getPixelFormat(), R5G6B5);
    EXPECT_EQ(texture.getUsage(), EBU_STREAM);
    EXPECT_EQ(texture.getStatus(), ITexture::ETS_RENDER_TARGET);
    // A row has 16 texels of 2 bytes each.
    EXPECT_EQ(texture.getPitch(), 32u);
    // Six faces of one level: bits 0..5.
    EXPECT_EQ(texture.word(0), 0x3Fu);
}

TEST(Texture, LevelOffsetsFollowTheLayout)
{
    // 8x4 A8R8G8B8 with mipmaps: 4 levels. Linear: 128, 32, 8, 4 bytes. Uniform pitch keeps the
    // 32-byte rows of level 0: 128, 64, 32, 32.
    struct Case
    {
        E_TEXTURE_LAYOUT layout;
        std::uint32_t offsets[5];
    };
    const Case cases[] = {{ETL_LINEAR, {0, 128, 160, 168, 172}},
                          {ETL_LINEAR_UNIFORM_PITCH, {0, 128, 192, 224, 256}}};
    for (const Case& c : cases)
    {
        CProbeTexture texture(makeDesc(ETT_2D, 8, 4, true, A8R8G8B8, 1, c.layout));
        ASSERT_EQ(texture.getLevelCount(), 4);
        // The loop runs one past the last level on purpose: the offset of level 4 is the end of
        // the chain and so equals the total size.
        for (std::uint8_t level = 0; level <= 4; ++level)
            EXPECT_EQ(texture.getLevelOffset(level), c.offsets[level]) << c.layout << " level " << int(level);
        EXPECT_EQ(texture.getSizeInBytes(), c.offsets[4]);
    }
}

TEST(Texture, CubeMapLayoutMapAddressAndDirtyBit)
{
    CProbeTexture texture(makeDesc(ETT_CUBE_MAP, 32, 32, true));
    ASSERT_EQ(texture.getLevelCount(), 6);
    EXPECT_EQ(texture.getLevelOffset(6), 5460u); // 4096 + 1024 + 256 + 64 + 16 + 4
    // The 5460 bytes of one face are rounded up to a multiple of 128, which is 43 * 128. The last
    // face is not padded, hence the total below.
    EXPECT_EQ(texture.getFaceStride(), 5504u);
    EXPECT_EQ(texture.getSizeInBytes(), 32980u); // 5460 + 5 * 5504
    // 36 (face, level) bits in two words, all set at creation.
    EXPECT_EQ(texture.word(0), 0xFFFFFFFFu);
    EXPECT_EQ(texture.word(1), 0xFu);

    std::uint8_t* data = new std::uint8_t[32980];
    // The second argument hands the block to the texture, so the test never deletes it. The third
    // would restrict the data to level 0.
    texture.setData(data, true, false);
    // Setting the data marks levels dirty, so the words are cleared first to let the map's own
    // mark stand alone.
    texture.clearLevels();
    std::uint8_t* mapped = static_cast<std::uint8_t*>(texture.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_Y, 1));
    // Level 1 starts at 4096 inside a face, and the face is number 2, so two strides are added.
    EXPECT_EQ(mapped, data + 4096 + 2 * 5504);
    // The bit is face times level count plus level: 2 * 6 + 1 = 13.
    EXPECT_EQ(texture.word(0), 1u << 13);
    EXPECT_EQ(texture.word(1), 0u);
    EXPECT_TRUE(texture.getDirty() & ITexture::EDF_DATA);
    EXPECT_EQ(texture.getMappedFace(), ETCMF_POSITIVE_Y);
    EXPECT_EQ(texture.getMappedLevel(), 1);
    EXPECT_EQ(texture.getMapAccess(), EBMA_CLIENT_WRITE);
    // Not level 0 of face 0.
    EXPECT_FALSE(texture.getStatus() & ITexture::ETS_LEVEL0_MAPPED);
    texture.unmap();
    EXPECT_EQ(texture.getMapCount(), 0);
}

TEST(Texture, LevelZeroOnlyCubeMapLayout)
{
    CProbeTexture texture(makeDesc(ETT_CUBE_MAP, 32, 32, true));
    // Z = 4096, rounded to 128 already: 4096 + 5 * 4096.
    std::uint8_t* data = new std::uint8_t[24576];
    texture.setData(data, true, true);
    EXPECT_TRUE(texture.isLevel0Only());
    EXPECT_EQ(texture.getSizeInBytes(), 24576u);
    // Switching to level-0-only forgets every level, then marks level 0 of each face.
    EXPECT_EQ(texture.word(0), (1u << 0) | (1u << 6) | (1u << 12) | (1u << 18) | (1u << 24) | (1u << 30));
    // The bits of neighbouring faces stay six apart, the full level count, although one level is
    // stored. The last one is bit 30, so the second word stays empty.
    EXPECT_EQ(texture.word(1), 0u);
    // Faces follow each other at Z; the level is ignored.
    EXPECT_EQ(texture.map(EBMA_CLIENT_WRITE, ETCMF_NEGATIVE_Z, 3), data + 5 * 4096);
    texture.unmap();
}

TEST(Texture, MapNestingAndRefusals)
{
    CProbeTexture texture(makeDesc(ETT_CUBE_MAP, 4, 4, false));
    void* first = texture.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 0);
    ASSERT_NE(first, nullptr); // allocated on demand
    EXPECT_EQ(first, texture.getData());
    EXPECT_TRUE(texture.getStatus() & ITexture::ETS_OWNS_DATA);
    EXPECT_TRUE(texture.getStatus() & ITexture::ETS_LEVEL0_MAPPED);
    EXPECT_EQ(texture.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 0), first);
    // A nested map must name the face and level already mapped. A refusal leaves the count alone,
    // so it must not be paired with an unmap.
    EXPECT_EQ(texture.map(EBMA_CLIENT_WRITE, ETCMF_NEGATIVE_X, 0), nullptr);
    EXPECT_EQ(texture.getMapCount(), 2);
    texture.unmap();
    EXPECT_EQ(texture.getMapCount(), 1);
    EXPECT_TRUE(texture.getStatus() & ITexture::ETS_LEVEL0_MAPPED);
    texture.unmap();
    EXPECT_EQ(texture.getMapCount(), 0);
    EXPECT_FALSE(texture.getStatus() & ITexture::ETS_LEVEL0_MAPPED);

    // The nesting count has 5 bits: 31 maps fit, the 32nd is refused and changes nothing.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(texture.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 0), first) << i;
    EXPECT_EQ(texture.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 0), nullptr);
    EXPECT_EQ(texture.getMapCount(), 31);
    for (int i = 0; i < 31; ++i)
        texture.unmap();
    EXPECT_EQ(texture.getMapCount(), 0);

    // Faces and levels the texture lacks.
    CProbeTexture plain(makeDesc(ETT_2D, 4, 4, true));
    EXPECT_EQ(plain.map(EBMA_CLIENT_WRITE, ETCMF_NEGATIVE_X, 0), nullptr);
    EXPECT_EQ(plain.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 3), nullptr);
    // A refused map returns before client memory is allocated.
    EXPECT_EQ(plain.getData(), nullptr);
    // A 4x4 chain has levels 0 to 2, so 2 is the last valid one and 3 was refused above.
    EXPECT_NE(plain.map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 2), nullptr);
    plain.unmap();
}

TEST(Texture, MapOfABoundTextureGoesToTheDriverByAccess)
{
    CProbeTexture texture(makeDesc(ETT_2D, 4, 4, false));
    // Binding comes first because an unbound texture answers a client access from memory it
    // allocates itself, as the nesting test shows.
    texture.bind(false);
    ASSERT_TRUE(texture.isBound());
    struct Case
    {
        E_BUFFER_MAP_ACCESS access;
        std::uint8_t sent;
    };
    // Without client data every access is served by the driver, with bit 1 set and bit 0 kept.
    for (const Case& c : {Case{EBMA_WRITE, 2}, Case{EBMA_READ_WRITE, 3}, Case{EBMA_WRITE_DISCARD, 2},
                          Case{EBMA_CLIENT_READ_WRITE, 3}})
    {
        EXPECT_EQ(texture.map(c.access), texture.storage);
        EXPECT_EQ(texture.lastMapAccess, c.sent);
        // Nested maps of a driver map answer the driver's address.
        EXPECT_EQ(texture.map(c.access), texture.storage);
        // Each successful map needs its own unmap, and the driver mapping has ended only after the
        // last of them.
        texture.unmap();
        texture.unmap();
        EXPECT_FALSE(texture.getStatus() & ITexture::ETS_DRIVER_MAPPED);
    }
    // With client data, client accesses use the copy.
    std::uint8_t* data = new std::uint8_t[64];
    texture.setData(data, true, false);
    // The loop above has already used driver maps, so the later check looks at the difference.
    const int before = texture.driverMaps;
    EXPECT_EQ(texture.map(EBMA_CLIENT_WRITE), data);
    texture.unmap();
    // A plain write still goes to the driver although client data exists, which accounts for the
    // one extra driver map.
    EXPECT_EQ(texture.map(EBMA_WRITE), texture.storage);
    texture.unmap();
    EXPECT_EQ(texture.driverMaps, before + 1);
}

TEST(Texture, SetDataCases)
{
    // One level: level-0-only is refused.
    CProbeTexture single(makeDesc(ETT_2D, 4, 4, false));
    std::uint8_t* data = new std::uint8_t[64];
    single.setData(data, true, true);
    EXPECT_FALSE(single.isLevel0Only());
    EXPECT_TRUE(single.getDirty() & ITexture::EDF_DATA);
    single.bind(false);
    // The bind has cleared the data flag and this clears the level bits, so a mark made by the
    // next call would show up.
    single.clearLevels();
    // The same pointer again: only the ownership flag changes, nothing becomes dirty.
    single.setData(data, false, false);
    EXPECT_FALSE(single.getStatus() & ITexture::ETS_OWNS_DATA);
    EXPECT_FALSE(single.getDirty() & ITexture::EDF_DATA);
    EXPECT_EQ(single.word(0), 0u);
    // Ownership goes back to the texture before the data is replaced, because the test itself
    // never frees the block.
    single.setData(data, true, false);

    // Null on a bound texture: the copy on the graphics side stays, so the data bit goes.
    single.setData(nullptr, false, false);
    EXPECT_EQ(single.getData(), nullptr);
    EXPECT_FALSE(single.getDirty() & ITexture::EDF_DATA);
    // The flag is still set although false was passed, so with null data that argument does not
    // clear it.
    EXPECT_TRUE(single.getStatus() & ITexture::ETS_OWNS_DATA);

    // Null on an unbound texture: the first bind must still create the storage.
    CProbeTexture fresh(makeDesc(ETT_2D, 4, 4, true));
    fresh.setData(nullptr, false, true);
    EXPECT_TRUE(fresh.getDirty() & ITexture::EDF_DATA);
    EXPECT_TRUE(fresh.isLevel0Only());

    // Replacing a full chain marks every level.
    CProbeTexture chain(makeDesc(ETT_2D, 4, 4, true));
    // A new texture starts with its level bits set. Without this call the check below would pass
    // even if setData marked nothing.
    chain.clearLevels();
    chain.setData(new std::uint8_t[chain.getSizeInBytes()], true, false);
    // A 4x4 chain has three levels and one face, so bits 0 to 2 are set.
    EXPECT_EQ(chain.word(0), 0x7u);
}

TEST(Texture, SamplerSettersMarkOnlyChanges)
{
    CProbeTexture texture(makeDesc(ETT_2D, 4, 4, false));
    texture.bind(false);
    ASSERT_EQ(texture.getDirty(), 0);
    texture.setWrap(ETC_REPEAT);
    EXPECT_EQ(texture.getDirty(), 0);
    texture.setWrap(ETC_CLAMP_TO_EDGE);
    // One call sets all three wrap axes, and each axis has its own bit.
    EXPECT_EQ(texture.getDirty(), 0x10 | 0x20 | 0x40);
    EXPECT_EQ(texture.getWrapR(), ETC_CLAMP_TO_EDGE);

    texture.bind(false); // clean and bound: nothing happens
    // The count stays 1 although the three wrap bits are still set: changed sampler state alone
    // does not send a bound texture through bindImpl again.
    EXPECT_EQ(texture.binds, 1);

    CProbeTexture other(makeDesc(ETT_2D, 4, 4, false));
    other.bind(false);
    // A mipmap filter on a single level is ignored.
    other.setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(other.getMinFilter(), ETFT_LINEAR);
    other.setMinFilter(ETFT_NEAREST);
    other.setMagFilter(ETFT_NEAREST);
    other.setLODBias(0.f);
    other.setMaxLOD(2.f);
    other.setAnisotropy(0.5f); // at least 1: unchanged
    other.setDepthCompareFunc(ECF_LESS);
    // Seven setter calls leave four bits, since a value that is ignored or equal to the current
    // one marks nothing.
    EXPECT_EQ(other.getDirty(), 0x0004 | 0x0008 | 0x0400 | 0x1000);
}

TEST(Texture, GenerateMipmapsNeedsLevelsAndTheFeature)
{
    CNullDriver driver(static_cast<IDevice*>(nullptr));
    driver.setFeature(EVDF_GENERATE_MIPMAPS, false);
    CProbeTexture chain(makeDesc(ETT_2D, 8, 8, true), &driver);
    EXPECT_FALSE(chain.generateMipmaps());
    driver.setFeature(EVDF_GENERATE_MIPMAPS, true);
    CProbeTexture single(makeDesc(ETT_2D, 8, 8, false), &driver);
    EXPECT_FALSE(single.generateMipmaps());
    // The chain was created while the feature was off and works now, so the feature is checked at
    // the time of the call and not at creation.
    EXPECT_TRUE(chain.generateMipmaps());
    // The texture was never bound by the test; generating mipmaps did it. That is why the first
    // unbind below has something to undo.
    EXPECT_EQ(chain.binds, 1);
    EXPECT_EQ(chain.mipmapBuilds, 1);
    EXPECT_EQ(single.mipmapBuilds, 0);

    chain.unbind();
    chain.unbind(); // not bound any more: nothing
    EXPECT_EQ(chain.unbinds, 1);
}

TEST(Texture, MapGuardUnmapsOnlyASuccessfulMap)
{
    // A texture starts with one reference. False takes that one over, and the count of 1 at the
    // end shows that none was added.
    boost::intrusive_ptr<CProbeTexture> texture(new CProbeTexture(makeDesc(ETT_2D, 4, 4, false)), false);
    {
        SMapTextureWrite guard(texture, EBMA_CLIENT_WRITE);
        ASSERT_NE(guard.Data, nullptr);
        EXPECT_EQ(texture->getMapCount(), 1);
        // A 2D texture has no such face, so this guard holds no mapping while the first guard
        // still does.
        SMapTextureWrite refused(texture, EBMA_CLIENT_WRITE, ETCMF_NEGATIVE_X);
        EXPECT_EQ(refused.Data, nullptr);
        // The test's pointer and the two guards hold one reference each; the refused guard keeps
        // its own as well.
        EXPECT_EQ(texture->getReferenceCount(), 3);
    }
    // The refused guard is destroyed first. If it unmapped too, it would end the mapping that
    // belongs to the other guard.
    EXPECT_EQ(texture->getMapCount(), 0);
    EXPECT_EQ(texture->getReferenceCount(), 1);
}

TEST(Texture, NameTables)
{
    // The typed null pointer selects the overload, and the enumeration value is the index into the
    // table.
    EXPECT_STREQ(getStringsInternal(static_cast<E_TEXTURE_TYPE*>(nullptr))[2], "Cube Map");
    EXPECT_STREQ(getStringsInternal(static_cast<E_TEXTURE_LAYOUT*>(nullptr))[1], "Linear Uniform Pitch");
    EXPECT_STREQ(getStringsInternal(static_cast<E_TEXTURE_FILTER_TYPE*>(nullptr))[4],
                 "Nearest Mipmap Linear");
    // The six filter names are followed by a null, which ends the list for code that walks it.
    EXPECT_EQ(getStringsInternal(static_cast<E_TEXTURE_FILTER_TYPE*>(nullptr))[6], nullptr);
}

TEST(CreateTexture, RefusalsAndCreation)
{
    struct Case
    {
        const char* label;
        std::uint32_t features; // bits set besides 2D
        STextureDesc desc;
        const char* message; // null: created
    };
    const std::uint32_t nsquare = 1u << EVDF_TEXTURE_NSQUARE;
    const std::uint32_t npot = 1u << EVDF_TEXTURE_NPOT;
    const std::uint32_t rect = 1u << EVDF_TEXTURE_RECTANGLE;
    // Rows switch on the features that carry them past the other checks to the one under test. For
    // example, 96x64 needs the non-square feature before the power-of-two check can refuse it, and
    // the out-of-range type is refused even with every bit set.
    const Case cases[] = {
        {"3D lacking", 0, makeDesc(ETT_3D, 4, 4, false, A8R8G8B8, 4),
         "adding texture t: 3D type not supported"},
        {"type out of range", ~0u, makeDesc(static_cast<E_TEXTURE_TYPE>(255), 4, 4, false),
         "adding texture t: unknown type not supported"},
        {"zero", nsquare | npot, makeDesc(ETT_2D, 0, 4, false),
         "adding texture t: null dimension not supported (provided: 0x4x1)"},
        {"non square", 0, makeDesc(ETT_2D, 64, 32, false),
         "adding texture t: non square dimension not supported (provided: 64x32x1)"},
        {"npot", nsquare, makeDesc(ETT_2D, 96, 64, false),
         "adding texture t: non power-of-two dimension not supported (provided: 96x64x1)"},
        {"rectangle skips npot", nsquare | rect, makeDesc(ETT_RECTANGLE, 96, 64, false), nullptr},
        {"block", nsquare | npot, makeDesc(ETT_2D, 6, 8, false, COMPRESSED_RGB_S3TC_DXT1),
         "adding texture t: texture size is not a multiple of its pixel format's (COMPRESSED_RGB_S3TC_DXT1) "
         "block size (4x4x1)"},
        {"block multiple", nsquare | npot, makeDesc(ETT_2D, 8, 12, false, COMPRESSED_RGB_S3TC_DXT1), nullptr},
        {"square pot", 0, makeDesc(ETT_2D, 32, 32, true), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CNullDriver driver(static_cast<IDevice*>(nullptr));
        // Every feature is set explicitly, so the driver's own defaults play no part. The mask has
        // 32 bits, so EVDF_COUNT must not exceed 32 for the shift to be defined.
        for (std::uint32_t bit = 0; bit < EVDF_COUNT; ++bit)
            driver.setFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(bit),
                              bit == EVDF_TEXTURE_2D || ((c.features >> bit) & 1u));
        // The capture starts after the driver is set up, so the entries belong to the creation
        // call.
        test::LogCapture log;
        boost::intrusive_ptr<ITexture> texture = driver.createTexture("t", c.desc);
        if (c.message)
        {
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(log.only(), c.message);
            // An assertion rather than an expectation, because the next line reads the first
            // entry.
            ASSERT_FALSE(log.entries.empty());
            EXPECT_EQ(log.entries[0].level, ELL_ERROR);
        }
        else
        {
            ASSERT_NE(texture, nullptr);
            EXPECT_TRUE(log.entries.empty());
            EXPECT_EQ(texture->getName(), "t");
            EXPECT_EQ(texture->getDriver(), &driver);
            // The caller's pointer is the only holder: creating a texture this way leaves no
            // reference in the driver.
            EXPECT_EQ(texture->getReferenceCount(), 1);
        }
    }
}

TEST(CreateTexture, NullDriverTextureNeverBinds)
{
    CNullDriver driver(static_cast<IDevice*>(nullptr));
    boost::intrusive_ptr<ITexture> texture = driver.createTexture("n", makeDesc(ETT_2D, 8, 8, true));
    ASSERT_NE(texture, nullptr);
    texture->setData(new std::uint8_t[texture->getSizeInBytes()], true, false);
    texture->bind(false);
    EXPECT_FALSE(texture->isBound());
    // The data bit is gone although the bind failed, while the sampler bits stay pending.
    EXPECT_EQ(texture->getDirty() & 0x3, 0);
    EXPECT_EQ(texture->getDirty() & ITexture::EDF_PARAMETERS, ITexture::EDF_PARAMETERS);
    // Maps use the client copy: the driver has no storage.
    EXPECT_EQ(texture->map(EBMA_CLIENT_WRITE, ETCMF_POSITIVE_X, 1), texture->getData() + 256);
    // The address just checked is 256 bytes in because level 0 takes 8 * 8 * 4 bytes.
    texture->unmap();
}

// The texture registry: the name index of the texture manager.
class TextureRegistry : public ::testing::Test
{
protected:
    boost::intrusive_ptr<ITexture> make(const char* name)
    {
        return driver.createTextureImpl(name, makeDesc(ETT_2D, 4, 4, false));
    }
    std::uint16_t add(const boost::intrusive_ptr<ITexture>& texture)
    {
        return registry.insert(texture->getName().c_str(), texture, false);
    }
    // The temporary pointer is gone after the call, so the registry is the only holder and an
    // unforced removal can succeed.
    std::uint16_t add(const char* name) { return add(make(name)); }

    // Declared before the registry and so destroyed after it: textures released by the registry
    // still have a living driver.
    CNullDriver driver{static_cast<IDevice*>(nullptr)};
    detail::CTextureCollection registry;
};

TEST_F(TextureRegistry, IdsAreReusedLowestFirstAndTheVectorTrims)
{
    EXPECT_EQ(add("a"), 0);
    EXPECT_EQ(add("b"), 1);
    EXPECT_EQ(add("c"), 2);
    EXPECT_TRUE(registry.remove(1, false));
    // Removing b left a gap at 1, which is filled before the range grows. Once d has taken it, the
    // next free id is 3.
    EXPECT_EQ(registry.getNextId(), 1);
    EXPECT_EQ(add("d"), 1);
    EXPECT_EQ(registry.getNextId(), 3);

    EXPECT_TRUE(registry.remove(2, false));
    // Removing the highest id shortens the range. Removing id 0 next leaves a gap at the front,
    // which cannot be trimmed.
    EXPECT_EQ(registry.getMaxID(), 1); // two entries left
    EXPECT_TRUE(registry.remove(0, false));
    EXPECT_TRUE(registry.remove(1, false));
    // The maximum id bounds the index range and says nothing about how many textures there are: it
    // is 1 here with a size of 0. Code that walks the ids must expect empty entries.
    EXPECT_EQ(registry.getMaxID(), 1); // an emptied registry keeps its entries
    EXPECT_EQ(registry.getNextId(), 0);
    EXPECT_EQ(registry.size(), 0);
    // An empty entry and an id past the end are both refused, and forcing the removal makes no
    // difference.
    EXPECT_FALSE(registry.remove(1, false));
    EXPECT_FALSE(registry.remove(7, true));
    EXPECT_EQ(registry.get(7), nullptr);
}

TEST_F(TextureRegistry, KeysAreTheTexturesOwnNamesAndNewPropertiesAreEmpty)
{
    boost::intrusive_ptr<ITexture> texture = make("tex/a.png");
    const std::uint16_t id = add(texture);
    EXPECT_EQ(registry.getName(id), texture->getName().c_str());
    EXPECT_EQ(registry.getId("tex/a.png"), id);
    // Names are compared with case, and an unknown name gives 0xFFFF.
    EXPECT_EQ(registry.getId("TEX/A.PNG"), 0xFFFF);
    EXPECT_EQ(registry.get(id), texture);
    EXPECT_TRUE(registry.getProperties(id).Path.empty());
    EXPECT_EQ(registry.getProperties(id).PixelFormat, 40);
    // The properties are handed out by reference, so the path written here is still there on the
    // next call.
    registry.getProperties(id).Path = "a.png";
    EXPECT_EQ(registry.getProperties(id).Path, "a.png");
}

TEST_F(TextureRegistry, RemovalRespectsOtherReferences)
{
    boost::intrusive_ptr<ITexture> held = make("held");
    const std::uint16_t id = add(held);
    // The test's pointer is a second reference, so an unforced removal refuses and leaves the
    // entry in place.
    EXPECT_FALSE(registry.remove(id, false));
    EXPECT_EQ(registry.get(id), held);
    EXPECT_TRUE(registry.remove(id, true));
    // A forced removal drops only the registry's reference; the texture lives on with its holder
    // and keeps its name.
    EXPECT_EQ(held->getReferenceCount(), 1);
    EXPECT_EQ(held->getName(), "held");

    // removeAll(false) takes exactly the unreferenced textures, visiting names in order.
    boost::intrusive_ptr<ITexture> kept = make("m");
    add("z");
    add(kept);
    add("b");
    // The ids were z 0, m 1 and b 2. The unreferenced z and b go and are counted, while m keeps id
    // 1, so the next free id is 0 again.
    EXPECT_EQ(registry.removeAll(false), 2);
    EXPECT_EQ(registry.size(), 1);
    EXPECT_EQ(registry.getId("m"), 1);
    EXPECT_EQ(registry.getId("b"), 0xFFFF);
    EXPECT_EQ(registry.getNextId(), 0);
}

} // namespace
