/*
 * Tests the texture manager in two settings: behind a real null device whose file system reads a
 * scratch folder, and behind a test driver whose uploads, features and substitute formats a test
 * can set. Requests are answered from the manager's registry by name; what is not there is loaded
 * from a file or made from an image and then registered. The tests look at the texture, the
 * registry and the log, where both text and level count. References matter as much as names,
 * because removal depends on whether anything besides the registry still holds a texture.
 */
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CAttributeImpl.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CTextureManager.h"
#include "ImageFileUtil.h"
#include "LogCapture.h"
#include "TextureTestDriver.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// A 2 x 2 uncompressed 24-bit TGA, top row first.
std::vector<std::uint8_t> smallTga()
{
    return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
}

// Counts whole-line matches, each adding 0 or 1, so a test can require that a message came exactly
// once and not merely that it came.
int countLogged(const test::LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const test::LogCapture::SEntry& entry : log.entries)
        count += entry.text == text;
    return count;
}

/// A null device whose file system reads a scratch folder.
class TextureManagerFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = getDeviceHooks();
        installDeviceHooks();
        device = createDevice(EDT_NULL, {64, 64});
        ASSERT_NE(device, nullptr);
        // The file system belongs to the device, so the folder can be added only now. From here on
        // bare names such as "spot.tga" are found in the scratch folder.
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(dir.Path.c_str()));
        manager = device->getVideoDriver()->getTextureManager();
        ASSERT_NE(manager, nullptr);
        // After the device, which installs its own logger.
        capture.reset(new test::LogCapture());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the capture was made after the device installed its logger, so it
        // goes before the device does.
        capture.reset();
        if (device)
            device->drop();
        getDeviceHooks() = saved;
    }

    test::CScratchDir dir;
    // Held by pointer so that SetUp decides when capturing starts; a plain member would be
    // constructed before the device exists.
    std::unique_ptr<test::LogCapture> capture;
    SDeviceHooks saved;
    IDevice* device = nullptr;
    // Borrowed from the device's driver and not to be used after the device is dropped.
    CTextureManager* manager = nullptr;
};

TEST_F(TextureManagerFiles, TwoRequestsLoadTheFileOnce)
{
    const test::LogCapture& log = *capture;
    test::writeBytes(dir.file("spot.tga"), smallTga());
    boost::intrusive_ptr<ITexture> first = manager->getTexture("spot.tga");
    ASSERT_TRUE(first);
    boost::intrusive_ptr<ITexture> second = manager->getTexture("spot.tga");
    EXPECT_EQ(first, second);
    // Loading logs this line, so a count of 1 shows that the second request was answered from the
    // registry without reading the file again.
    EXPECT_EQ(1, countLogged(log, "Loaded texture: spot.tga"));
    const std::uint16_t id = manager->getRegistry().getId("spot.tga");
    ASSERT_NE(ITexture::InvalidId, id);
    EXPECT_EQ(id, first->getID());
    EXPECT_EQ(R8G8B8, manager->getRegistry().getProperties(id).PixelFormat);
    EXPECT_STREQ("spot.tga", manager->getRegistry().getProperties(id).Path.c_str());
    EXPECT_EQ(R8G8B8, first->getPixelFormat());
}

TEST_F(TextureManagerFiles, TextureAttributesNameTheirTextureThroughTheDriversTextureManager)
{
    test::writeBytes(dir.file("spot.tga"), smallTga());
    IVideoDriver* driver = device->getVideoDriver();
    boost::intrusive_ptr<ITexture> spot = manager->getTexture("spot.tga");
    ASSERT_TRUE(spot);

    // Written: the recorded path, ';', the name.
    io::CTextureAttribute written("tex", spot, driver, false);
    EXPECT_STREQ("spot.tga;spot.tga", written.getString().c_str());
    // Read back: the registered texture, by its name.
    io::CTextureAttribute read("tex", nullptr, driver, false);
    // There is no elsewhere.tga in the folder, so getting the texture proves that the name after
    // the semicolon is looked up before the path is tried.
    read.setString("elsewhere.tga;spot.tga");
    EXPECT_EQ(spot, read.getTexture());
    // A texture made in memory has no recorded path.
    boost::intrusive_ptr<ITexture> made = manager->addTexture({2, 2}, "made", R8G8B8, false);
    ASSERT_TRUE(made);
    io::CTextureAttribute inMemory("tex", made, driver, false);
    EXPECT_EQ(std::string("<null>;") + made->getName().c_str(), inMemory.getString().c_str());
    // Not registered: loaded from the path under the name.
    test::writeBytes(dir.file("other.tga"), smallTga());
    read.setString("other.tga;renamed");
    ASSERT_TRUE(read.getTexture());
    // There is no x.tga either: the request can succeed only because the attribute registered its
    // texture under "renamed" and not under the file's name.
    EXPECT_EQ(read.getTexture(), manager->getTexture("x.tga", "renamed"));
}

