// Recovery from a lost graphics context on the OpenGL ES 2 driver: the context is destroyed and a
// new one made, then the driver is walked through the stages the application runs, one per frame.
#include "GLDriverTestUtil.h"
#include "GLTestMaterials.h"
#include "ImageFileUtil.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CImage.h"
#include "engine/video/CTextureManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace vitrel;
using namespace vitrel::video;

/// An 8 x 8 24-bit TGA, top row first, in four 4 x 4 quadrants: red, green / blue, white.
std::vector<std::uint8_t> quadrantsTga()
{
    std::vector<std::uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 24, 0x20};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Pixel (5, 1) is right but not bottom, so r = 0, g = 255, b = 0: green. The bytes go
            // in as blue, green, red, the order TGA stores them in.
            const bool right = x >= 4, bottom = y >= 4;
            const std::uint8_t r = (!bottom && !right) || (bottom && right) ? 255 : 0;
            const std::uint8_t g = (!bottom && right) || (bottom && right) ? 255 : 0;
            const std::uint8_t b = bottom ? 255 : 0;
            bytes.insert(bytes.end(), {b, g, r});
        }
    return bytes;
}

// Gives each test a window with its own context, a device on it and a scratch folder the device
// reads files from. A test sets up state, calls loseContext() and then recover(), and compares
// what the driver or OpenGL says with what held before.
class GLContextLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mesa's software renderer reads this when it starts, so it must be set before the window
        // makes a context. Zero keeps rasterising on the calling thread.
        setenv("LP_NUM_THREADS", "0", 1);
        ASSERT_TRUE(window.create(64, 64)) << window.lastError();
        // The hooks are shared by the whole process, so the old ones are kept here and put back in
        // TearDown.
        saved = getDeviceHooks();
        installDeviceHooks();
        device = createDevice(EDT_OGLES2, {64, 64});
        ASSERT_NE(device, nullptr);
        // The shader manager looks for its settings file (and warns once per process without it).
        test::writeBytes(dir.file("glsl.config"), {});
        // Lets tests name textures relative to the scratch folder, such as "quadrants.tga".
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(dir.Path.c_str()));
        driver = static_cast<COpenGLES2Driver*>(device->getVideoDriver());
        manager = driver->getTextureManager();
        // Clears textures left over from creating the device, so that tests can count registry
        // entries from zero.
        driver->removeUnused();
    }
    void TearDown() override
    {
        glFinish();
        // The device is null when an assertion stopped SetUp early, since TearDown runs even then.
        if (device)
            device->drop();
        getDeviceHooks() = saved;
    }

    /// The platform takes the context away and gives a new one.
    void loseContext()
    {
        // The driver is not told about the loss: it goes on holding names and shadowed state from
        // the old context until recover() runs.
        glFinish();
        window.destroy();
        ASSERT_TRUE(window.create(64, 64)) << window.lastError();
    }

    /// The application's stages; returns how many reload steps answered true.
    int recover()
    {
        test::ScopedMesaLeakIgnore ignore;
        // The order matters. Textures first let go of what belonged to the old context, and unused
        // ones are removed before the loader is reset, so the walk covers just those still in use.
        // The driver's state is set up again before the first texture is uploaded.
        driver->dropTexturesData();
        driver->removeUnused();
        driver->resetTexturesLoader();
        driver->ReinitDriver();
        int more = 0;
        // One call handles one texture and answers true while more are left. The last call does
        // its work and answers false, so n textures give n - 1: ten give 9, one gives 0. An empty
        // registry gives 0 too.
        while (driver->reloadTexturesData())
            ++more;
        return more;
    }

    /// Mesa builds mipmaps with generated code that the leak checker cannot see through.
    boost::intrusive_ptr<ITexture> load(const char* file)
    {
        test::ScopedMesaLeakIgnore ignore;
        return manager->getTexture(file);
    }

    // Returns 64 * 64 * 3 = 12288 bytes, or an empty vector if there is no screenshot. It uses
    // EXPECT because gtest's ASSERT macros need a function returning void. Check for an empty
    // result before indexing into it.
    std::vector<std::uint8_t> screen()
    {
        test::ScopedMesaLeakIgnore ignore;
        boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
        EXPECT_NE(shot, nullptr);
        return shot ? std::vector<std::uint8_t>(shot->getData(), shot->getData() + 64 * 64 * 3)
                    : std::vector<std::uint8_t>();
    }

    // Declared first and so destroyed last, after TearDown has dropped the device that uses its
    // context.
    platform::GLWindow window;
    test::CScratchDir dir;
    SDeviceHooks saved;
    // Released with drop() in TearDown. The driver and manager below are fetched from it and are
    // not released separately.
    IDevice* device = nullptr;
    COpenGLES2Driver* driver = nullptr;
    CTextureManager* manager = nullptr;
};

