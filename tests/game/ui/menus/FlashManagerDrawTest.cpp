// The Flash manager on an OpenGL ES 2 device (Mesa's software renderer): what `Draw` puts on
// screen, and the textures its loader serves from ImageMagick's TGA files.

#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include "engine/core/CDudFactory.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/ui/menus/MenuWidget.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/LogCapture.h"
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
        std::system(("mkdir -p '" + m_root + "/textures'").c_str());
        const std::string command =
            "convert-im6.q16 -size " + std::to_string(width) + "x" + std::to_string(height) +
            " xc:'#3366cc' -type truecolor -compress None '" + m_root + "/textures/" + name + "' 2>/dev/null";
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

TEST_F(FlashManagerDrawTest, TheLoaderServesTexturesByTheirBaseNameAndRefusesPaths)
{
    if (!WriteTga("icon.tga", 4, 2) || !WriteTga("MainMenu_mst.tga", 8, 4) ||
        !WriteTga("loading03.tga", 2, 2) || !WriteTga("MainMenu.tga", 16, 16) ||
        !WriteTga("badge_low.tga", 3, 5) || !WriteTga("badge.tga", 7, 9))
        GTEST_SKIP() << "convert-im6.q16 is missing: run scripts/setup-deps";
    FlashManager::s_loadingTexture = "loading03.tga";

    struct SCase
    {
        const char* name;
        int width; // 0: no texture
        int height;
    };
    const SCase cases[] = {
        {"icon.tga", 4, 2},     {"icon", 4, 2},           {"icon.png", 4, 2},  {"icon.tga.bak", 4, 2},
        {"MainMenu.tga", 8, 4}, {"loading_bg.tga", 2, 2}, {"badge.tga", 7, 9}, {"missing.tga", 0, 0},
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

    // Names from a movie never leave the textures folder, nor overflow the path.
    const std::string longName(200, 'a');
    for (const std::string& bad : {std::string("../icon.tga"), std::string("sub/icon.tga"),
                                   std::string("sub\\icon.tga"), std::string("..icon"), longName})
    {
        vitrel::test::LogCapture log;
        int w = -1;
        int h = -1;
        EXPECT_EQ(FlashManager::TextureLoaderCallback(bad.c_str(), w, h), nullptr) << bad;
        EXPECT_EQ(w, -1);
        EXPECT_EQ(log.entries.size(), 1u) << bad;
    }
    FlashManager::s_loadingTexture.clear();
}

} // namespace
} // namespace manager_test