TEST_F(TextureManagerFiles, MissingAndUnreadableFilesAreReportedAndNotRegistered)
{
    test::LogCapture& log = *capture;
    EXPECT_FALSE(manager->getTexture("missing.tga"));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ("Could not find texture file: missing.tga", log.entries.back().text);
    EXPECT_EQ(ELL_ERROR, log.entries.back().level);

    test::writeBytes(dir.file("junk.xyz"), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    log.entries.clear();
    // The file exists but holds nothing that can be loaded, hence "could not load" where the
    // missing file gave "could not find".
    EXPECT_FALSE(manager->getTexture("junk.xyz"));
    EXPECT_EQ("Could not load texture: junk.xyz", log.entries.back().text);
    // A failed load must leave no entry behind, or later requests would find a name without a
    // usable texture.
    EXPECT_EQ(CTextureManager::CRegistry::InvalidId, manager->getRegistry().getId("junk.xyz"));
}

TEST_F(TextureManagerFiles, ZipWrappedImageLoadsFromTheEntryOfItsName)
{
    // The plain image sits in a subfolder, so the only wrapped.tga at the top of the scratch
    // folder is the archive made below. The zip tool adds its own extension only to names that
    // have none, so the archive keeps the image's name.
    const std::string inner = dir.file("inner");
    ASSERT_EQ(0, std::system(("mkdir -p '" + inner + "'").c_str()));
    test::writeBytes(inner + "/wrapped.tga", smallTga());
    ASSERT_EQ(0, std::system(("cd '" + inner + "' && zip -q ../wrapped.tga wrapped.tga").c_str()))
        << "zip is missing: run scripts/setup-deps";
    boost::intrusive_ptr<ITexture> texture = manager->getTexture("wrapped.tga");
    ASSERT_TRUE(texture);
    const std::uint16_t id = manager->getRegistry().getId("wrapped.tga");
    ASSERT_NE(ITexture::InvalidId, id);
    EXPECT_STREQ("wrapped.tga", manager->getRegistry().getProperties(id).Path.c_str());
    // The first row of two pixels. TGA stores blue first, so the file's bytes 1, 2, 3 and 4, 5, 6
    // come back reversed within each pixel, as red, green, blue.
    const std::uint8_t rgb[] = {3, 2, 1, 6, 5, 4};
    ASSERT_TRUE(texture->getData());
    EXPECT_EQ(0, std::memcmp(texture->getData(), rgb, 6));
}

TEST_F(TextureManagerFiles, DriverRemovesTexturesOnlyItsManagerHolds)
{
    test::writeBytes(dir.file("spot.tga"), smallTga());
    boost::intrusive_ptr<ITexture> held = manager->getTexture("spot.tga");
    // The returned pointer is discarded, which leaves the registry as the only holder.
    manager->addTexture(core::dimension2d<int>(4, 4), "loose", R8G8B8A8, false);
    ITexture* placeHolder = manager->getPlaceHolder(CTextureManager::EPH_TEXTURE_NOT_FOUND, ETT_2D);
    ASSERT_TRUE(placeHolder);
    EXPECT_EQ(3u, manager->getRegistry().size());
    // Only `held` counts as an outside holder. The plain pointer `placeHolder` does not, so its
    // texture goes together with "loose" and the pointer must not be used afterwards.
    device->getVideoDriver()->removeUnused();
    EXPECT_EQ(1u, manager->getRegistry().size());
    EXPECT_NE(ITexture::InvalidId, manager->getRegistry().getId("spot.tga"));
    // The place holder was removed as unused, so this request makes it again, which brings the
    // registry from 1 entry back to 2.
    EXPECT_TRUE(manager->getPlaceHolder(CTextureManager::EPH_TEXTURE_NOT_FOUND, ETT_2D));
    EXPECT_EQ(2u, manager->getRegistry().size());
}

TEST_F(TextureManagerFiles, HashNamesFollowTheCreationFlags)
{
    test::writeBytes(dir.file("spot.tga"), smallTga());
    EXPECT_STREQ("spot.tga", manager->getHashName("spot.tga").c_str());
    // The other flag bits, 0x42, stay the same in both calls, so only the hash flags can change
    // the result.
    manager->setCreationFlags(0x42 | CTextureManager::ECF_ABSOLUTE_PATH_HASH);
    EXPECT_EQ(device->getFileSystem()->getAbsolutePath(core::stringc("spot.tga")),
              manager->getHashName("spot.tga"));
    // With both hash flags set, the file name form wins over the absolute path.
    manager->setCreationFlags(0x42 | CTextureManager::ECF_ABSOLUTE_PATH_HASH |
                              CTextureManager::ECF_FILE_NAME_HASH);
    io::IReadFile* file = device->getFileSystem()->createAndOpenFile("spot.tga");
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->getFileName(), manager->getHashName("spot.tga").c_str());
    // createAndOpenFile leaves a reference with the caller. It is dropped after the comparison,
    // since the name being compared is read from the file object.
    file->drop();
    // No such file exists, so even with both hash flags on the name comes back as it was given.
    EXPECT_STREQ("gone.tga", manager->getHashName("gone.tga").c_str());
}

