// The HUD state over the builder's in-game movie and a small level: its widgets, the skip square,
// the customisable slots, the custom layout, focus and the frame update.

#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/hud/HudServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/widgets/FlashJoystick.h"
#include "tests/game/ui/hud/HudStateFixture.h"

#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hudtest
{
namespace
{
using Menus::HudState;
using position = vitrel::core::position2d<int>;

class HudStateTest : public HudFixture
{
protected:
    std::vector<int> EventIds() const
    {
        std::vector<int> ids;
        for (FlashEventableObject* widget : Hud()->GetWidgets())
            ids.push_back(widget ? widget->GetEventId() : -1);
        return ids;
    }

    /// Sets the level's interface list and has the HUD reload it on its next frame.
    void Reload(const std::vector<position>& pairs)
    {
        m_level->GetInterfacePositions() = pairs;
        Shell().reLoadControl = true;
        Frame();
    }

    bool ClipVisible(const char* name) const
    {
        flashrt::character* clip = m_flash->FindElement(name);
        return clip && clip->get_visible();
    }
};

TEST_F(HudStateTest, WidgetsStandInTheirFixedOrderWithTheirIds)
{
    EXPECT_EQ(EventIds(), (std::vector<int>{0, 1, 12, 13, 14, 2, 16, 17, 10, 15, 11, 3, 18, 19, 5, 6}));
    EXPECT_EQ(Hud()->GetFireButtonIndex(), 1);
    EXPECT_EQ(Hud()->GetPauseButtonIndex(), 5);
    EXPECT_EQ(Hud()->GetButton(4), nullptr) << "event id 4 is not used by the HUD";
    ASSERT_NE(Hud()->GetButton(3), nullptr);
    EXPECT_EQ(static_cast<FlashEventableObject*>(Hud()->GetWeaponSwitcher()), Hud()->GetButton(3));
    EXPECT_NE(dynamic_cast<Menus::WeaponSwitcher*>(Hud()->GetButton(3)), nullptr);
    EXPECT_EQ(Hud()->GetButton(0), static_cast<FlashEventableObject*>(Hud()->GetMoveJoystick()));
    EXPECT_EQ(Hud()->GetButton(12), static_cast<FlashEventableObject*>(Hud()->GetSlomoButton()));
    for (int hidden : {16, 17, 18, 19})
        EXPECT_EQ(State(hidden), FlashEventableObject::STATE_HIDDEN) << hidden;
    EXPECT_EQ(Hud()->GetWidgetIds(), std::list<int>{0});
    // Focus registered every widget once, and this state handles the touches.
    FlashEventManager* events = m_flash->GetEvManager();
    EXPECT_EQ(events->GetObjects(), Hud()->GetWidgets());
    EXPECT_EQ(events->GetHandler(), Hud());
    EXPECT_EQ(events->GetMenuBehavior(), FlashEventManager::BEHAVIOR_CONTROLS);
}

// On 1024 × 600 the skip square is 64 pixels, 32 from the right and bottom edges, whatever the
// size of its 40-pixel clip at (970, 546).
TEST_F(HudStateTest, TheSkipButtonTouchesInItsCornerSquare)
{
    auto* skip = static_cast<FlashButton*>(Button(10));
    ASSERT_NE(skip, nullptr);
    const vitrel::core::rect<int>& bounds = *skip->GetBounds();
    EXPECT_EQ(bounds.UpperLeftCorner, position(960, 536));
    EXPECT_EQ(bounds.LowerRightCorner, position(1024, 600));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(skip->GetPos(x, y));
    EXPECT_EQ(position(x, y), position(970, 546)) << "the clip does not move";
}

TEST_F(HudStateTest, TheSevenCustomisableButtonsFillTheirSlots)
{
    std::vector<int> slots;
    for (FlashEventableObject* button : m_flash->GetSetList())
        slots.push_back(button ? button->GetEventId() : -1);
    EXPECT_EQ(slots, (std::vector<int>{1, 12, 13, 15, 11, 16, 17}));
}

// The first focus loaded the layout once; later focus changes do not, the reload flag does.
TEST_F(HudStateTest, CustomPositionsApplyPerPairAndOnlyAsAWholeList)
{
    EXPECT_EQ(Shell().interfaceLoads, 1);
    const position fireHome = Button(1)->GetPos();
    const position meleeHome = Button(11)->GetPos();
    EXPECT_EQ(fireHome, position(900, 500));

    // Seven pairs: fire keeps its place for a zero x, melee moves.
    const std::vector<position> seven = {{0, 300}, {0, 0}, {0, 0}, {0, 0}, {600, 200}, {0, 0}, {0, 0}};
    m_level->GetInterfacePositions() = seven;
    Hud()->LostFocus();
    Hud()->GotFocus();
    Frame();
    EXPECT_EQ(Shell().interfaceLoads, 1) << "focus again does not reload";
    EXPECT_EQ(Button(11)->GetPos(), meleeHome);

    Reload(seven);
    EXPECT_EQ(Shell().interfaceLoads, 2);
    EXPECT_FALSE(Shell().reLoadControl) << "the flag is cleared";
    EXPECT_EQ(Button(1)->GetPos(), fireHome);
    EXPECT_EQ(Button(11)->GetPos(), position(600, 200));

    // Six pairs are ignored as a whole.
    Reload({{500, 300}, {0, 0}, {0, 0}, {0, 0}, {700, 100}, {0, 0}});
    EXPECT_EQ(Button(1)->GetPos(), fireHome);
    EXPECT_EQ(Button(11)->GetPos(), position(600, 200));

    Reload({{500, 300}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(Button(1)->GetPos(), position(500, 300));
}

TEST_F(HudStateTest, EachFrameGivesTheStickItsFadeAlphaAndSettlesTheCarouselOnResume)
{
    CGameSettings settings;
    FlashJoystick* stick = Hud()->GetMoveJoystick();
    stick->SetAlpha(0.2f);
    Hud()->GetRadar().SetAlpha(0.2f);
    settings.m_bRefreshWeaponSwitcher = true;
    Frame();
    EXPECT_FLOAT_EQ(stick->GetAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(Hud()->GetRadar().GetAlpha(), 0.75f);
    EXPECT_FALSE(settings.m_bRefreshWeaponSwitcher) << "the HUD clears the resume flag";
}

TEST_F(HudStateTest, TheDebugLineShowsOnlyWithTheDebugFlag)
{
    m_flash->m_debugLine[0] = "fps 30";
    m_flash->m_debugLine[1] = "tris 900";
    flashrt::character* field = m_flash->FindEditTextChar("txt_fps_igm");
    ASSERT_NE(field, nullptr);
    const std::string before = static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
    for (bool debug : {false, true})
    {
        SCOPED_TRACE(debug ? "debug" : "no debug");
        CLevel::s_bDebugInfo = debug;
        Hud()->LostFocus();
        Hud()->GotFocus();
        Frame();
        EXPECT_EQ(field->get_visible(), debug);
        const std::string text = static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
        EXPECT_EQ(text, debug ? std::string("fps 30\ntris 900") : before);
    }
    CLevel::s_bDebugInfo = false;
}

// Focus passes the settings' gyroscope flag on; destruction switches the gyroscope off.
TEST_F(HudStateTest, FocusFollowsTheGyroscopeSettingAndDestructionTurnsItOff)
{
    Shell().gyroscopeOption = true;
    Shell().gyroscopeCalls.clear();
    Hud()->LostFocus();
    Hud()->GotFocus();
    EXPECT_EQ(Shell().gyroscopeCalls, std::vector<bool>{true});
    m_flash->SetInternalState(2);
    EXPECT_EQ(m_flash->GetHud(), nullptr);
    EXPECT_EQ(Shell().gyroscopeCalls, (std::vector<bool>{true, false}));
}

TEST_F(HudStateTest, LosingFocusUnregistersTheWidgetsAndKeepsThem)
{
    Hud()->LostFocus();
    FlashEventManager* events = m_flash->GetEvManager();
    EXPECT_TRUE(events->GetObjects().empty());
    EXPECT_EQ(events->GetHandler(), nullptr);
    EXPECT_EQ(Hud()->GetWidgets().size(), 16u);
}

// On the mission-failed screen the pause button stays as it was when the HUD regains focus.
TEST_F(HudStateTest, ThePauseButtonReturnsWithFocusExceptOnMissionFailed)
{
    for (int kind : {38, 0})
    {
        SCOPED_TRACE(kind);
        Shell().topStateKind = kind;
        Button(2)->SetState(FlashEventableObject::STATE_HIDDEN);
        Hud()->LostFocus();
        Hud()->GotFocus();
        EXPECT_EQ(State(2),
                  kind == 38 ? FlashEventableObject::STATE_HIDDEN : FlashEventableObject::STATE_NORMAL);
    }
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
    EXPECT_FALSE(services->HudIsSniperZoomed());
    CGameObject enemy(3);
    services->HudAddRadarTarget(&enemy);
    services->HudReleaseSprintButton();
    services->HudResetMoveJoystick();
    services->HudAddHiddenByHideAll(1);
    services->HudUpdateSniperAndJumpButtonsMP();
    services->HudSlomoButtonShouldInteract(true);
    services->HudPickNotify(5, 30);
    services->HudWeaponSwitcherInit(nullptr);
    services->HudWeaponSwitcherUpdateInstantly();
    services->HudWeaponSwitcherSwitchTo(9090);
    IHudServices::Set(nullptr);
}

} // namespace
} // namespace hudtest
