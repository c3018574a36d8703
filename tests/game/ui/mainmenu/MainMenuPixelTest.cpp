// The main-menu screens as they reach the screen: the builder's main-menu movie drawn by the Flash
// manager and read back.

#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/mainmenu/OptionsState.h"
#include "game/ui/menus/FlashEventManager.h"
#include "tests/game/ui/menus/ManagerPixelFixture.h"
#include "tools/movies/MainMenuMovie.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using pixeltest::Colour;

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

class MainMenuPixelTest : public pixeltest::ManagerPixelFixture
{
protected:
    void SetUp() override
    {
        ManagerPixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_progress->m_iCurrentLevel = 2;
        OpenMovie("MainMenu_android.swf", testsupport::BuildMainMenuMovie(), 0);
    }

    void TearDown() override
    {
        ReleaseManager();
        m_progress.reset();
        m_settings.reset();
        ManagerPixelFixture::TearDown();
    }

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