class TextureManagerTest : public ::testing::Test
{
protected:
    CTextureManager& manager() { return *driver.getTextureManager(); }

    test::CTextureTestDriver driver;
    // Declared after the driver, so whatever the driver logs while it is constructed is not
    // captured, and the log starts empty for each test.
    test::LogCapture log;
};

TEST_F(TextureManagerTest, TakenNamesGetLetterSuffixes)
{
    const core::dimension2d<int> size(4, 4);
    boost::intrusive_ptr<ITexture> first = manager().addTexture(size, "TextureSkin", RGBA32F, false);
    boost::intrusive_ptr<ITexture> second = manager().addTexture(size, "TextureSkin", RGBA32F, false);
    ASSERT_TRUE(first && second);
    EXPECT_STREQ("TextureSkin", first->getName().c_str());
    EXPECT_STREQ("TextureSkinA", second->getName().c_str());
    EXPECT_TRUE(log.entries.empty());
    // The last argument decides what a taken name means: true answers the texture already
    // registered and logs at information level, false makes a new one under a suffixed name
    // without a message.
    EXPECT_EQ(first, manager().addTexture(size, "TextureSkin", RGBA32F, true));
    EXPECT_EQ("adding texture TextureSkin: name exists already", log.only());
    EXPECT_EQ(ELL_INFORMATION, log.entries[0].level);

    // NAME, NAMEA ... NAMEZ, NAMEAA ... NAMEAZ, then NAMEBAA.
    std::vector<boost::intrusive_ptr<ITexture>> textures;
    std::vector<std::string> names;
    // 54 textures: index 0 keeps the plain name, 1 to 26 get A to Z, 27 to 52 get AA to AZ, and 53
    // is the first after that, BAA and not BA. The textures are kept in a vector so that all of
    // them stay held while the names are compared.
    for (int i = 0; i < 1 + 26 + 26 + 1; ++i)
    {
        textures.push_back(manager().addTexture(size, "NAME", R8G8B8A8, false));
        ASSERT_TRUE(textures.back());
        names.push_back(textures.back()->getName().c_str());
    }
    EXPECT_EQ("NAME", names[0]);
    EXPECT_EQ("NAMEA", names[1]);
    EXPECT_EQ("NAMEZ", names[26]);
    EXPECT_EQ("NAMEAA", names[27]);
    EXPECT_EQ("NAMEAZ", names[52]);
    EXPECT_EQ("NAMEBAA", names[53]);
}