std::vector<int> rgbAt(const std::vector<std::uint8_t>& pixels, int x, int y)
{
    // Rows are 64 pixels of 3 bytes, top row first: (52, 12) starts at (12 * 64 + 52) * 3 = 2460.
    // Nothing is checked, so x and y must lie in 0..63 and the picture must be full size.
    const std::size_t at = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

TEST_F(GLContextLoss, TheSceneDrawsTheSamePixelsOnANewContext)
{
    test::writeBytes(dir.file("quadrants.tga"), quadrantsTga());
    boost::intrusive_ptr<ITexture> texture = load("quadrants.tga");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getData(), nullptr) << "uploaded and let go of its client copy";
    auto picture = test::makeMaterial(driver, test::TextureFragmentShader, true, {}, true);
    ASSERT_TRUE(picture->setParameter(0, 0u, texture));
    auto tinted = test::makeMaterial(driver, test::TintFragmentShader, false, {}, true);
    test::setTint(tinted, 0.0f, 0.5f, 1.0f);

    auto drawScene = [&]
    {
        test::clearTo(driver, SColor(0, 0, 0, 255));
        test::drawTriangles(driver, picture, test::wholePicture());
        // In a 64-pixel viewport this triangle spans 16 pixels along the left and bottom edges. It
        // covers the sample at (2, 61) and stays clear of the other three.
        test::drawTriangles(driver, tinted,
                            {{-1, -1, 0.5f, 0, 0}, {-0.5f, -1, 0.5f, 0, 0}, {-1, -0.5f, 0.5f, 0, 0}});
    };
    drawScene();
    const std::vector<std::uint8_t> before = screen();
    ASSERT_FALSE(before.empty());
    // Quadrants of the picture, and the tinted corner (0, 128, 255) at the bottom left.
    for (const auto& c :
         std::vector<std::pair<std::vector<int>, std::vector<int>>>{{{12, 12}, {255, 0, 0}},
                                                                    {{52, 12}, {0, 255, 0}},
                                                                    {{52, 52}, {255, 255, 255}},
                                                                    {{2, 61}, {0, 128, 255}}})
    {
        // Each texel is stretched over 8 pixels and the quadrants meet at 32, so samples at 12 and
        // 52 are far from any blended edge. The tolerance of 2 absorbs rounding, as with 0.5 * 255
        // = 127.5.
        const std::vector<int> rgb = rgbAt(before, c.first[0], c.first[1]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.second[i], 2) << c.first[0] << "," << c.first[1];
    }

    loseContext();
    EXPECT_EQ(recover(), 0) << "one texture: the first step is the last";
    EXPECT_TRUE(texture->isBound());
    EXPECT_EQ(texture->getData(), nullptr);
    drawScene();
    // The whole picture must match exactly, with no tolerance. The test rebuilds neither the
    // materials nor the texture, so the driver has to bring both back behind the same objects.
    EXPECT_EQ(screen(), before);
}

