// The quick-tap minigame over the HUD's own pump buttons, pressed and released as the touch router
// does; the test advances the game's clock as the level does each frame.

#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IEventRecv.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/HudState.h"
#include "game/actors/PlayerComponent.h"
#include "game/ui/hud/QuickTapButton.h"
#include "game/ui/hud/QuickTapMinigame.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tests/game/ui/hud/HudStateFixture.h"

#include "flashrt/character.h"

#include <gtest/gtest.h>

namespace hudtest
{
namespace
{
constexpr int kHidden = FlashEventableObject::STATE_HIDDEN;
constexpr int kNormal = FlashEventableObject::STATE_NORMAL;
constexpr int kSuccess = FlashEventableObject::STATE_RELEASE_ANIM;
// The buttons play 80 pixels from the side edges of the 1024 × 600 screen, at half its height.
constexpr int kLeftX = 80, kRightX = 944, kButtonY = 300;

class MinigameQuickTapTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_events->attach(33, &m_ends);
        Frame();
        m_game = QuickTapMinigame::Singleton;
        ASSERT_NE(m_game, nullptr);
        m_left = m_game->GetLeftButton();
        m_right = m_game->GetRightButton();
        ASSERT_NE(m_left, nullptr);
        ASSERT_NE(m_right, nullptr);
    }
    void TearDown() override
    {
        if (m_events)
            m_events->detach(33, &m_ends);
        HudFixture::TearDown();
    }

    /// Advances the game's clock by `ms` as the level's frames do, then runs a HUD frame.
    void Run(int ms)
    {
        m_game->Update(ms);
        Frame();
    }
    /// The button under `x` as the touch router drives it: pressed, then released.
    QuickTapButton* At(int x) const { return x == kLeftX ? m_left : m_right; }
    void PressOn(int x) { At(x)->SetState(FlashEventableObject::STATE_PRESSED); }
    void LiftOff(int x)
    {
        // The router releases only a button it pressed; a hidden one takes no touch.
        if (At(x)->GetState() == FlashEventableObject::STATE_PRESSED)
            At(x)->SetState(FlashEventableObject::STATE_RELEASED);
    }
    void TapTimes(int x, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (At(x)->GetState() == kHidden)
                continue;
            PressOn(x);
            LiftOff(x);
            Frame();
        }
    }
    bool Visible(const char* clip) const
    {
        flashrt::character* ch = m_flash->FindElement(clip);
        return ch != nullptr && ch->get_visible();
    }

    struct EndCounter : IEventRecv
    {
        void onEvent(const IEvent*, const EventManager*) override { ++count; }
        int count = 0;
    } m_ends;
    QuickTapMinigame* m_game = nullptr;
    QuickTapButton* m_left = nullptr;
    QuickTapButton* m_right = nullptr;
};

// The HUD made its buttons 50 pixels in from the edges; a game plays them 80 pixels in.
TEST_F(MinigameQuickTapTest, ButtonsAreMadeFiftyPixelsInAndPlayEightyPixelsIn)
{
    EXPECT_FALSE(Visible("qte_pump1"));
    EXPECT_FALSE(Visible("qte_pump2"));
    EXPECT_EQ(m_left->GetPos(), vitrel::core::position2d<int>(50, 300));
    EXPECT_EQ(m_right->GetPos(), vitrel::core::position2d<int>(974, 300));

    m_game->StartGame(true, 3000, 5);
    EXPECT_EQ(m_left->GetPos(), vitrel::core::position2d<int>(kLeftX, kButtonY));
    EXPECT_EQ(m_right->GetPos(), vitrel::core::position2d<int>(kRightX, kButtonY));
    EXPECT_EQ(m_left->GetState(), kNormal);
    EXPECT_EQ(m_right->GetState(), kNormal);
    EXPECT_TRUE(Visible("qte_pump1"));
    EXPECT_TRUE(Visible("qte_pump2"));
    EXPECT_EQ(m_left->GetGoal(), 5);
}

// Goal 5: five taps on the left, four on the right. The left button finishes early (its success
// animation, then hidden), the game runs its whole time and then fails.
TEST_F(MinigameQuickTapTest, AGameFailsWhenOneButtonMissesItsGoalAfterTheFullTime)
{
    m_game->StartGame(true, 3000, 5);
    TapTimes(kLeftX, 4);
    EXPECT_EQ(m_left->GetState(), kNormal);
    TapTimes(kLeftX, 1);
    EXPECT_EQ(m_left->GetTaps(), 5);
    EXPECT_TRUE(m_left->GetState() == kSuccess || m_left->GetState() == kHidden);
    TapTimes(kRightX, 4);
    EXPECT_EQ(m_right->GetTaps(), 4);

    Run(2999);
    EXPECT_EQ(m_game->GetTimeLeft(), 1);
    EXPECT_EQ(m_ends.count, 0);
    EXPECT_EQ(m_right->GetState(), kNormal);
    Run(1);
    EXPECT_EQ(m_ends.count, 1);
    EXPECT_FALSE(m_game->GetResult());
    EXPECT_EQ(m_left->GetState(), kHidden);
    EXPECT_EQ(m_right->GetState(), kHidden);
    EXPECT_EQ(m_game->GetTimeLeft(), 0);
    EXPECT_EQ(m_game->GetGoal(), 0);
    // The counts stay until a button is shown again.
    EXPECT_EQ(m_left->GetTaps(), 5);
    m_left->SetVisible(true);
    EXPECT_EQ(m_left->GetTaps(), 0);
}

