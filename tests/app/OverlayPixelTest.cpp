#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_EndMultiplayer.h"
#include "app/GS_IngameLoading.h"
#include "app/GS_MissionFailed.h"
#include "game/mp/MpManager.h"
#include "game/objects/IHudServices.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/DefaultEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

/// The gameplay picture under the overlays: the whole target cleared to white.
class WhiteState : public gxGameState
{
public:
    void Update() override { ++updates; }
    void Render() override
    {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    int updates = 0;
};

/// The application on an OpenGL ES 2 device on Mesa (64 x 64 screen) whose folder holds the
/// engine's default effects, so that the 2D driver's colour material draws; a white state at the
/// bottom of the stack and 100 ms frames.
class OverlayPixelTest : public vitrel::test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        m_savedDevice = g_device;
        m_savedHud = IHudServices::Get();
        g_device = m_device;
        m_savedW = g_ScreenW;
        m_savedH = g_ScreenH;
        g_ScreenW = g_ScreenH = 64;
        m_app = Application::GetInstance();
        m_app->Init(m_device);
        g_app = m_app;
        m_app->m_frameMs = 100;
        if (!CGameSettings::Singleton)
            m_settings = std::make_unique<CGameSettings>();
        if (!MpManager::Singleton)
            m_mp = std::make_unique<MpManager>();
        m_app->ClearStateStack();
        m_below = new WhiteState();
        m_app->PushState(m_below);
    }
    void TearDown() override
    {
        if (m_app)
        {
            m_app->ClearStateStack();
            FlashManager::GetInstance()->SetInternalState(2);
            FlashManager::GetInstance()->SetVisible(true);
            IHudServices::Set(m_savedHud);
            m_mp.reset();
            m_settings.reset();
            g_app = nullptr;
            Application::SelfDestroy();
            g_ScreenW = m_savedW;
            g_ScreenH = m_savedH;
            g_device = m_savedDevice;
            g_reGetState = false;
        }
        GLEffectFixture::TearDown();
    }

    /// The grey level at the centre after the top state has drawn a frame.
    unsigned DrawFrame()
    {
        driver()->beginScene();
        m_app->CurrentState()->Render();
        driver()->flush();
        const vitrel::video::SColor colour = pixel();
        EXPECT_EQ(colour.getRed(), colour.getGreen());
        EXPECT_EQ(colour.getRed(), colour.getBlue());
        return colour.getRed();
    }

    Application* m_app = nullptr;
    WhiteState* m_below = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    IHudServices* m_savedHud = nullptr;
    int m_savedW = 0;
    int m_savedH = 0;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<MpManager> m_mp;
};

// Black at alpha a over white reads back as 255 - a. Alphas from the overlays' rules: the
// in-game loading fades over 500 ms (elapsed x 255 / 500); the mission failure reaches 192 over
// 4000 ms; the end of a match reaches 255 over the last 3000 ms of its countdown (3000 ms
// offline, 10000 ms online).
TEST_F(OverlayPixelTest, OverlaysDarkenTheFrozenPictureFrameByFrame)
{
    struct SCase
    {
        const char* name;
        std::function<gxGameState*()> make;
        /// Updates before each read-back, counted from the push, and the alpha expected then.
        std::vector<std::pair<int, unsigned>> frames;
    };
    const SCase cases[] = {
        {"in-game loading",
         [] { return new GS_IngameLoading(true); },
         {{0, 0}, {1, 51}, {2, 102}, {3, 153}, {4, 204}}},
        {"mission failed", [] { return new GS_MissionFailed(); }, {{0, 0}, {20, 96}, {40, 192}, {45, 192}}},
        {"end of a local match",
         []
         {
             MpManager::Singleton->m_transportKind = 2;
             return new GS_EndMultiplayer();
         },
         {{0, 0}, {15, 127}, {30, 255}}},
        {"end of an online match",
         []
         {
             MpManager::Singleton->m_transportKind = 1;
             return new GS_EndMultiplayer();
         },
         {{0, 0}, {70, 0}, {85, 127}, {100, 255}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gxGameState* state = c.make();
        m_app->PushState(state);
        ASSERT_EQ(m_app->CurrentState(), state);
        int updates = 0;
        for (const auto& frame : c.frames)
        {
            for (; updates < frame.first; ++updates)
                state->Update();
            EXPECT_NEAR(DrawFrame(), 255u - frame.second, 2.0) << "after " << frame.first << " updates";
        }
        // Only the overlay updated: the picture below stood still.
        EXPECT_EQ(m_below->updates, 0);
        m_app->PopState();
        ASSERT_EQ(m_app->CurrentState(), m_below);
        MpManager::Singleton->m_transportKind = 0;
    }
}

} // namespace