TEST_F(GLContextLoss, ARenderTargetMakesANewFramebufferOnTheNewContext)
{
    STextureDesc desc;
    desc.PixelFormat = R8G8B8A8;
    desc.Width = desc.Height = 16;
    desc.HasMipmaps = false;
    boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
    ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_COLOR, driver->createTexture("target", desc),
                                  ETCMF_POSITIVE_X, 0));
    ASSERT_TRUE(driver->pushRenderTarget(target));
    driver->popRenderTarget();
    auto* base = static_cast<CCommonGLDriverBase::CRenderTargetBase*>(target.get());
    ASSERT_NE(base->getGLName(), 0u);

    loseContext();
    recover();
    EXPECT_EQ(base->getGLName(), 0u) << "the old name died with the old context";
    EXPECT_TRUE(base->needsCompile());
    // Recovery itself makes no framebuffer; it marks the target as needing one, and the next push
    // creates it.
    ASSERT_TRUE(driver->pushRenderTarget(target));
    EXPECT_NE(base->getGLName(), 0u);
    // Asked while the target is still pushed: OpenGL counts a generated name as a framebuffer only
    // once it has been bound, and only in the current context.
    EXPECT_TRUE(glIsFramebuffer(base->getGLName()));
    driver->popRenderTarget();
}

TEST_F(GLContextLoss, ReinitDriverSendsTheShadowedStateAgain)
{
    // Blending, its factors, culling and the front-face mode differ from OpenGL's defaults (off,
    // one and zero, off, back), so the queries below can pass for them only if the values were
    // sent to the new context.
    driver->setBlendEnable(true);
    driver->setBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA);
    driver->setDepthTestEnable(false);
    driver->setCullFaceEnable(true);
    driver->setCullFace(EFS_FRONT);
    loseContext();
    // A new context starts with OpenGL's defaults.
    ASSERT_FALSE(glIsEnabled(GL_BLEND));
    recover();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    // The default is 4. With 1, rows are read without padding, which tightly packed data needs: a
    // row of one 24-bit pixel is just 3 bytes.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
}

TEST_F(GLContextLoss, RestoringTheShadowStateSendsTheCurrentMaterialsValuesAgain)
{
    auto tinted = test::makeMaterial(driver, test::TintFragmentShader, false, {}, true);
    test::setTint(tinted, 0.0f, 0.5f, 1.0f);
    test::clearTo(driver, SColor(0, 0, 0, 255));
    // Drawing makes the material's program current, which is how the test finds it below, and puts
    // the tint into it.
    test::drawTriangles(driver, tinted, test::wholePicture());
    // Something else used the program and left another value in it.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    ASSERT_NE(program, 0);
    const GLint tint = glGetUniformLocation(static_cast<GLuint>(program), "Tint");
    // OpenGL answers -1 for a uniform it does not know, and would silently ignore a write to that
    // location.
    ASSERT_GE(tint, 0);
    // Red goes in behind the driver's back, so its record of sent values is now out of date. If
    // the next draw relied on that record, the screen would come out red.
    glUniform4f(tint, 1.0f, 0.0f, 0.0f, 1.0f);

    driver->restoreShadowState();
    test::clearTo(driver, SColor(0, 0, 0, 255));
    test::drawTriangles(driver, tinted, test::wholePicture());
    // Tint (0, 0.5, 1) is (0, 127.5, 255) in bytes.
    const std::vector<int> rgb = rgbAt(screen(), 32, 32);
    EXPECT_NEAR(rgb[0], 0, 2);
    EXPECT_NEAR(rgb[1], 128, 2);
    EXPECT_NEAR(rgb[2], 255, 2);
}