struct ResultCase
{
    const char* what;
    bool twoButtons;
    int leftTaps;
    int rightTaps;
    bool result;
};

class QuickTapResultTest : public MinigameQuickTapTest, public testing::WithParamInterface<ResultCase>
{
};

// Every button in play must reach the goal of 3; a single-button game is won by its left button.
TEST_P(QuickTapResultTest, TheResultCountsOnlyTheButtonsInPlay)
{
    const ResultCase& c = GetParam();
    m_game->StartGame(c.twoButtons, 1000, 3);
    EXPECT_EQ(m_right->GetState(), c.twoButtons ? kNormal : kHidden);
    TapTimes(kLeftX, c.leftTaps);
    TapTimes(kRightX, c.rightTaps);
    Run(1000);
    EXPECT_EQ(m_ends.count, 1);
    EXPECT_EQ(m_game->GetResult(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Games, QuickTapResultTest,
                         testing::Values(ResultCase{"single won", false, 3, 0, true},
                                         ResultCase{"single short", false, 2, 0, false},
                                         ResultCase{"single, right tapped", false, 2, 3, false},
                                         ResultCase{"both won", true, 3, 4, true},
                                         ResultCase{"right short", true, 3, 2, false},
                                         ResultCase{"left short", true, 2, 3, false}),
                         [](const testing::TestParamInfo<ResultCase>& info)
                         {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Taps count on release: a finger still down when the time runs out does not count.
TEST_F(MinigameQuickTapTest, AFingerHeldAtTheEndDoesNotCount)
{
    m_game->StartGame(false, 1000, 2);
    TapTimes(kLeftX, 1);
    PressOn(kLeftX);
    Run(1000);
    LiftOff(kLeftX);
    EXPECT_EQ(m_left->GetTaps(), 1);
    EXPECT_FALSE(m_game->GetResult());
    EXPECT_EQ(m_ends.count, 1);
}

// A respawn parks the buttons and ends the game without a result or an end event; a game without
// time never ends by itself.
TEST_F(MinigameQuickTapTest, AResetEndsTheGameQuietlyAndAGameWithoutTimeWaitsForIt)
{
    m_game->StartGame(true, 0, 2);
    Run(100000);
    EXPECT_EQ(m_left->GetState(), kNormal);
    EXPECT_EQ(m_ends.count, 0);

    TapTimes(kLeftX, 1);
    m_game->Reset();
    Frame();
    EXPECT_EQ(m_left->GetState(), kHidden);
    EXPECT_EQ(m_right->GetState(), kHidden);
    EXPECT_FALSE(Visible("qte_pump1"));
    EXPECT_EQ(m_game->GetTimeLeft(), 0);
    EXPECT_EQ(m_game->GetGoal(), 0);
    EXPECT_FALSE(m_game->IsSingleButton());
    EXPECT_TRUE(m_game->GetResult());
    EXPECT_EQ(m_ends.count, 0);
    // Hidden buttons take no taps.
    TapTimes(kLeftX, 1);
    EXPECT_EQ(m_left->GetTaps(), 1);
}

// With the player in its minigame state the HUD's other controls are hidden, so real fingers on the
// pump buttons reach them (the move stick, registered first, would take a tap on the left one).
TEST_F(MinigameQuickTapTest, RealTapsInTheMinigameStateCountOnRelease)
{
    m_playerComponent->SetState(PlayerComponent::PLAYER_STATE_MINIGAME);
    m_game->StartGame(true, 1000, 3);
    Frame();
    for (int x : {kLeftX, kRightX})
        for (int i = 0; i < 3; ++i)
        {
            Press(x, kButtonY, 1);
            Frame();
            EXPECT_EQ(m_left->GetTaps() + m_right->GetTaps(), (x == kRightX ? 3 : 0) + i) << x;
            Lift(x, kButtonY, 1);
            Frame();
        }
    EXPECT_EQ(m_left->GetTaps(), 3);
    EXPECT_EQ(m_right->GetTaps(), 3);
    Run(1000);
    EXPECT_EQ(m_ends.count, 1);
    EXPECT_TRUE(m_game->GetResult());
}
} // namespace
} // namespace hudtest

namespace hudtest
{
namespace
{

class MinigameAreaTouchTest : public HudFixture
{
};

// In the player's minigame state the HUD hands the minigame area's touches to the controls. A new
// finger takes over the tracked touch: its press on the badge wins, although the first finger is
// still down; the first finger's slide onto the badge is no press and counts for nothing.
TEST_F(MinigameAreaTouchTest, ASecondFingerTakesOverTheTrackedTouch)
{
    CMinigameControls controls;
    m_playerComponent->EnableMinigame(true);
    Frame();
    // The badge's 100 × 100 fill moves to (512, 300).
    controls.startButton(512, 300, -1);
    Press(100, 100, 1);
    Move(550, 350, 1);
    EXPECT_FALSE(controls.completed());
    Press(550, 350, 2);
    EXPECT_EQ(Hud()->GetMinigameTouchId(), 2);
    EXPECT_TRUE(controls.completed());
    EXPECT_EQ(controls.GetStep(), 3);
    flashrt::character* success = m_flash->FindElement("qte_success");
    ASSERT_NE(success, nullptr);
    EXPECT_TRUE(success->get_visible());
    Lift(550, 350, 2);
    Lift(550, 350, 1);
    controls.updateTime(kFrameMs);
    EXPECT_FALSE(controls.started());
    EXPECT_TRUE(controls.success());
    m_playerComponent->EnableMinigame(false);
}

} // namespace
} // namespace hudtest
