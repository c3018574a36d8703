// The main-menu screens as they reach the screen: the builder's main-menu movie drawn by the Flash
// manager on an OpenGL ES 2 device (Mesa's software renderer, 64 × 64 pixels) and read back.
// The 1024 × 600 movie is stretched over the target: one pixel is 16 movie pixels across and
// 9.375 down.

#include "engine/video/IVideoDriver.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/mainmenu/OptionsState.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/support/swf/MainMenuMovie.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

vitrel::IDevice* s_device = nullptr;

using Colour = std::vector<int>;

// Colours of the builder movie (red is the clear colour: nothing of the movie drawn there).
const Colour kRed = {255, 0, 0};
const Colour kHubWidget = {30, 30, 30};     // "widgetMM", the whole screen
const Colour kOptionsWidget = {30, 30, 50}; // "widgetOptions", the whole screen
const Colour kHitZone = {60, 60, 60};       // a button's hit-zone child, drawn over its box

// Target pixels. Open ground: movie (912..928, 234..244), where no clip of any screen lies, so it
// shows the top menu widget. The options hub's language button: movie (160..176, 122..131) lies
// in the zone of "btn_lok_mm_language" and above every button of the main hub. The main hub's
// continue button: movie (160..176, 403..413) lies in the zone of "btn_lok_continue".
const int kOpenGround[2] = {57, 25};
const int kLanguageButton[2] = {10, 13};
const int kContinueButton[2] = {10, 43};

class MainMenuPixelTest : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        s_device = m_device;
        m_savedShell = UI_GetShellServices();
        SUiShellServices services;
        services.getDevice = []() { return s_device; };
        services.getScreenWidth = []() { return Size; };
        services.getScreenHeight = []() { return Size; };
        services.getFrameStep = []() { return 33; };
        UI_InstallShellServices(services);
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_progress->m_iCurrentLevel = 2;

        // A screen that is no standard size takes the movie's "_android" file.
        const std::vector<std::uint8_t> movie = testsupport::BuildMainMenuMovie();
        std::FILE* f = std::fopen((m_root + "/MainMenu_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
        SwfSetFileSystem(nullptr);
        manager = FlashManager::GetInstance();
        manager->Init();
        m_initialised = true;
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    }

    void TearDown() override
    {
        if (m_initialised)
        {
            manager->SetInternalState(2);
            manager->Release();
            manager->SetVisible(true);
            manager->EnableAnims(true);
        }
        m_progress.reset();
        m_settings.reset();
        UI_InstallShellServices(m_savedShell);
        s_device = nullptr;
        GLEffectFixture::TearDown();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->update(33.0f);
    }

    /// Clears to red, lets the manager draw and answers the pixel at `point` (top row 0).
    Colour DrawAndRead(const int (&point)[2])
    {
        driver()->beginScene();
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->Draw();
        driver()->endScene();
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(point[0], Size - 1 - point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    FlashManager* manager = nullptr;
    bool m_initialised = false;
    SUiShellServices m_savedShell;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
};

TEST_F(MainMenuPixelTest, TheMainHubIsDrawnWithItsButtonsOnlyWhileItIsOpen)
{
    // The movie is loaded but no screen is open: nothing is drawn.
    EXPECT_EQ(DrawAndRead(kOpenGround), kRed);
    EXPECT_EQ(DrawAndRead(kContinueButton), kRed);

    manager->PushMenu("MainMenu");
    Frames(5);
    EXPECT_EQ(DrawAndRead(kOpenGround), kHubWidget);
    EXPECT_EQ(DrawAndRead(kContinueButton), kHitZone);
    EXPECT_EQ(DrawAndRead(kLanguageButton), kHubWidget);
}

TEST_F(MainMenuPixelTest, TheOptionsHubCoversTheMainHubAndIsGoneOnceItsClosingAnimationEnds)
{
    manager->PushMenu("MainMenu");
    Frames(5);
    manager->PushMenu("OptionsMenu");
    Frames(10);
    // The options widget lies over the main hub's; the main hub's buttons are hidden and the
    // options buttons shown once the opening animation has played.
    EXPECT_EQ(DrawAndRead(kOpenGround), kOptionsWidget);
    EXPECT_EQ(DrawAndRead(kLanguageButton), kHitZone);
    EXPECT_EQ(DrawAndRead(kContinueButton), kHitZone) << "the options help button's zone lies there";

    // The device's back key: the buttons go at once, the widget plays its closing animation.
    manager->GetEvManager()->AddEvent(442, 2);
    Frames(1);
    auto* hub = static_cast<Menus::OptionsState*>(manager->GetMenuFX()->GetState("OptionsMenu"));
    ASSERT_TRUE(hub->IsClosing());
    EXPECT_EQ(DrawAndRead(kOpenGround), kOptionsWidget) << "the closing animation still plays";
    EXPECT_EQ(DrawAndRead(kLanguageButton), kOptionsWidget);

    Frames(15);
    ASSERT_EQ(manager->GetCurrentMenuName(), "MainMenu");
    EXPECT_EQ(DrawAndRead(kOpenGround), kHubWidget);
    EXPECT_EQ(DrawAndRead(kLanguageButton), kHubWidget);
    EXPECT_EQ(DrawAndRead(kContinueButton), kHitZone);
}

} // namespace