TEST_F(GLContextLoss, TenTexturesTakeTenStepsAndAnEmptyRegistryNone)
{
    // The counts below hold only if no other texture is registered.
    ASSERT_EQ(manager->getRegistry().size(), 0u);
    driver->resetTexturesLoader();
    // With nothing to load, the very first call of either kind answers false and the count stays
    // at 0.
    EXPECT_FALSE(driver->reloadTexturesData());
    EXPECT_FALSE(driver->reloadTexturesData1());
    EXPECT_EQ(driver->getTexturesLoaderCount(), 0u);

    std::vector<boost::intrusive_ptr<ITexture>> textures;
    for (int i = 0; i < 10; ++i)
        textures.push_back(manager->addTexture({4, 4}, ("t" + std::to_string(i)).c_str(), R8G8B8A8, false));
    // Made in memory and uploaded: no file to come back from.
    textures[0]->bind(false);
    ASSERT_TRUE(textures[0]->isBound());
    driver->dropTexturesData();
    // Dropping leaves the count at the total, which reads as a finished walk; the reset that
    // follows is what allows a new one to start.
    EXPECT_EQ(driver->getTexturesLoaderCount(), 10u);
    driver->resetTexturesLoader();
    EXPECT_EQ(driver->getTexturesLoaderTotal(), 10u);
    std::vector<bool> answers;
    for (int i = 0; i < 10; ++i)
        answers.push_back(driver->reloadTexturesData());
    // Nine times true, then false: the tenth call handles the last texture and reports that none
    // are left.
    EXPECT_EQ(answers, std::vector<bool>({true, true, true, true, true, true, true, true, true, false}));
    EXPECT_EQ(driver->getTexturesLoaderCount(), 10u);
    EXPECT_FALSE(driver->reloadTexturesData()) << "a finished walk stays finished";
    // It was bound before the drop, but has no file to be read from. The walk still counts it as a
    // step and leaves it unbound.
    EXPECT_FALSE(textures[0]->isBound());
}

TEST_F(GLContextLoss, SplashLoadingAndAvatarTexturesAreLeftToTheirOwners)
{
    ASSERT_EQ(0, std::system(("mkdir -p '" + dir.file("Sprites") + "'").c_str()));
    struct SCase
    {
        const char* file;
        bool reloaded;
    };
    // Each name that is skipped is paired with a near miss that must be reloaded, such as
    // "loading_bar" and "loadingbar", so a looser or tighter match on the name would fail here.
    const SCase cases[] = {
        {"Sprites/loading_bar.tga", false},
        {"Sprites/loadingbar.tga", true},
        {"Sprites/splash_logo.tga", false},
        {"Sprites/splash.tga", true},
        {"avatar7.tga", false},
        {"avata.tga", true},
    };
    std::vector<boost::intrusive_ptr<ITexture>> textures;
    for (const SCase& c : cases)
    {
        test::writeBytes(dir.file(c.file), quadrantsTga());
        textures.push_back(load(c.file));
        ASSERT_TRUE(textures.back()) << c.file;
    }
    loseContext();
    recover();
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        // The skipped textures stay registered and keep their objects, but have no storage in the
        // new context.
        EXPECT_EQ(textures[i]->isBound(), cases[i].reloaded) << cases[i].file;
        // Null for both kinds, for different reasons: reloaded textures let go of their copy after
        // the upload, and skipped ones were never read again.
        EXPECT_EQ(textures[i]->getData(), nullptr) << cases[i].file;
    }
}

