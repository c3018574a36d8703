/*
 * Checks the states that interrupt a level: mission failure, the single-player pause menu and the
 * promotion screen. The failure screen's music, timer, text scale and overlay colour are tested as
 * plain calculations, without a state stack. The other tests push a state over a counting one on
 * the shared application, drive it with direct calls to its update, render or event methods, and
 * look at what is left on the stack. The stack is cleared before and after each of them, because
 * the application outlives the single test.
 */
#include "app/Application.h"
#include "app/GS_InGameMenuFlash.h"
#include "app/GS_MissionFailed.h"
#include "app/GS_Promotion.h"
#include "game/combat/CArmorManager.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/widgets/FlashButton.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace
{

// Stands in for the level at the bottom of the stack: its counters tell whether the state above
// passed an update or a draw down to it.
class CountingState : public gxGameState
{
public:
    void Update() override { ++updates; }
    void Render() override { ++renders; }
    int updates = 0;
    int renders = 0;
};

TEST(MissionFailedTest, OnlyTheParkLevelPlaysTheParkMusic)
{
    // The whole file name has to match, extension included: one character more or a missing
    // extension gives the ordinary music. Empty and null names are valid input and give the
    // ordinary music too.
    const struct
    {
        const char* file;
        const char* music;
    } cases[] = {
        {"us_level_004.lvc", "m_park_failed"},
        {"us_level_004.lvc2", "m_mission_failed"},
        {"us_level_004", "m_mission_failed"},
        {"us_level_003.lvc", "m_mission_failed"},
        {"", "m_mission_failed"},
        {nullptr, "m_mission_failed"},
    };
    // A null pointer must not be streamed as a string, so the failure message puts a text in its
    // place.
    for (const auto& c : cases)
        EXPECT_STREQ(GS_MissionFailed::FailureMusic(c.file), c.music) << (c.file ? c.file : "(null)");
}

TEST(MissionFailedTest, TimerCountsStalledFramesAsFiftyAndStopsAtZero)
{
    // A frame of 199 ms is taken off in full, one of 200 ms or more counts as 50 ms: 4000 - 50 =
    // 3950. What would fall below zero ends at exactly zero, as 20 - 30 does.
    const struct
    {
        float timer;
        int frameMs;
        float expected;
    } cases[] = {
        {4000.0f, 30, 3970.0f},   {4000.0f, 199, 3801.0f}, {4000.0f, 200, 3950.0f},
        {4000.0f, 1000, 3950.0f}, {20.0f, 30, 0.0f},       {30.0f, 30, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GS_MissionFailed::StepTimer(c.timer, c.frameMs), c.expected)
            << c.timer << " " << c.frameMs;

    // With 30 ms frames the text reaches its final size after 4000 ms of frames.
    float timer = GS_MissionFailed::kFailTimeMs;
    int elapsed = 0;
    // 133 frames take off 3990 ms and leave 10, so one more frame is needed and the sum overshoots
    // to 4020.
    while (timer > 0.0f)
    {
        timer = GS_MissionFailed::StepTimer(timer, 30);
        elapsed += 30;
    }
    EXPECT_EQ(elapsed, 4020); // 134 frames: the 134th crosses 4000 ms
    // The scale runs in a straight line from 5.0 at the start to 1.3 at the end: with half the
    // time left it is 1.3 + 3.7 / 2 = 3.15.
    EXPECT_FLOAT_EQ(GS_MissionFailed::TextScale(timer), 1.3f);
    EXPECT_FLOAT_EQ(GS_MissionFailed::TextScale(4000.0f), 5.0f);
    EXPECT_FLOAT_EQ(GS_MissionFailed::TextScale(2000.0f), 3.15f);
}

TEST(MissionFailedTest, OverlayDarkensToAlpha192)
{
    GS_MissionFailed state;
    // Alpha grows as the timer falls: 192 x (1 - 2000 / 4000) = 96. Timers outside 0 to 4000 are
    // held at the nearer end, so 5000 gives 0 and -10 gives 192.
    const struct
    {
        float timer;
        unsigned alpha;
    } cases[] = {{4000.0f, 0}, {2000.0f, 96}, {0.0f, 192}, {5000.0f, 0}, {-10.0f, 192}};
    for (const auto& c : cases)
    {
        state.m_failTimer = c.timer;
        const vitrel::video::SColor colour = state.OverlayColour();
        EXPECT_EQ(colour.getAlpha(), c.alpha) << c.timer;
        // The components are unsigned here, so a sum of zero means that each of them is zero and
        // the overlay is pure black.
        EXPECT_EQ(colour.getRed() + colour.getGreen() + colour.getBlue(), 0u);
    }
}

// Gives each test the shared application with a single counting state on its stack. Tests push
// their own states on top and hand them over to the application: nothing here deletes a pushed
// state.
class MenuStatesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = Application::GetInstance();
        // States left by an earlier test would change the stack counts and what lies under the
        // pushed state.
        m_app->ClearStateStack();
        m_below = new CountingState();
        m_app->PushState(m_below);
    }
    void TearDown() override { m_app->ClearStateStack(); }

    Application* m_app = nullptr;
    CountingState* m_below = nullptr;
};

