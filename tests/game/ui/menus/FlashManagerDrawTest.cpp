// The Flash manager on an OpenGL ES 2 device (Mesa's software renderer): what `Draw` puts on
// screen, and the textures its loader serves from ImageMagick's TGA files.

#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include "engine/core/CDudFactory.h"
#include "engine/video/CImage.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/ui/menus/MenuWidget.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/movies/MenuMovieBuilder.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>

#include <memory>

namespace manager_test
{
namespace
{

vitrel::IDevice* s_device = nullptr;

class FlashManagerDrawTest : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;

    void SetUp() override
    {
        // The textures are TGA files on disk: the device reads them through the engine's own file
        // system, not the game's, which asks for every texture in its shipped PVR form.
        m_gameFactory = vitrel::CDudFactory::s_instance;
        m_plainFactory = std::make_unique<vitrel::CDudFactory>();
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        s_device = m_device;
        SUiShellServices services;
        services.getDevice = []() { return s_device; };
        services.getScreenWidth = []() { return Size; };
        services.getScreenHeight = []() { return Size; };
        UI_InstallShellServices(services);
        SwfSetFileSystem(nullptr);
        registerRecordingMakers();
        manager = FlashManager::GetInstance();
        manager->Init();
        m_initialised = true;
    }

    void TearDown() override
    {
        if (m_initialised)
        {
            manager->SetInternalState(2);
            manager->Release();
        }
        UI_InstallShellServices(SUiShellServices());
        s_device = nullptr;
        GLEffectFixture::TearDown();
        m_plainFactory.reset();
        vitrel::CDudFactory::s_instance = m_gameFactory;
    }

