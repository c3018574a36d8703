#include "game/objects/EvTouchScreenPress.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/hud/QuickTapButton.h"
#include "game/ui/hud/QuickTapMinigame.h"
#include "game/ui/menus/FlashEventManager.h"
#include "tests/game/ui/hud/HudAreaFixture.h"

#include <string>
#include <vector>

namespace
{

using hud_area_test::HudAreaFixture;

class MinigameWidgetsTest : public HudAreaFixture
{
protected:
    FlashEventManager* Router() { return FlashManager::GetInstance()->GetEvManager(); }

    /// A finger goes down or up at (x, y); the router takes it at once.
    void Touch(int x, int y, bool down)
    {
        const EvTouchScreenPress touch(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, down);
        FlashManager::GetInstance()->onEvent(&touch, m_events);
        Router()->Update();
    }
    void Tap(int x, int y)
    {
        Touch(x, y, true);
        Touch(x, y, false);
    }
};

struct SideCase
{
    int side;
    int eventId;
    const char* clip;
};

class QuickTapSideTest : public MinigameWidgetsTest, public testing::WithParamInterface<SideCase>
{
};

TEST_P(QuickTapSideTest, TakesItsClipsAndEventIdFromItsSideAndStartsHidden)
{
    const SideCase& c = GetParam();
    QuickTapButton button(c.side, 300, 200);
    EXPECT_EQ(button.GetEventId(), c.eventId);
    EXPECT_EQ(button.GetKind(), FlashEventableObject::KIND_QUICK_TAP_BUTTON);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_EQ(Position(c.clip), vitrel::core::position2d<int>(300, 200));
    EXPECT_EQ(button.GetPos(), vitrel::core::position2d<int>(300, 200));
}

INSTANTIATE_TEST_SUITE_P(Sides, QuickTapSideTest,
                         testing::Values(SideCase{0, 18, "qte_pump1"}, SideCase{1, 19, "qte_pump2"}));

struct HitCase
{
    int x;
    int y;
    bool inside;
};

class QuickTapHitTest : public MinigameWidgetsTest, public testing::WithParamInterface<HitCase>
{
};

// The 80 × 80 button at (50, 300) is hit inside an 80 × 80 square centred on (50, 300), edges
// included: x from 10 to 90, y from 260 to 340.
TEST_P(QuickTapHitTest, IsHitInsideASquareCentredOnItsPosition)
{
    QuickTapButton button(0, 50, 300);
    EXPECT_EQ(button.IsPointIn(GetParam().x, GetParam().y), GetParam().inside)
        << GetParam().x << ", " << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(Points, QuickTapHitTest,
                         testing::Values(HitCase{50, 300, true}, HitCase{10, 260, true},
                                         HitCase{90, 340, true}, HitCase{9, 300, false},
                                         HitCase{91, 300, false}, HitCase{50, 259, false},
                                         HitCase{50, 341, false}));

// Taps count on release; the goal's tap plays the success sound and the success animation, after
// which the button hides. A finger still down does not count.
TEST_F(MinigameWidgetsTest, QuickTapButtonCountsReleasesUpToItsGoal)
{
    QuickTapButton button(0, 50, 300);
    Router()->Add(&button);
    button.SetGoal(3);
    button.SetVisible(true);
    EXPECT_TRUE(Visible("qte_pump1"));
    EXPECT_FALSE(Visible("qte_success1"));

    Tap(50, 300);
    Tap(50, 300);
    EXPECT_EQ(button.GetTaps(), 2);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);
    Touch(50, 300, true);
    EXPECT_EQ(button.GetTaps(), 2);
    EXPECT_TRUE(m_sounds.played.empty());

    Touch(50, 300, false);
    EXPECT_EQ(button.GetTaps(), 3);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    EXPECT_EQ(m_sounds.played, std::vector<std::string>{"sfx_dealer_int_good_answer"});
    EXPECT_FALSE(Visible("qte_pump1"));
    EXPECT_TRUE(Visible("qte_success1"));

    // The success clip plays its four frames, then stops; the button hides.
    button.Update();
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    for (int i = 0; i < 5; ++i)
        Frame();
    button.Update();
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_FALSE(Visible("qte_success1"));

    // Shown again with no game running: it counts afresh.
    button.SetVisible(true);
    EXPECT_EQ(button.GetTaps(), 0);
    Router()->Remove(&button);
}

// The HUD made its quick-tap game over its own two buttons, which it parked. Another game over the
// same buttons takes the singleton and parks them again, even after they were shown.
TEST_F(MinigameWidgetsTest, QuickTapGameRegistersItselfAndParksBothButtons)
{
    QuickTapMinigame* hudGame = QuickTapMinigame::Singleton;
    ASSERT_NE(hudGame, nullptr);
    QuickTapButton* left = hudGame->GetLeftButton();
    QuickTapButton* right = hudGame->GetRightButton();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->GetEventId(), 18);
    EXPECT_EQ(right->GetEventId(), 19);
    EXPECT_EQ(left->GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_EQ(right->GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_EQ(hudGame->GetTimeLeft(), 0);
    EXPECT_TRUE(hudGame->GetResult());

    left->SetVisible(true);
    right->SetVisible(true);
    ASSERT_TRUE(Visible("qte_pump1"));
    ASSERT_TRUE(Visible("qte_pump2"));
    {
        QuickTapMinigame game(left, right);
        EXPECT_EQ(QuickTapMinigame::Singleton, &game);
        EXPECT_EQ(left->GetState(), FlashEventableObject::STATE_HIDDEN);
        EXPECT_EQ(right->GetState(), FlashEventableObject::STATE_HIDDEN);
        EXPECT_FALSE(Visible("qte_pump1"));
        EXPECT_FALSE(Visible("qte_pump2"));
        EXPECT_EQ(game.GetTimeLeft(), 0);
        EXPECT_TRUE(game.GetResult());
    }
    EXPECT_EQ(QuickTapMinigame::Singleton, nullptr);
    // Given back, so the HUD deletes its own game.
    QuickTapMinigame::Singleton = hudGame;
}

TEST_F(MinigameWidgetsTest, MinigameAreaCoversTheScreenAndHidesEveryMinigameClip)
{
    MinigameArea area;
    EXPECT_EQ(area.GetEventId(), 6);
    EXPECT_EQ(area.GetKind(), FlashEventableObject::KIND_MINIGAME_AREA);
    EXPECT_EQ(area.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(area.GetPos(), vitrel::core::position2d<int>(512, 300));
    for (const HitCase& c : {HitCase{0, 0, true}, HitCase{1024, 600, true}, HitCase{1025, 0, false},
                             HitCase{0, -1, false}, HitCase{512, 601, false}})
        EXPECT_EQ(area.IsPointIn(c.x, c.y), c.inside) << c.x << ", " << c.y;

    const std::vector<std::string> names = {
        "minigame_right1", "minigame_right2", "minigame_right3", "success_right",  "minigame_up1",
        "minigame_up2",    "minigame_up3",    "success_up",      "minigame_left1", "success_left",
        "minigame_crouch", "success_crouch",  "valve_idle",      "valve_success",  "qte_fill",
        "qte_success",     "btn_crane_hook"};
    // Shown first: the HUD built with the movie has hidden them already.
    for (const std::string& name : names)
    {
        ASSERT_NE(Clip(name.c_str()), nullptr) << name;
        Clip(name.c_str())->set_visible(true);
    }
    area.HideAll();
    for (const std::string& name : names)
        EXPECT_FALSE(Visible(name.c_str())) << name;
}

/// Records the minigame end events.
class EndListener : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override { ids.push_back(event->m_id); }
    std::vector<unsigned int> ids;
};

// The game puts the badge's 100 × 100 fill clip at (512, 300). A press inside it wins a button
// game; a move or a press outside does not.
TEST_F(MinigameWidgetsTest, AreaTouchesHandedToTheControlsWinTheButtonGame)
{
    EndListener ends;
    m_events->attach(CMinigameControls::kEventMinigameEnd, &ends);
    m_events->UpdateEvents(0);
    MinigameArea area;
    Router()->Add(&area);
    CMinigameControls controls;
    controls.startButton(512, 300, -1);
    m_sounds.played.clear();

    EXPECT_EQ(Position("qte_fill"), vitrel::core::position2d<int>(512, 300));
    EXPECT_TRUE(Visible("qte_fill"));
    controls.updateTouch(true, vitrel::core::position2d<int>(511, 300), true);
    controls.updateTouch(true, vitrel::core::position2d<int>(560, 350), false);
    controls.updateTouch(false, vitrel::core::position2d<int>(-1, -1), false);
    EXPECT_FALSE(controls.completed());
    controls.updateTime(16);
    EXPECT_TRUE(controls.started());

    controls.updateTouch(true, vitrel::core::position2d<int>(600, 390), true);
    EXPECT_TRUE(controls.completed());
    EXPECT_EQ(controls.GetStep(), 3);
    // The won badge shows its success clip where the badge stood, and keeps it after the end.
    EXPECT_TRUE(Visible("qte_success"));
    EXPECT_FALSE(Visible("qte_fill"));
    EXPECT_EQ(Position("qte_success"), vitrel::core::position2d<int>(512, 300));
    EXPECT_EQ(m_sounds.played, std::vector<std::string>{"sfx_dealer_int_good_answer"});

    controls.updateTime(16);
    EXPECT_FALSE(controls.started());
    EXPECT_TRUE(controls.success());
    EXPECT_TRUE(Visible("qte_success"));
    m_events->UpdateEvents(0);
    EXPECT_EQ(ends.ids, std::vector<unsigned int>{CMinigameControls::kEventMinigameEnd});

    // Not running: touches change nothing.
    controls.updateTouch(true, vitrel::core::position2d<int>(500, 300), true);
    EXPECT_FALSE(controls.started());
    m_events->detach(CMinigameControls::kEventMinigameEnd, &ends);
    m_events->UpdateEvents(0);
    Router()->Remove(&area);
}

TEST_F(MinigameWidgetsTest, WithoutTheAreaNoTouchWinsTheButtonGame)
{
    CMinigameControls controls;
    controls.startButton(512, 300, -1);
    controls.updateTouch(true, vitrel::core::position2d<int>(500, 300), true);
    EXPECT_FALSE(controls.completed());
    controls.reset();
}

} // namespace
