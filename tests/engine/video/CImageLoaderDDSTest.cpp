/*
 * Checks the DDS loader along two paths, with files built in memory or written by ImageMagick. The
 * texture path reads the header into a description, has the test driver create a texture from it
 * and then fills that texture from the same file; the software path makes a CImage in one call.
 * They follow different rules for short files: the texture path refuses them, while the software
 * path keeps zeros where bytes are missing. Most tests start from a small valid set of header
 * fields, change a few of them and compare the result and the captured log text.
 */
#include "engine/video/CImageLoaderDDS.h"
#include "engine/video/PixelFormat.h"
#include "ImageFileUtil.h"
#include "LogCapture.h"
#include "TextureTestDriver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// The defaults describe a file that loads: a single 4x4 DXT1 block of 8 bytes without a mip chain,
// so a test sets only the fields it is about. A null fourCC leaves its four bytes zero, as the
// mask formats need. dataBytes is not derived from size or format, so changing either means
// working it out again.
struct SDDS
{
    std::uint32_t width = 4, height = 4, flags = 0x1007, mipCount = 0, pfFlags = 0x4;
    const char* fourCC = "DXT1";
    std::uint32_t masks[4] = {};
    std::uint32_t caps = 0x1000, caps2 = 0, pitchOrLinear = 0, depth = 0;
    std::size_t dataBytes = 8;
};