    void Save(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen((m_root + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    /// Clears to red, lets the manager draw, and answers the pixel in column x, row y (top 0).
    std::vector<int> DrawAndRead(int x, int y)
    {
        driver()->beginScene();
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->Draw();
        driver()->endScene();
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    /// Writes a `width` × `height` TGA of one colour with ImageMagick; false when it is missing.
    bool WriteTga(const std::string& name, int width, int height)
    {
        std::system(("mkdir -p \"$(dirname '" + m_root + "/textures/" + name + "')\"").c_str());
        const std::string command = "convert-im6.q16 -size " + std::to_string(width) + "x" +
                                    std::to_string(height) +
                                    " xc:'#3366cc' -type truecolor -compress None 'tga:" + m_root +
                                    "/textures/" + name + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    FlashManager* manager = nullptr;
    bool m_initialised = false;
    vitrel::CDudFactory* m_gameFactory = nullptr;
    std::unique_ptr<vitrel::CDudFactory> m_plainFactory;
};

const std::vector<int> kRed = {255, 0, 0};
const std::vector<int> kGreen = {0, 255, 0};

TEST_F(FlashManagerDrawTest, TheHudWidgetShowsOverTheSceneOnlyWhileAStateIsOnTheStack)
{
    Save("HUD_android.swf", testsupport::buildHudMovie(Size, Size));
    manager->SetInternalState(1);
    ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    EXPECT_TRUE(manager->CanDraw());

    // The widget is shown but no menu is pushed: nothing of the movie is drawn.
    manager->GetWidget(0)->Show();
    EXPECT_EQ(DrawAndRead(20, 40), kRed);

    manager->PushMenu("Hud");
    EXPECT_EQ(DrawAndRead(20, 40), kGreen);
    EXPECT_EQ(DrawAndRead(45, 40), kRed);

    manager->SetVisible(false);
    EXPECT_EQ(DrawAndRead(20, 40), kRed);
    manager->SetVisible(true);

    manager->PopAll();
    EXPECT_EQ(DrawAndRead(20, 40), kRed);

    manager->SetInternalState(2);
    EXPECT_FALSE(manager->CanDraw());
    EXPECT_EQ(DrawAndRead(20, 40), kRed);
}

TEST_F(FlashManagerDrawTest, TheLoaderServesTexturesByTheirBaseNameInsideTheTexturesFolder)
{
    if (!WriteTga("icon.tga", 4, 2) || !WriteTga("MainMenu_mst.tga", 8, 4) ||
        !WriteTga("loading03.tga", 2, 2) || !WriteTga("MainMenu.tga", 16, 16) ||
        !WriteTga("badge_low.tga", 3, 5) || !WriteTga("badge.tga", 7, 9) || !WriteTga("ui/logo.tga", 5, 3) ||
        !WriteTga("a.tga", 6, 1) || !WriteTga(".tga", 1, 6))
        GTEST_SKIP() << "convert-im6.q16 is missing: run scripts/setup-deps";
    FlashManager::s_loadingTexture = "loading03.tga";

    struct SCase
    {
        const char* name;
        int width; // 0: no texture
        int height;
    };
    const SCase cases[] = {
        {"icon.tga", 4, 2},
        {"icon", 4, 2},
        {"icon.png", 4, 2},
        {"icon.tga.bak", 4, 2},
        {"MainMenu.tga", 8, 4},
        {"loading_bg.tga", 2, 2},
        {"badge.tga", 7, 9},
        {"missing.tga", 0, 0},
        // The base name ends at the first '.': a folder inside textures is reached, and ".." is cut.
        {"ui/logo.tga", 5, 3},
        {"a..b.tga", 6, 1},
        {"../icon.tga", 1, 6},
        {"..icon", 1, 6},
    };
    vitrel::video::IVideoDriver* video = driver();
    for (bool option16 : {true, false})
    {
        video->setOption(16, option16);
        for (const SCase& c : cases)
        {
            int width = -1;
            int height = -1;
            vitrel::video::ITexture* texture = FlashManager::TextureLoaderCallback(c.name, width, height);
            EXPECT_EQ(texture != nullptr, c.width != 0) << c.name;
            EXPECT_EQ(width, c.width ? c.width : -1) << c.name;
            EXPECT_EQ(height, c.height ? c.height : -1) << c.name;
            EXPECT_EQ(video->getOption(16), option16) << c.name;
        }
    }

    // A low-class GPU on an 800 × 480 screen takes the "_low" file at twice its size.
    SUiShellServices low;
    low.getDevice = []() { return s_device; };
    low.getScreenWidth = []() { return 800; };
    low.getScreenHeight = []() { return 480; };
    low.getPhoneGPU = []() { return 1; };
    UI_InstallShellServices(low);
    int width = 0;
    int height = 0;
    EXPECT_NE(FlashManager::TextureLoaderCallback("badge.tga", width, height), nullptr);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 10);

    // A name too long for the path is refused.
    {
        const std::string longName(200, 'a');
        vitrel::test::LogCapture log;
        int w = -1;
        int h = -1;
        EXPECT_EQ(FlashManager::TextureLoaderCallback(longName.c_str(), w, h), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(log.entries.size(), 1u);
    }
    FlashManager::s_loadingTexture.clear();
}

/// A `width` × `height` texture of one colour, made as the render handler makes its own: A8R8G8B8
/// pixels stored as the bytes alpha, red, green, blue.
boost::intrusive_ptr<vitrel::video::ITexture> SolidTexture(vitrel::video::IVideoDriver* driver,
                                                           const char* name, int width, int height,
                                                           std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    boost::intrusive_ptr<vitrel::video::CImage> image(
        new vitrel::video::CImage(vitrel::video::A8R8G8B8, vitrel::core::dimension2d<int>(width, height)));
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = image->getData() + static_cast<std::size_t>(y) * image->getPitch();
        for (int x = 0; x < width; ++x)
        {
            row[4 * x] = 255;
            row[4 * x + 1] = r;
            row[4 * x + 2] = g;
            row[4 * x + 3] = b;
        }
    }
    return driver->getTextureManager()->addTexture(name, image, false);
}

TEST_F(FlashManagerDrawTest, ASubstitutedTextureIsDrawnInPlaceOfTheBitmapsExportedUnderItsPattern)
{
    // An in-game movie with two exported 16 × 8 bitmaps: a green "avatar_small" at (8, 8) and a
    // yellow "logo" at (8, 40).
    testsupport::MenuMovieBuilder movie(Size, Size);
    const std::uint16_t square = movie.solidRect(4, 4, testsupport::SwfColor{0, 0, 255, 255});
    const std::uint16_t registration =
        movie.sprite(testsupport::MenuMovieBuilder::labelledClip({{square, 1}}, {"show", "hide"}, 2));
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 16 * 8; ++i)
            rgba.insert(rgba.end(), {r, g, b, 255});
        return rgba;
    };
    const std::uint16_t avatar = movie.bitmapRect(16, 8, solid(0, 255, 0));
    const std::uint16_t logo = movie.bitmapRect(16, 8, solid(255, 255, 0));
    // Each shape's bitmap is the character defined just before it.
    movie.exportAsset(static_cast<std::uint16_t>(avatar - 1), "avatar_small");
    movie.exportAsset(static_cast<std::uint16_t>(logo - 1), "logo");
    testsupport::MenuFrame frame;
    frame.stop = true;
    frame.places.emplace_back(registration, 1, "HUD_dummy");
    testsupport::MenuPlace avatarPlace(avatar, 2, "avatar");
    avatarPlace.x = 8;
    avatarPlace.y = 8;
    testsupport::MenuPlace logoPlace(logo, 3, "logo");
    logoPlace.x = 8;
    logoPlace.y = 40;
    frame.places.push_back(avatarPlace);
    frame.places.push_back(logoPlace);
    movie.rootFrame(frame);
    Save("HUD_android.swf", movie.bytes());
    manager->SetInternalState(1);
    manager->PushMenu("Hud");

    const std::vector<int> kYellow = {255, 255, 0};
    EXPECT_EQ(DrawAndRead(12, 10), kGreen);
    EXPECT_EQ(DrawAndRead(12, 42), kYellow);

    struct SStep
    {
        const char* what;
        const char* pattern;
        const char* texture; // null: no texture
        std::vector<int> avatar;
    };
    const SStep steps[] = {
        {"a pattern no export name contains", "portrait", "blue", kGreen},
        {"the avatar's pattern", "avatar", "blue", {0, 0, 255}},
        // Without a texture the movie's picture is gone: the sampler reads the engine's not-found
        // placeholder (255, 0, 128), and the colour term left by the frame's last flush, the white
        // A8 square's (1, 1, 1, 0), is added to it: white.
        {"no texture: the picture goes blank", "avatar", nullptr, {255, 255, 255}},
        // The name outlives the first substitution: the bitmap is found again.
        {"again, by another part of the name", "_small", "magenta", {255, 0, 255}},
    };
    const auto blue = SolidTexture(driver(), "sub_blue", 2, 2, 0, 0, 255);
    const auto magenta = SolidTexture(driver(), "sub_magenta", 4, 4, 255, 0, 255);
    ASSERT_TRUE(blue && magenta);
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        boost::intrusive_ptr<vitrel::video::ITexture> texture;
        if (step.texture)
            texture = std::string(step.texture) == "blue" ? blue : magenta;
        manager->SubstituteTexture(step.pattern, texture);
        // Every pixel of the bitmap's place shows the texture, stretched to the bitmap's size.
        EXPECT_EQ(DrawAndRead(9, 9), step.avatar);
        EXPECT_EQ(DrawAndRead(22, 14), step.avatar);
        EXPECT_EQ(DrawAndRead(12, 42), kYellow);
    }
}

} // namespace
} // namespace manager_test