TEST_F(TextureManagerTest, OverlongTakenNameIsNotSuffixed)
{
    // Too long to take a suffix. The second call therefore hands back the existing texture
    // although it asked for a new one, and reports that at error level, unlike the deliberate
    // reuse in the test above.
    const std::string name(1015, 'n');
    const core::dimension2d<int> size(4, 4);
    boost::intrusive_ptr<ITexture> first = manager().addTexture(size, name.c_str(), R8G8B8A8, false);
    ASSERT_TRUE(first);
    log.entries.clear();
    EXPECT_EQ(first, manager().addTexture(size, name.c_str(), R8G8B8A8, false));
    // The captured line is cut at the capture's buffer; its start and level identify it.
    ASSERT_EQ(1u, log.entries.size());
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the beginning of the line.
    EXPECT_EQ(0u, log.entries[0].text.rfind("adding texture nnnn", 0));
    EXPECT_EQ(ELL_ERROR, log.entries[0].level);
    EXPECT_EQ(1u, manager().getRegistry().size());
}

TEST_F(TextureManagerTest, PlaceHoldersAreMadeOnceWithTheirColoursAndNearestFilters)
{
    struct SCase
    {
        CTextureManager::E_PLACE_HOLDER kind;
        E_TEXTURE_TYPE type;
        const char* name;
        std::uint8_t colour[4];
    };
    const SCase cases[] = {
        {CTextureManager::EPH_TEXTURE_NOT_FOUND, ETT_2D, "vitrel::texture-not-found-2d", {255, 0, 128, 255}},
        {CTextureManager::EPH_BIND_FAILED,
         ETT_CUBE_MAP,
         "vitrel::texture-bind-failed-cube-map",
         {55, 215, 55, 255}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ITexture* texture = manager().getPlaceHolder(c.kind, c.type);
        ASSERT_TRUE(texture);
        EXPECT_STREQ(c.name, texture->getName().c_str());
        EXPECT_EQ(R8G8B8A8, texture->getPixelFormat());
        EXPECT_EQ(ETFT_NEAREST, texture->getMinFilter());
        EXPECT_EQ(ETFT_NEAREST, texture->getMagFilter());
        // The faces lie 128 bytes apart, so this compares the first pixel of each one. A 2D
        // texture has a single face and is checked at offset 0 only.
        for (std::uint32_t face = 0; face < texture->getFaceCount(); ++face)
            EXPECT_EQ(0, std::memcmp(texture->getData() + face * 128, c.colour, 4)) << face;
        EXPECT_EQ(texture, manager().getPlaceHolder(c.kind, c.type));
    }
    // Each place holder was requested twice, yet there are only two entries: the second request
    // found the first one's texture.
    EXPECT_EQ(2u, manager().getRegistry().size());
}

TEST_F(TextureManagerTest, RemoveTextureRefusesTexturesStillHeld)
{
    boost::intrusive_ptr<ITexture> texture =
        manager().addTexture(core::dimension2d<int>(4, 4), "held", R8G8B8A8, false);
    ITexture* raw = texture.get();
    // `texture` is a second holder beside the registry, so removal is refused. The plain pointer
    // adds no reference.
    EXPECT_FALSE(manager().removeTexture(raw));
    EXPECT_NE(ITexture::InvalidId, manager().getRegistry().getId("held"));
    texture.reset();
    // Now the registry alone keeps the texture alive, which is also why `raw` may still be passed.
    // After this call succeeds the pointer is dead, so the check below asks by name.
    EXPECT_TRUE(manager().removeTexture(raw));
    EXPECT_EQ(ITexture::InvalidId, manager().getRegistry().getId("held"));
}

TEST_F(TextureManagerTest, RemoveTextureGoesByTheName)
{
    // A texture made outside the manager under a registered name: the entry of that name goes
    // when nothing else holds its texture, and stays while something does.
    STextureDesc desc;
    desc.Width = desc.Height = 4;
    // Made by the driver directly, so the registry does not know it and the name is still free.
    // The manager's texture below therefore gets "shared name" without a suffix.
    boost::intrusive_ptr<ITexture> loose = driver.createTexture("shared name", desc);
    ASSERT_TRUE(loose);
    boost::intrusive_ptr<ITexture> registered =
        manager().addTexture(core::dimension2d<int>(4, 4), "shared name", R8G8B8A8, false);
    ASSERT_TRUE(registered);
    ASSERT_NE(registered, loose);
    // The argument supplies only the name. The entry found under it belongs to `registered`, which
    // the test still holds, so nothing is removed.
    EXPECT_FALSE(manager().removeTexture(loose.get()));
    EXPECT_NE(ITexture::InvalidId, manager().getRegistry().getId("shared name"));
    registered.reset();

    // By force, another texture's entry is left to its holders.
    EXPECT_FALSE(manager().removeTexture(loose.get(), true));
    EXPECT_NE(ITexture::InvalidId, manager().getRegistry().getId("shared name"));
    // Without force the entry goes, even though it is not the texture passed in, because since the
    // reset only the registry was holding it. `loose` itself is untouched, and the repeated call
    // fails as its name no longer has an entry.
    EXPECT_TRUE(manager().removeTexture(loose.get()));
    EXPECT_EQ(ITexture::InvalidId, manager().getRegistry().getId("shared name"));
    EXPECT_FALSE(manager().removeTexture(loose.get()));
}

TEST_F(TextureManagerTest, TexturesFromImagesShareCopyOrConvert)
{
    boost::intrusive_ptr<CImage> image(new CImage(R8G8B8A8, core::dimension2d<int>(4, 4)));
    // 64 bytes with the values 0, 3, 6 up to 189, all different, so a shifted or partial copy
    // could not pass the comparison below.
    for (std::uint32_t i = 0; i < image->getDataSize(); ++i)
        image->getData()[i] = static_cast<std::uint8_t>(i * 3);
    const std::vector<std::uint8_t> pixels(image->getData(), image->getData() + 64);

    // Same format, uploads work: the texture shares the image's memory and uploads from it.
    driver.UploadsSucceed = true;
    boost::intrusive_ptr<ITexture> texture = manager().createTextureFromImage("shared", image, ETL_LINEAR);
    ASSERT_TRUE(texture);
    // The texture has room for a mipmap chain, but an image supplies only the top level, so the
    // texture has to be marked as having level 0 only.
    EXPECT_GT(texture->getLevelCount(), 1);
    EXPECT_TRUE(texture->isLevel0Only());
    // Equal addresses prove that the upload read the image's own memory and that no copy was made
    // in between.
    EXPECT_EQ(image->getData(), static_cast<test::CTextureTestDriver::CTexture&>(*texture).UploadedFrom);
    EXPECT_TRUE(log.entries.empty());

    // Keeping client data: a copy, no message.
    manager().setCreationFlags(0x43);
    texture = manager().createTextureFromImage("kept", image, ETL_LINEAR);
    // Uploads still succeed here, so it is the changed creation flags alone that make the texture
    // keep data of its own.
    ASSERT_TRUE(texture && texture->getData());
    EXPECT_NE(image->getData(), texture->getData());
    EXPECT_EQ(0, std::memcmp(texture->getData(), pixels.data(), 64));
    EXPECT_TRUE(log.entries.empty());

    // A format the driver replaces is converted, with the slow-path message.
    manager().setCreationFlags(0x42);
    driver.UploadsSucceed = false;
    boost::intrusive_ptr<CImage> rgb(new CImage(R8G8B8, core::dimension2d<int>(2, 2)));
    std::memset(rgb->getData(), 9, rgb->getDataSize());
    // Makes the test driver answer R8G8B8A8 when it is asked for R8G8B8, which forces the manager
    // to convert the image.
    driver.Substitutes[R8G8B8] = R8G8B8A8;
    texture = manager().createTextureFromImage("converted", rgb, ETL_LINEAR);
    ASSERT_TRUE(texture);
    EXPECT_EQ("adding texture converted: slow path pixel format conversion from R8G8B8 to R8G8B8A8",
              log.only());
    EXPECT_EQ(ELL_WARNING, log.entries[0].level);
    // Each source byte was 9. The conversion keeps the three colours and fills the added alpha
    // with 255, fully opaque.
    const std::uint8_t first[] = {9, 9, 9, 255};
    EXPECT_EQ(0, std::memcmp(texture->getData(), first, 4));
}

TEST_F(TextureManagerTest, SharedImageMemoryIsCopiedWhenTheUploadFails)
{
    boost::intrusive_ptr<CImage> image(new CImage(R8G8B8A8, core::dimension2d<int>(4, 4)));
    std::memset(image->getData(), 0x5A, image->getDataSize());
    // UploadsSucceed is left at its initial value here. With the upload refused, the texture
    // cannot go on pointing at memory that belongs to the image.
    boost::intrusive_ptr<ITexture> texture = manager().createTextureFromImage("t", image, ETL_LINEAR);
    ASSERT_TRUE(texture && texture->getData());
    EXPECT_NE(image->getData(), texture->getData());
    // The test gives up its image before reading. A texture that had only borrowed the pixels
    // would now be pointing at memory it has no claim to.
    image.reset();
    for (std::uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(0x5A, texture->getData()[i]);
}

TEST_F(TextureManagerTest, LayoutOverrides)
{
    boost::intrusive_ptr<CImage> image(new CImage(R8G8B8A8, core::dimension2d<int>(4, 4)));
    // A layout that cannot be used for an image does not make the call fail: the texture is still
    // created, as linear, and a warning names the ignored layout.
    boost::intrusive_ptr<ITexture> texture = manager().createTextureFromImage("t", image, ETL_TILED_32);
    ASSERT_TRUE(texture);
    EXPECT_EQ(ETL_LINEAR, texture->getLayout());
    EXPECT_EQ(
        "adding texture t: ignoring layout override Tiled 32 (not supported when creating textures from "
        "images)",
        log.only());
    EXPECT_EQ(ELL_WARNING, log.entries[0].level);

    log.entries.clear();
    // This override is one that images do support, so it is applied without any message.
    texture = manager().createTextureFromImage("u", image, ETL_LINEAR_UNIFORM_PITCH);
    ASSERT_TRUE(texture);
    EXPECT_EQ(ETL_LINEAR_UNIFORM_PITCH, texture->getLayout());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TextureManagerTest, OpenedFilesAreRegisteredUnderTheirNameOrTheGivenOne)
{
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(smallTga(), "open.tga");
    // With no name given, the texture is registered under the file's own name, and the next call
    // finds it there.
    boost::intrusive_ptr<ITexture> texture = manager().getTexture(file.get(), nullptr, false);
    ASSERT_TRUE(texture);
    EXPECT_STREQ("open.tga", texture->getName().c_str());
    EXPECT_EQ(texture, manager().getTexture(file.get(), nullptr, false));
    boost::intrusive_ptr<io::IReadFile> again = test::memoryFile(smallTga(), "open.tga");
    // The given name takes precedence over the file's. The same content under another name is a
    // second texture, not a second name for the first.
    boost::intrusive_ptr<ITexture> named = manager().getTexture(again.get(), "other", false);
    ASSERT_TRUE(named);
    EXPECT_NE(texture, named);
    EXPECT_STREQ("other", named->getName().c_str());
    // The cast selects the overload that takes an opened file. A null file gives a null texture.
    EXPECT_FALSE(manager().getTexture(static_cast<io::IReadFile*>(nullptr), nullptr, false));
}

TEST_F(TextureManagerTest, LoadersAreAskedByContentThenByName)
{
    const std::vector<boost::intrusive_ptr<IImageLoader>>& loaders = manager().getImageLoaders();
    ASSERT_EQ(5u, loaders.size());
    // A BMP named .tga is found by its content; a TGA without footer by its name.
    boost::intrusive_ptr<io::IReadFile> bmp = test::memoryFile({'B', 'M', 0, 0}, "x.tga");
    EXPECT_EQ(loaders[0], manager().getImageLoader(bmp.get()));
    // Looking at the content moves the read position, so it must be back at 0 for the loader to
    // read the file from its start.
    EXPECT_EQ(0, bmp->getPos());
    boost::intrusive_ptr<io::IReadFile> tga = test::memoryFile(smallTga(), "y.tga");
    EXPECT_EQ(loaders[1], manager().getImageLoader(tga.get()));
    // Neither the three bytes nor the .gif ending belongs to a loader, so the answer is null.
    boost::intrusive_ptr<io::IReadFile> none = test::memoryFile({1, 2, 3}, "z.gif");
    EXPECT_FALSE(manager().getImageLoader(none.get()));
}

} // namespace

namespace
{

/// A logger that drops messages below its level, as the engine's does.
class CLevelLogger : public test::LogCapture
{
public:
    ELOG_LEVEL getLogLevel() const override { return level; }
    void setLogLevel(ELOG_LEVEL value) override { level = value; }
    // A message passes when its level is at least the current one. The formatted variant below
    // applies the same test; if only one of the two filtered, messages sent the other way would be
    // captured whatever the level.
    void log(const char* text, ELOG_LEVEL messageLevel) override
    {
        if (messageLevel >= level)
            LogCapture::log(text, messageLevel);
    }
    void vlogf(ELOG_LEVEL messageLevel, const char* format, va_list arguments) override
    {
        if (messageLevel >= level)
            LogCapture::vlogf(messageLevel, format, arguments);
    }
    ELOG_LEVEL level = ELL_INFORMATION;
};

TEST(TextureManagerPlaceHolders, CreationIsSilentAndTheLevelIsRestored)
{
    test::CTextureTestDriver driver;
    // Without cube map support the creation is bound to fail, and this failure is what would
    // normally be logged.
    driver.setFeature(EVDF_TEXTURE_CUBEMAP, false);
    CLevelLogger logger;
    // The refused cube map would log at level 3.
    EXPECT_FALSE(driver.getTextureManager()->getPlaceHolder(CTextureManager::EPH_BIND_FAILED, ETT_CUBE_MAP));
    // CLevelLogger leaves out only what lies below its level, so an empty list means that the
    // level was raised during the attempt. The next check makes sure it was put back although
    // creation failed.
    EXPECT_TRUE(logger.entries.empty());
    EXPECT_EQ(ELL_INFORMATION, logger.level);
}

TEST(TextureManagerStaged, FileLevelsAreUsedOrLeftAsTheFlagsSay)
{
    test::CTextureTestDriver driver;
    test::LogCapture log;
    CTextureManager& manager = *driver.getTextureManager();
    // An 8 x 8 R8G8B8A8 PVR with its chain of 4 levels (256 + 64 + 16 + 4 bytes).
    std::vector<std::uint8_t> bytes = {52, 0, 0,  0, 8, 0, 0,  0, 8, 0, 0,  0, 3, 0,
                                       0,  0, 18, 1, 0, 0, 84, 1, 0, 0, 32, 0, 0, 0};
    // The header is padded to 44 bytes and the 8 bytes appended next bring it to 52, the offset at
    // which the pixel data starts in the comparisons below.
    bytes.resize(44, 0);
    bytes.insert(bytes.end(), {'P', 'V', 'R', '!', 1, 0, 0, 0});
    // One byte for each of the 256 + 64 + 16 + 4 = 340 in the chain. The values wrap at 256, so
    // index 52 gives 260 and is stored as 4.
    for (int i = 0; i < 340; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 5));

    struct SCase
    {
        std::uint32_t flags;
        bool level0Only;
    };
    // The two flag words differ only in bit 0x40. With it the file's four levels are all used;
    // without it only the first is taken, though the texture still has a chain of 4 levels.
    for (const SCase& c : {SCase{0x42, false}, SCase{0x02, true}})
    {
        SCOPED_TRACE(c.flags);
        manager.setCreationFlags(c.flags);
        // A new file object in each round, since loading moves the read position of the one
        // before.
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "m.pvr");
        E_PIXEL_FORMAT source = UNKNOWN;
        boost::intrusive_ptr<ITexture> texture = manager.loadTextureFromFile(file.get(), "m", source);
        ASSERT_TRUE(texture);
        EXPECT_EQ(R8G8B8A8, source);
        EXPECT_EQ(4, texture->getLevelCount());
        EXPECT_EQ(c.level0Only, texture->isLevel0Only());
        // Where only level 0 was taken just its 256 bytes are compared, otherwise the whole chain
        // of 340.
        EXPECT_EQ(0, std::memcmp(texture->getData(), bytes.data() + 52, c.level0Only ? 256 : 340));
    }
    // A file without levels still gets a texture with mipmaps while driver option 0x10 is on.
    manager.setCreationFlags(0x42);
    bytes[12] = 0;
    bytes[17] = 0;
    bytes[20] = 0;
    bytes[21] = 1;
    // Keeps the 52 header bytes and the 256 of the first level and cuts off the 84 bytes of the
    // smaller ones, to match the header bytes changed above.
    bytes.resize(52 + 256);
    boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, "n.pvr");
    E_PIXEL_FORMAT source = UNKNOWN;
    boost::intrusive_ptr<ITexture> texture = manager.loadTextureFromFile(file.get(), "n", source);
    ASSERT_TRUE(texture);
    // The chain comes from the size and not from the file: 8, 4, 2 and 1 pixels make 4 levels, of
    // which only the first has data.
    EXPECT_EQ(4, texture->getLevelCount());
    EXPECT_TRUE(texture->isLevel0Only());
    // googletest evaluates the streamed text only when the check fails, so entries[0] is never
    // read from an empty list.
    EXPECT_TRUE(log.entries.empty()) << log.entries[0].text;
}

} // namespace
