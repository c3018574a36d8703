// The crosshair drawn by the Flash render handler on an OpenGL ES 2 device (Mesa's software
// renderer): a 64 × 64 screen showing the in-game movie's crosshair clips.

#include "engine/video/IVideoDriver.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/CrosshairManager.h"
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

class CrosshairPixelTest : public vitrel::test::GLEffectFixture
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

        // Only the crosshair's clips, in a movie of the screen's size.
        testsupport::HudMovieKit kit(Size, Size);
        testsupport::AddHudCrosshairClips(kit);
        const std::vector<std::uint8_t> bytes = kit.bytes();
        std::FILE* f = std::fopen((m_root + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(FlashManager::GetInstance()->GetMenuFX()->GetRoot(), nullptr);
        FlashManager::GetInstance()->GetMenuFX()->Update(0, false);
        // The HUD shows its widget clip when it takes focus; here the test does.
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

// The crosshair, 20 pixels square, placed at the screen centre covers it and nothing 12 pixels
// to either side; with type 4 the centre is empty.
TEST_F(CrosshairPixelTest, ThePlainCrossStandsAtTheScreenCentre)
{
    CrosshairManager crosshair;
    crosshair.SetCrosshairPosition(Size / 2, Size / 2);
    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_PLAIN);
    Draw();
    expectNear(pixel(32, 32), 255, 0, 0);
    expectNear(pixel(20, 32), 0, 0, 0);
    expectNear(pixel(44, 32), 0, 0, 0);
    expectNear(pixel(32, 18), 0, 0, 0);

    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_AIM);
    Draw();
    expectNear(pixel(32, 32), 0, 255, 0);

    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_NONE);
    Draw();
    expectNear(pixel(32, 32), 0, 0, 0);
}

} // namespace
