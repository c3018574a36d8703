#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/ui/hud/HudServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A widget with only an event id and a state.
class PlainWidget : public FlashEventableObject
{
public:
    explicit PlainWidget(int id, int state = STATE_NORMAL)
    {
        m_eventId = id;
        m_state = state;
    }
    void Move(int, int) override {}
    bool IsPointIn(int, int) const override { return false; }
    void Update() override {}
    void SetPos(int, int) override {}
    vitrel::core::position2d<int> GetPos() const override { return {}; }
};

class TestHud : public Menus::HudState
{
public:
    PlainWidget* Add(int id, int state = FlashEventableObject::STATE_NORMAL)
    {
        auto* widget = new PlainWidget(id, state);
        m_widgets.push_back(widget);
        return widget;
    }
};

struct ShowAllCase
{
    bool sniperMode;
    int expectedSlowMotion;
    int expectedZoomIn;
    int expectedZoomOut;
};

class HudShowAllTest : public testing::TestWithParam<ShowAllCase>
{
};

// Hiding remembers the pause button and the text hint without hiding them; restoring brings back
// the zoom buttons only in sniper mode and the slow-motion button only outside it, then hides the
// text hint (state 1) on its next update.
TEST_P(HudShowAllTest, RestoresTheRememberedWidgetsBySniperMode)
{
    const ShowAllCase& c = GetParam();
    TestHud hud;
    PlainWidget* pause = hud.Add(2);
    PlainWidget* fire = hud.Add(1);
    PlainWidget* slow = hud.Add(12);
    PlainWidget* zoomIn = hud.Add(16);
    PlainWidget* zoomOut = hud.Add(17);
    PlainWidget* hint = hud.Add(14);
    PlainWidget* alreadyHidden = hud.Add(15, FlashEventableObject::STATE_HIDDEN);
    hud.EnableSniperMode(c.sniperMode);

    hud.HideAll();
    EXPECT_TRUE(hud.IsHidden());
    EXPECT_EQ(pause->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(hint->GetState(), FlashEventableObject::STATE_NORMAL);
    for (PlainWidget* w : {fire, slow, zoomIn, zoomOut})
        EXPECT_EQ(w->GetState(), FlashEventableObject::STATE_HIDDEN);

    hud.ShowAll();
    EXPECT_FALSE(hud.IsHidden());
    EXPECT_EQ(fire->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(slow->GetState(), c.expectedSlowMotion);
    EXPECT_EQ(zoomIn->GetState(), c.expectedZoomIn);
    EXPECT_EQ(zoomOut->GetState(), c.expectedZoomOut);
    EXPECT_EQ(alreadyHidden->GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_EQ(hint->GetState(), FlashEventableObject::STATE_DISABLED);
}

INSTANTIATE_TEST_SUITE_P(
    SniperMode, HudShowAllTest,
    testing::Values(ShowAllCase{false, FlashEventableObject::STATE_NORMAL, FlashEventableObject::STATE_HIDDEN,
                                FlashEventableObject::STATE_HIDDEN},
                    ShowAllCase{true, FlashEventableObject::STATE_HIDDEN, FlashEventableObject::STATE_NORMAL,
                                FlashEventableObject::STATE_NORMAL}));

// A second hide without a show remembers no widget twice, so one show restores each once.
TEST(HudStateTest, ASecondHideRemembersNoWidgetTwice)
{
    TestHud hud;
    PlainWidget* fire = hud.Add(1);
    hud.HideAll();
    hud.HideAll();
    hud.ShowAll();
    EXPECT_EQ(fire->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_FALSE(hud.IsHidden());
}

// Without a loaded movie the front end's HUD services answer an empty stack and no HUD, and the
// calls that need the HUD do nothing.
TEST(HudServicesTest, WithoutAMovieThereIsNoHudAndNothingHappens)
{
    UI_InstallHudServices();
    IHudServices* services = IHudServices::Get();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->GetMenuDepth(), 0);
    EXPECT_FALSE(services->HasHud());
    EXPECT_FALSE(services->HasCustomizeControls());
    services->HudHideAll();
    services->HudShowCrosshair(false);
    services->CustomizeControlsRefreshButtons();
    services->HudSetCrouching(true, true);
    EXPECT_FALSE(services->HudIsCrouching());
    EXPECT_FALSE(services->HudIsButtonVisible(1));
    CGameObject enemy(3);
    services->HudAddRadarTarget(&enemy);
    services->HudReleaseSprintButton();
    services->HudResetMoveJoystick();
    services->HudAddHiddenByHideAll(1);
    services->HudUpdateSniperAndJumpButtonsMP();
    services->HudPickNotify(5, 30);
    services->HudWeaponSwitcherInit(nullptr);
    services->HudWeaponSwitcherUpdateInstantly();
    services->HudWeaponSwitcherSwitchTo(9090);
    IHudServices::Set(nullptr);
}

// The radar shows each enemy once however often it is told, until it is told to drop it.
TEST(HudStateTest, TheRadarListsEachTargetOnce)
{
    TestHud hud;
    CGameObject first(3);
    CGameObject second(4);
    hud.AddRadarTarget(&first);
    hud.AddRadarTarget(&second);
    hud.AddRadarTarget(&first);
    EXPECT_EQ(hud.GetRadarTargets(), (std::vector<CGameObject*>{&first, &second}));
    hud.RemoveRadarTarget(&first);
    hud.RemoveRadarTarget(&first);
    EXPECT_EQ(hud.GetRadarTargets(), std::vector<CGameObject*>{&second});
    hud.ClearRadarTargets();
    EXPECT_TRUE(hud.GetRadarTargets().empty());
}

// A widget added to the hidden list while the HUD is hidden comes back with the rest, once; an
// unknown id adds nothing.
TEST(HudStateTest, AWidgetAddedToTheHiddenListReturnsWithShowAll)
{
    TestHud hud;
    PlainWidget* fire = hud.Add(1);
    PlainWidget* sprint = hud.Add(15, FlashEventableObject::STATE_HIDDEN);
    hud.HideAll();
    EXPECT_EQ(hud.GetHiddenByHideAll(), std::vector<int>{0});
    hud.AddHiddenByHideAll(15);
    hud.AddHiddenByHideAll(15);
    hud.AddHiddenByHideAll(99);
    EXPECT_EQ(hud.GetHiddenByHideAll(), (std::vector<int>{0, 1}));
    hud.ShowAll();
    EXPECT_EQ(fire->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(sprint->GetState(), FlashEventableObject::STATE_NORMAL);
}

// Letting go of the sprint button only releases a held button; the posture is kept without a
// stance button.
TEST(HudStateTest, TheSprintButtonIsLetGoOnlyWhenHeldAndThePostureIsKept)
{
    struct Case
    {
        int state;
        int after;
    };
    for (const Case& c : {Case{FlashEventableObject::STATE_PRESSED, FlashEventableObject::STATE_NORMAL},
                          Case{FlashEventableObject::STATE_HIDDEN, FlashEventableObject::STATE_HIDDEN},
                          Case{FlashEventableObject::STATE_DISABLED, FlashEventableObject::STATE_DISABLED}})
    {
        TestHud hud;
        PlainWidget* sprint = hud.Add(15, c.state);
        hud.ReleaseSprintButton();
        EXPECT_EQ(sprint->GetState(), c.after) << c.state;
    }
    TestHud hud;
    EXPECT_FALSE(hud.IsCrouching());
    hud.SetCrouching(true, true);
    EXPECT_TRUE(hud.IsCrouching());
    hud.SetCrouching(false, false);
    EXPECT_FALSE(hud.IsCrouching());
}

} // namespace