TEST_F(GLContextLoss, DroppingAndReloadingOneEntryOfTheTextureManager)
{
    test::writeBytes(dir.file("kept.tga"), quadrantsTga());
    // Without this flag the client copy would already be gone after loading, and the check after
    // dropTexture would prove nothing.
    manager->setCreationFlags(manager->getCreationFlags() | CTextureManager::ECF_KEEP_CLIENT_DATA);
    boost::intrusive_ptr<ITexture> texture = load("kept.tga");
    ASSERT_TRUE(texture && texture->getData() && texture->isBound());
    const std::uint16_t id = texture->getID();
    // The registry started empty, so the first entry is the texture just loaded.
    CTextureManager::SIterator entry = manager->getRegistry().idBegin();
    ASSERT_EQ(entry->second.ID, id);

    // Empties the texture but keeps its registry entry, so the iterator, the id and the name all
    // stay usable for the reload.
    manager->dropTexture(entry);
    EXPECT_EQ(texture->getData(), nullptr);
    EXPECT_FALSE(texture->isBound());
    // Every dirty bit is set, because a new OpenGL object starts with none of the texture's data
    // or parameters.
    EXPECT_EQ(texture->getDirty() & ITexture::EDF_ALL, ITexture::EDF_ALL);
    EXPECT_EQ(manager->getRegistry().getId("kept.tga"), id);
    EXPECT_STREQ(texture->getName().c_str(), "kept.tga");

    // Read again from its file into the same object; from now on client copies are let go.
    {
        test::ScopedMesaLeakIgnore ignore;
        manager->rmReloadDataTexture1(entry, "kept.tga");
    }
    // The call clears this flag on the manager itself, so later loads are affected as well. Code
    // that wants client copies has to set it again.
    EXPECT_EQ(manager->getCreationFlags() & CTextureManager::ECF_KEEP_CLIENT_DATA, 0u);
    EXPECT_TRUE(texture->isBound());
    EXPECT_EQ(manager->getRegistry().get(id), texture);

    // A file that is gone leaves the texture without data, and the manager says nothing.
    manager->dropTexture(entry);
    ASSERT_EQ(0, std::remove(dir.file("kept.tga").c_str()));
    // Begins capturing only now, so that messages from the earlier steps do not count.
    test::LogCapture logs;
    manager->rmReloadDataTexture1(entry, "kept.tga");
    EXPECT_TRUE(logs.entries.empty());
    EXPECT_EQ(texture->getData(), nullptr);
    EXPECT_FALSE(texture->isBound());
}

TEST_F(GLContextLoss, AFileThatNoLongerMatchesItsTextureIsNotReadIntoIt)
{
    test::writeBytes(dir.file("changed.tga"), quadrantsTga());
    boost::intrusive_ptr<ITexture> texture = load("changed.tga");
    ASSERT_TRUE(texture);
    // Replaced on disk by a 1 x 1 picture: its data would be read past its end.
    test::writeBytes(dir.file("changed.tga"),
                     {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 9, 9, 9});
    loseContext();
    test::LogCapture logs;
    recover();
    // Recovery may log other things too, so the test looks for one matching entry and does not
    // expect the log to hold nothing else.
    bool reported = false;
    for (const auto& e : logs.entries)
        reported |= e.text.find("no longer matches") != std::string::npos;
    EXPECT_TRUE(reported);
    // The texture keeps its own size and does not take on the file's. An 8 x 8 picture needs 8 * 8
    // * 3 = 192 bytes, where the new file holds 3.
    EXPECT_EQ(texture->getWidth(), 8u);
}

TEST_F(GLContextLoss, TheSecondReloadStepLoadsANewObjectPerTexture)
{
    test::writeBytes(dir.file("again.tga"), quadrantsTga());
    boost::intrusive_ptr<ITexture> texture = load("again.tga");
    ASSERT_TRUE(texture);
    boost::intrusive_ptr<ITexture> reloaded;
    {
        test::ScopedMesaLeakIgnore ignore;
        // Unlike rmReloadDataTexture1, which refills the existing object, this hands back a
        // separate one. The registry is left alone, so the caller's pointer is what refers to the
        // new texture.
        reloaded = manager->reloadTexture(manager->getRegistry().idBegin());
    }
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, texture);
    EXPECT_STREQ(reloaded->getName().c_str(), "again.tga");
    EXPECT_EQ(manager->getRegistry().get(texture->getID()), texture) << "the registry keeps the old object";

    driver->resetTexturesLoader();
    test::ScopedMesaLeakIgnore ignore;
    // With a single texture the first step is also the last, so it answers false although it did
    // its work; the count of 1 shows that it ran.
    EXPECT_FALSE(driver->reloadTexturesData1());
    EXPECT_EQ(driver->getTexturesLoaderCount(), 1u);
}

} // namespace
