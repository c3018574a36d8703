// The valve of the circle minigame drawn by the Flash render handler on an OpenGL ES 2 device
// (Mesa's software renderer): a 64 × 64 screen showing the in-game movie's minigame clips.

#include "engine/video/IVideoDriver.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/support/swf/HudMovie.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace
{

vitrel::IDevice* g_device = nullptr;

class MinigamePixelTest : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        g_device = m_device;
        SUiShellServices services;
        services.getDevice = [] { return g_device; };
        services.getScreenWidth = [] { return Size; };
        services.getScreenHeight = [] { return Size; };
        UI_InstallShellServices(services);
        SwfSetFileSystem(m_device->getFileSystem().get());
        m_events = new GlobalEventManager();
        FlashManager::GetInstance()->Init();
        m_started = true;

        // Only the minigame clips, in a movie of the screen's size.
        testsupport::HudMovieKit kit(Size, Size);
        testsupport::AddHudMinigameClips(kit);
        const std::vector<std::uint8_t> bytes = kit.bytes();
        std::FILE* f = std::fopen((m_root + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(FlashManager::GetInstance()->GetMenuFX()->GetRoot(), nullptr);
        FlashManager::GetInstance()->GetMenuFX()->Update(0, false);
        FlashManager::GetInstance()->SetVisible(testsupport::HudMovieKit::HUD, true, false);
    }

    void TearDown() override
    {
        if (m_started)
        {
            FlashManager::GetInstance()->SetInternalState(2);
            FlashManager::GetInstance()->Release();
            delete m_events;
            SwfSetFileSystem(nullptr);
            UI_InstallShellServices(SUiShellServices());
            g_device = nullptr;
        }
        GLEffectFixture::TearDown();
    }

    void Draw()
    {
        MyMenuFX* fx = FlashManager::GetInstance()->GetMenuFX();
        driver()->beginScene();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fx->SetViewport(0, 0, Size, Size);
        fx->Render();
        driver()->endScene();
    }

    GlobalEventManager* m_events = nullptr;
    bool m_started = false;
};

// The valve stands at (400, 250) of 1024 × 600, so at (25, 26) here, and covers the screen's
// bottom right from there: read back from the bottom row up, pixel (40, 10) shows it and pixel
// (10, 60), near the top-left corner, stays clear.
TEST_F(MinigamePixelTest, TheValveShowsItsStateAndHidesWithTheOtherClips)
{
    MinigameArea area;
    area.ShowCircle(0);
    Draw();
    expectNear(pixel(40, 10), 0, 0, 255);
    expectNear(pixel(10, 60), 0, 0, 0);

    area.ShowCircle(1);
    Draw();
    expectNear(pixel(40, 10), 0, 255, 0);

    area.HideAll();
    Draw();
    expectNear(pixel(40, 10), 0, 0, 0);
}

} // namespace