// Puts the lowest byte first, as DDS stores numbers, whatever the byte order of the machine:
// 0x1007 becomes 07 10 00 00. The vector is not grown, so four bytes must already exist at the
// offset.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file with the given header fields and numbered data bytes.
std::vector<std::uint8_t> ddsFile(const SDDS& fields)
{
    // Data begins at 128, which is the 4-byte magic plus the 124-byte header. The zero fill
    // matters, because fields not written below, such as the bit count at offset 88, must read as
    // 0.
    std::vector<std::uint8_t> bytes(128 + fields.dataBytes, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    put32(bytes, 4, 124);
    put32(bytes, 8, fields.flags);
    put32(bytes, 12, fields.height);
    put32(bytes, 16, fields.width);
    put32(bytes, 20, fields.pitchOrLinear);
    put32(bytes, 24, fields.depth);
    put32(bytes, 28, fields.mipCount);
    put32(bytes, 76, 32);
    put32(bytes, 80, fields.pfFlags);
    if (fields.fourCC)
        std::memcpy(bytes.data() + 84, fields.fourCC, 4);
    for (int i = 0; i < 4; ++i)
        put32(bytes, 92 + 4 * i, fields.masks[i]);
    put32(bytes, 108, fields.caps);
    put32(bytes, 112, fields.caps2);
    // The values run 1, 8, 15 and so on, and none comes back within 256 bytes, so data taken from
    // a wrong offset does not compare equal.
    for (std::size_t i = 0; i < fields.dataBytes; ++i)
        bytes[128 + i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// GoogleTest builds a new fixture for each test, so the log starts empty there. The rows of a
// table share one fixture, which is why the loops clear the log themselves.
class DDSLoaderTest : public ::testing::Test
{
protected:
    /// The manager's staged path: header, texture, data; null when a step fails.
    boost::intrusive_ptr<ITexture> loadTexture(const std::vector<std::uint8_t>& bytes,
                                               STextureDesc* out = nullptr)
    {
        // Both loader steps use this one file object, so the data step starts from whatever
        // position the header step left.
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "x.dds");
        STextureDesc desc;
        if (!loader.loadTextureHeader(file.get(), desc))
            return nullptr;
        // Copied before the texture exists, so the caller has the description even if a later step
        // fails. When the header is refused, it stays as it was.
        if (out)
            *out = desc;
        boost::intrusive_ptr<ITexture> texture = driver.createTexture("x.dds", desc);
        if (!texture)
            return nullptr;
        texture->setData(nullptr, true, false);
        if (!loader.loadTextureData(file.get(), texture, desc))
            return nullptr;
        return texture;
    }

    CImageLoaderDDS loader;
    test::CTextureTestDriver driver;
    test::LogCapture log;
};

TEST_F(DDSLoaderTest, FilesWrittenByImageMagickReachTheTexture)
{
    test::CScratchDir dir;
    // The 7x5 size is not a multiple of 4, and one odd pixel at (1,0) breaks the symmetry of the
    // gradient, so a flipped or shifted picture cannot pass for the right one.
    ASSERT_TRUE(test::magick("-size 7x5 gradient:'rgba(255,0,0,0.2)'-'rgba(0,40,255,1)' -fill 'rgb(1,200,3)' "
                             "-draw 'point 1,0' '" +
                             dir.file("small.png") + "'"))
        << "convert-im6.q16 is missing: run scripts/setup-deps";
    ASSERT_TRUE(test::magick("-size 16x8 gradient:'rgba(255,255,0,0.5)'-navy '" + dir.file("pot.png") + "'"));

    // Uncompressed: the pixels equal the tool's.
    const std::string plain = dir.file("plain.dds");
    ASSERT_TRUE(test::magick("'" + dir.file("small.png") + "' -define dds:compression=none '" + plain + "'"));
    boost::intrusive_ptr<ITexture> texture = loadTexture(test::readBytes(plain));
    ASSERT_TRUE(texture);
    ASSERT_EQ(B8G8R8A8, texture->getPixelFormat());
    std::vector<std::uint8_t> rgba(texture->getData(), texture->getData() + 7 * 5 * 4);
    // The texture holds blue first and the tool's raw output red first, so red and blue trade
    // places before the comparison. The 7 * 5 * 4 = 140 bytes are read as rows without padding.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    EXPECT_EQ(test::magickRGBA(plain, dir.file("plain.raw")), rgba);

    // Compressed with mip chains: the blocks of every level reach the texture unchanged, and the
    // software image holds the same chain.
    struct SCase
    {
        const char* compression;
        E_PIXEL_FORMAT format;
    };
    // The 16x8 picture has the levels 16x8, 8x4, 4x2, 2x1 and 1x1, so four mipmaps below the top
    // make a complete chain of five.
    for (const SCase& c : {SCase{"dxt1", COMPRESSED_RGBA_S3TC_DXT1}, SCase{"dxt5", COMPRESSED_RGBA_S3TC_DXT5},
                           SCase{"none", B8G8R8A8}})
    {
        SCOPED_TRACE(c.compression);
        const std::string path = dir.file("chain.dds");
        ASSERT_TRUE(test::magick("'" + dir.file("pot.png") + "' -define dds:compression=" + c.compression +
                                 " -define dds:mipmaps=4 '" + path + "'"));
        const std::vector<std::uint8_t> bytes = test::readBytes(path);
        STextureDesc desc;
        texture = loadTexture(bytes, &desc);
        ASSERT_TRUE(texture);
        EXPECT_EQ(c.format, texture->getPixelFormat());
        EXPECT_TRUE(desc.HasMipmaps);
        ASSERT_EQ(5, texture->getLevelCount());
        // The offset one past the last level is the size of the whole chain. For DXT1 that is 64 +
        // 16 + 8 + 8 + 8 = 104 bytes, which must be all that follows the 128-byte header.
        const std::uint32_t chain = texture->getLevelOffset(5);
        ASSERT_EQ(bytes.size() - 128, chain);
        EXPECT_EQ(0, std::memcmp(texture->getData(), bytes.data() + 128, chain));
        // The software path refuses mask formats, so only the block formats go on to it.
        if (c.format == B8G8R8A8)
            continue;
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "chain.dds");
        boost::intrusive_ptr<CImage> image = loader.loadImage(file.get());
        ASSERT_TRUE(image);
        EXPECT_EQ(c.format, image->getFormat());
        // CImage counts the levels below the top one, so the five texture levels appear here as 4.
        EXPECT_EQ(4u, image->getMipLevelCount());
        EXPECT_EQ(0, std::memcmp(image->getData(), bytes.data() + 128, chain));
    }
}

// Each row pairs a header with the outcome of the texture path. A row with a message may still
// load: the short DXT1 chain logs its complaint and comes back without mipmaps, whereas the same
// chain in DXT3 is refused.
TEST_F(DDSLoaderTest, HeaderFormatsAndChains)
{
    struct SCase
    {
        const char* name;
        SDDS fields;
        bool loads;
        E_PIXEL_FORMAT format;
        bool mipmaps;
        const char* message;
    };
    SDDS full;
    full.width = full.height = 256;
    full.caps |= 0x400000;
    full.mipCount = 9;
    // A 256x256 DXT1 chain has 4096 + 1024 + 256 + 64 + 16 + 4 + 1 + 1 + 1 = 5463 blocks of 8
    // bytes, which makes 43704. DXT3 blocks take 16 bytes, hence 87408 further down.
    full.dataBytes = 43704;
    // Only the level count shrinks; the data of all nine levels stays, so the count and not a lack
    // of bytes triggers the message.
    SDDS shortChain = full;
    shortChain.mipCount = 6;
    SDDS dxt3Short = shortChain;
    dxt3Short.fourCC = "DXT3";
    dxt3Short.dataBytes = 87408;
    SDDS bgra;
    bgra.pfFlags = 0x41;
    bgra.fourCC = nullptr;
    bgra.masks[0] = 0x00FF0000, bgra.masks[1] = 0x0000FF00, bgra.masks[2] = 0x000000FF,
    bgra.masks[3] = 0xFF000000;
    bgra.dataBytes = 64;
    SDDS luminance = bgra;
    luminance.pfFlags = 0x20000;
    luminance.masks[0] = 0xFF, luminance.masks[1] = 0, luminance.masks[2] = 0, luminance.masks[3] = 0;
    luminance.dataBytes = 16;
    SDDS oddMasks = bgra;
    oddMasks.masks[0] = 0x0F0F0F0F;
    SDDS partialCube;
    // In the DDS caps, 0x200 marks a cube map and the six bits of 0xFC00 name its faces. 0x7C00
    // has only five of them, so one face is missing.
    partialCube.caps2 = 0x200 | 0x7C00;
    SDDS cube;
    cube.caps2 = 0x200 | 0xFC00;
    cube.dataBytes = 48;
    SDDS unknown;
    unknown.fourCC = "ABCD";
    SDDS noData;
    // 64x64 in DXT1 needs 16 * 16 * 8 = 2048 bytes, but the file keeps the default 8.
    noData.width = noData.height = 64;
    const SCase cases[] = {
        {"full DXT1 chain", full, true, COMPRESSED_RGBA_S3TC_DXT1, true, nullptr},
        {"short DXT1 chain", shortChain, true, COMPRESSED_RGBA_S3TC_DXT1, false,
         "loading x.dds: only complete mipmap chains are supported; expected 9, got 6"},
        {"short DXT3 chain", dxt3Short, false, UNKNOWN, false,
         "loading x.dds: only complete mipmap chains are supported; expected 9, got 6"},
        {"masks", bgra, true, B8G8R8A8, false, nullptr},
        {"luminance", luminance, true, L8, false, nullptr},
        {"unknown masks", oddMasks, false, UNKNOWN, false,
         "loading x.dds: unknown pixel format (0x0f0f0f0f, 0x0000ff00, 0x000000ff, 0xff000000)"},
        {"partial cube", partialCube, false, UNKNOWN, false, "loading x.dds: partial cube map not supported"},
        {"cube", cube, true, COMPRESSED_RGBA_S3TC_DXT1, false, nullptr},
        {"unknown FourCC", unknown, false, UNKNOWN, false, "loading x.dds: unknown FourCC -- ABCD"},
        {"data missing", noData, false, UNKNOWN, false, "loading x.dds: file too short for its header"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.entries.clear();
        STextureDesc desc;
        boost::intrusive_ptr<ITexture> texture = loadTexture(ddsFile(c.fields), &desc);
        EXPECT_EQ(c.loads, texture != nullptr);
        if (c.loads && texture)
        {
            EXPECT_EQ(c.format, texture->getPixelFormat());
            EXPECT_EQ(c.mipmaps, desc.HasMipmaps);
        }
        // A row without a message also demands silence: any log entry fails it. The entry is
        // streamed only on failure, when the list is known not to be empty.
        if (c.message)
        {
            ASSERT_FALSE(log.entries.empty());
            EXPECT_EQ(c.message, log.entries[0].text);
        }
        else
            EXPECT_TRUE(log.entries.empty()) << log.entries[0].text;
    }
}

TEST_F(DDSLoaderTest, LinearSizeMustMatchExceptForATC)
{
    SDDS dxt1;
    dxt1.flags |= 0x80000;
    // The 0x80000 flag declares this field to be the size of the top level. A 4x4 DXT1 level takes
    // 8 bytes, so 16 contradicts it, and the same 16 is accepted once the FourCC is ATC.
    dxt1.pitchOrLinear = 16;
    EXPECT_FALSE(loadTexture(ddsFile(dxt1)));
    EXPECT_EQ("loading x.dds: level 0 size mismatch", log.entries.back().text);
    SDDS atc = dxt1;
    atc.fourCC = "ATC ";
    EXPECT_TRUE(loadTexture(ddsFile(atc)));
}

// The software path also logs a line for images it accepts, so a message here does not mean
// failure. The PVRTC row checks the refusal alone.
TEST_F(DDSLoaderTest, SoftwareImagePathTakesBlockFormatsOnly)
{
    struct SCase
    {
        const char* name;
        SDDS fields;
        bool loads;
        const char* message;
    };
    SDDS masks;
    masks.pfFlags = 0x41;
    masks.fourCC = nullptr;
    SDDS volume;
    volume.flags |= 0x800000;
    volume.depth = 4;
    SDDS chainBeyondFile;
    chainBeyondFile.width = chainBeyondFile.height = 16;
    // Neither the mip count flag nor the mipmap caps bit is set. The next test, with the same
    // fields, still expects four lower levels, so the count alone decides.
    chainBeyondFile.mipCount = 5;
    chainBeyondFile.dataBytes = 128;
    SDDS ptc;
    ptc.fourCC = "PTC4";
    const SCase cases[] = {
        {"DXT1", SDDS(), true, "DDS : EPF_DXT1 format"},
        {"mask format", masks, false, "UNKNOWN DDS FORMAT TEXTURE"},
        {"volume", volume, false, "UNSUPORTED DDS FORMAT TEXTURE"},
        {"levels beyond the file", chainBeyondFile, true, "DDS : EPF_DXT1 format"},
        {"PVRTC", ptc, false, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.entries.clear();
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(ddsFile(c.fields), "x.dds");
        EXPECT_EQ(c.loads, loader.loadImage(file.get()) != nullptr);
        if (c.message)
        {
            ASSERT_FALSE(log.entries.empty());
            EXPECT_EQ(c.message, log.entries.back().text);
        }
    }
}

TEST_F(DDSLoaderTest, SoftwareImageKeepsAShortFilesTailZeroAndTakesEmptySizes)
{
    // 16x16 DXT1 with 5 levels: 128 + 32 + 8 + 8 + 8 = 184 bytes (levels under 4x4 still take one
    // 8-byte block); the file holds only level 0.
    SDDS cut;
    cut.width = cut.height = 16;
    cut.mipCount = 5;
    cut.dataBytes = 128;
    const std::vector<std::uint8_t> bytes = ddsFile(cut);
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "x.dds");
    boost::intrusive_ptr<CImage> image = loader.loadImage(file.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(COMPRESSED_RGBA_S3TC_DXT1, image->getFormat());
    ASSERT_EQ(184u, image->getDataSize());
    EXPECT_EQ(4u, image->getMipLevelCount());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 128, bytes.end()),
              std::vector<std::uint8_t>(image->getData(), image->getData() + 128));
    EXPECT_EQ(std::vector<std::uint8_t>(56, 0),
              std::vector<std::uint8_t>(image->getData() + 128, image->getData() + 184));

    // A width or height of 0 is an image of that size over one block.
    const std::uint32_t sizes[][2] = {{0, 4}, {4, 0}, {0, 0}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        SDDS empty;
        empty.width = size[0];
        empty.height = size[1];
        file = test::memoryFile(ddsFile(empty), "x.dds");
        image = loader.loadImage(file.get());
        ASSERT_TRUE(image);
        EXPECT_EQ(static_cast<int>(size[0]), image->getDimension().Width);
        EXPECT_EQ(static_cast<int>(size[1]), image->getDimension().Height);
        EXPECT_EQ(8u, image->getDataSize());
    }
}

TEST_F(DDSLoaderTest, HostileFilesNeverReadOutOfBounds)
{
    SDDS fields;
    fields.width = fields.height = 8;
    fields.caps |= 0x400000;
    fields.mipCount = 4;
    fields.dataBytes = 32 + 8 + 8 + 8;
    const std::vector<std::uint8_t> valid = ddsFile(fields);
    // The whole file must load first; otherwise the refusal of its prefixes would prove nothing.
    ASSERT_TRUE(loadTexture(valid));
    test::expectEveryPrefixRefused(valid, "x.dds",
                                   [&](io::IReadFile* f)
                                   {
                                       STextureDesc desc;
                                       if (!loader.loadTextureHeader(f, desc))
                                           return false;
                                       boost::intrusive_ptr<ITexture> texture =
                                           driver.createTexture("t", desc);
                                       return texture && loader.loadTextureData(f, texture, desc);
                                   });
    // The software image path does not look for short data: any file with its whole header is
    // an image whose missing bytes are zero.
    for (std::size_t size = 0; size < valid.size(); ++size)
    {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> prefix(valid.begin(), valid.begin() + static_cast<long>(size));
        boost::intrusive_ptr<io::IReadFile> f = test::memoryFile(prefix, "x.dds");
        boost::intrusive_ptr<CImage> image = loader.loadImage(f.get());
        ASSERT_EQ(size >= 128, image != nullptr);
        if (!image)
            continue;
        ASSERT_EQ(56u, image->getDataSize());
        for (std::size_t i = 0; i < 56; ++i)
            ASSERT_EQ(128 + i < size ? valid[128 + i] : 0u, image->getData()[i]) << "byte " << i;
    }

    SDDS huge;
    // That is 65536 * 65536 blocks of 8 bytes, or 2^35 bytes. In 32 bits this wraps to 0, which
    // even this 8-byte file would satisfy, so the size has to be checked in wider arithmetic.
    huge.width = huge.height = 0x40000;
    log.entries.clear();
    EXPECT_FALSE(loadTexture(ddsFile(huge)));
    EXPECT_EQ("loading x.dds: image too large", log.entries.back().text);
    log.entries.clear();
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(ddsFile(huge), "x.dds");
    EXPECT_FALSE(loader.loadImage(file.get()));
    EXPECT_EQ("loading x.dds: image too large", log.entries.back().text);
}

// The content test works from the bytes, since the file is just named "x", and it answers false
// for null. The name test takes upper case and a trailing .gz but not mixed case.
TEST_F(DDSLoaderTest, ContentAndNameTests)
{
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(ddsFile(SDDS()), "x");
    EXPECT_TRUE(loader.isALoadableFileFormat(file.get()));
    EXPECT_FALSE(loader.isALoadableFileFormat(nullptr));
    EXPECT_TRUE(loader.isALoadableFileExtension("a.DDS.gz"));
    EXPECT_FALSE(loader.isALoadableFileExtension("a.Dds"));
}

} // namespace