TEST_F(MenuStatesTest, SinglePlayerPauseMenuFreezesTheLevelButDrawsIt)
{
    m_app->PushState(new GS_InGameMenuFlash());
    gxGameState* top = m_app->CurrentState();
    ASSERT_TRUE(top->isKindOf(2));
    // Update must stop at the menu while Render passes on to the level, hence no update but one
    // draw below.
    top->Update();
    top->Render();
    EXPECT_EQ(m_below->updates, 0);
    EXPECT_EQ(m_below->renders, 1);
    m_app->PopState();
    EXPECT_EQ(m_app->CurrentState(), m_below);
}

TEST_F(MenuStatesTest, PromotionReturnsToTheMainMenuLoading)
{
    m_app->PushState(new GS_Promotion());
    ASSERT_TRUE(m_app->CurrentState()->isKindOf(25));
    // One update replaces the whole stack, not just the top: a single state is left, so `m_below`
    // is no longer on it and must not be expected there.
    m_app->CurrentState()->Update();
    ASSERT_EQ(m_app->GetStateCount(), 1);
    EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_MAINMENU_LOADING));
}

} // namespace

namespace
{

TEST_F(MenuStatesTest, MissionFailedPressOnBothButtonsPicksMainMenuOnce)
{
    auto* failed = new GS_MissionFailed();
    m_app->PushState(failed);
    ASSERT_EQ(m_app->CurrentState(), failed);
    ASSERT_NE(failed->m_btnMainMenu, nullptr);
    ASSERT_NE(failed->m_btnRetry, nullptr);
    // The two rectangles overlap from (200, 150) to (300, 200). (250, 175) lies in both, (150,
    // 120) in the main-menu button alone and (350, 225) in the retry button alone.
    failed->m_btnMainMenu->SetBounds(vitrel::core::rect<int>(100, 100, 300, 200));
    failed->m_btnRetry->SetBounds(vitrel::core::rect<int>(200, 150, 400, 250));

    const struct
    {
        int x, y;
        bool pressed;
        int choice;
    } presses[] = {
        {10, 10, true, 0},    // outside both
        {250, 175, false, 0}, // a release counts for nothing
        {250, 175, true, 1},  // on both: the main-menu button wins
        {150, 120, true, 1},  // a second press on the pressed button changes nothing
    };
    // The presses go to one and the same state in this order, so each expected choice also depends
    // on the rows before it.
    for (const auto& p : presses)
    {
        const EvTouchScreenPress press(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 0,
                                       p.pressed);
        failed->onEvent(&press, nullptr);
        EXPECT_EQ(failed->m_choice, p.choice) << p.x << "," << p.y;
    }
    EXPECT_TRUE(failed->m_bMainMenuPressed);
    EXPECT_FALSE(failed->m_bRetryPressed);

    // Covered and uncovered: the choice is forgotten and the retry button answers.
    failed->Resume();
    EXPECT_EQ(failed->m_choice, 0);
    const EvTouchScreenPress retry(350, 225, 0, true);
    failed->onEvent(&retry, nullptr);
    // 2 stands for retry and 1 for the main menu. Had the earlier choice survived Resume, this
    // press would have changed nothing.
    EXPECT_EQ(failed->m_choice, 2);
    EXPECT_TRUE(failed->m_bRetryPressed);

    m_app->PopState();
    EXPECT_EQ(m_app->CurrentState(), m_below);
}

// Retry: the press, the button's release, then the state leaves. A worn armour is refunded only
// after a failed minigame (the restart destroys it), and the retry is logged with the level's
// statistics.
TEST_F(MenuStatesTest, MissionFailedRetryRefundsArmourAfterAFailedMinigameAndLogsTheRetry)
{
    struct SCase
    {
        bool worn;
        bool failedMinigame;
        int countAfter;
        bool flagAfter;
    };
    // Each round starts with two pieces of armour. Only worn armour together with a failed
    // minigame brings the count to 3, and only then is the flag cleared; without worn armour the
    // flag stays set.
    const SCase cases[] = {{true, true, 3, false}, {true, false, 2, false}, {false, true, 2, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.worn) + " " + std::to_string(c.failedMinigame));
        // Progress, profile and log are built anew for each round, so that one round's statistics
        // do not add to the next and the log holds exactly one entry. They must exist before the
        // retry is carried out.
        CGameProgress progress;
        progress.m_iCurrentLevel = 3;
        MpProfile profile;
        profile.m_iExperience = 250;
        CArmorManager* armour = progress.GetUpgradesManager()->GetArmorManager();
        armour->SetArmorCount(1, 2);
        if (c.worn)
            armour->SetActiveArmorType(1);
        // A global, so it is set in both directions here and put back after the loop; the last
        // round leaves it true.
        g_bFailedMinigame = c.failedMinigame;
        progress.GetTrophyManager()->OnMpKill(false);
        progress.GetTrophyManager()->OnMoneyReceived(40);
        TrackingLog log;

        auto* failed = new GS_MissionFailed();
        m_app->PushState(failed);
        failed->m_btnRetry->SetBounds(vitrel::core::rect<int>(200, 150, 400, 250));
        const EvTouchScreenPress press(300, 200, 0, true);
        failed->onEvent(&press, nullptr);
        failed->Update(); // pressed -> released
        // The state must still be there after the first update: leaving already would skip the
        // button's release.
        ASSERT_EQ(m_app->CurrentState(), failed);
        failed->Update(); // released -> normal: the state leaves
        EXPECT_EQ(m_app->CurrentState(), m_below);

        EXPECT_EQ(armour->GetArmorCount(1), c.countAfter);
        EXPECT_EQ(g_bFailedMinigame, c.flagAfter);
        // Level 3 (+ 1961), the kill, level 3 for 250 experience (+ 2015), the 40 earned.
        ASSERT_EQ(log.GetCount(), 1);
        // 3 + 1961 = 1964 and 3 + 2015 = 2018; the level played and the level reached happen to be
        // the same number.
        const int expected[] = {2612, 1964, -1, -1, 1, 2018, -1, -1, -1, -1, -1, 40, 2616};
        const int* entry = log.GetEntry(0);
        EXPECT_EQ(entry[0], expected[0]);
        // Behind the first value the entry is shifted by one against `expected`: expected[1] is
        // compared with entry[2] and expected[12] with entry[13]. entry[1] is not compared.
        for (int i = 1; i < 13; ++i)
            EXPECT_EQ(entry[i + 1], expected[i]) << "detail " << i;
    }
    g_bFailedMinigame = false;
}

} // namespace
