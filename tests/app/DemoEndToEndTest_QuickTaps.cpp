// Taps as quick as a mouse's on the demo set, through the SDL event pump: a press and its release
// that reach the game in one frame, and in two frames one after the other, act as one tap on every
// HUD control and on a menu button. No control stays held after its release.
#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

PlayerComponent* Player()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayerComponent() : nullptr;
}

FlashEventManager* Events()
{
    return FlashManager::GetInstance()->GetEvManager();
}

/// The event id of the first usable widget at (x, y), as the event manager routes a press; -1.
int WidgetIdAt(int x, int y)
{
    for (FlashEventableObject* widget : Events()->GetObjects())
    {
        const int state = widget->GetState();
        if (state != FlashEventableObject::STATE_HIDDEN && state != FlashEventableObject::STATE_DISABLED &&
            widget->IsPointIn(x, y))
            return widget->GetEventId();
    }
    return -1;
}

/// A press and a release at (x, y): in the same frame, or in two consecutive frames.
void QuickTap(DemoRun& run, int x, int y, bool sameFrame)
{
    DemoRun::Press(x, y);
    if (!sameFrame)
        run.Frame();
    DemoRun::Release(x, y);
    run.Frame();
}

/// What is still held after a release: "" when nothing.
std::string StillHeld(PlayerComponent* player)
{
    std::string held;
    if (!Events()->GetEvents().empty())
        held += " a live widget event (id " + std::to_string(Events()->GetEvents().front().m_eventId) + ")";
    if (player->fireHeld)
        held += " fire";
    if (player->ControlActive())
        held += " move stick";
    for (FlashEventableObject* widget : Events()->GetObjects())
    {
        if (widget->GetState() == FlashEventableObject::STATE_PRESSED)
            held += " widget " + std::to_string(widget->GetEventId()) + " pressed";
        if (auto* look = dynamic_cast<RotateJoystick*>(widget))
            if (!look->GetMoveEvents().empty())
                held += " look";
    }
    return held;
}

struct SControlCase
{
    const char* name;
    int x, y;
    int widgetId;
};

TEST(DemoEndToEndQuickTaps, APressAndReleaseInOneFrameOrTwoActsAsOneTapOnEveryControl)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(30);
    PlayerComponent* player = Player();
    ASSERT_NE(player, nullptr);
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    ASSERT_NE(weapons, nullptr);

    const SControlCase controls[] = {
        {"fire", kFire[0], kFire[1], Menus::HudState::ID_FIRE},
        {"move stick", kMoveStick[0], kMoveStick[1], Menus::HudState::ID_MOVE_STICK},
        {"look area", 600, 250, Menus::HudState::ID_LOOK},
        {"weapon carousel", 480, 550, Menus::HudState::ID_WEAPON_SWITCHER},
    };
    for (const SControlCase& control : controls)
    {
        for (const bool sameFrame : {true, false})
        {
            SCOPED_TRACE(std::string(control.name) + (sameFrame
                                                          ? ", press and release in one frame"
                                                          : ", press and release in consecutive frames"));
            ASSERT_EQ(WidgetIdAt(control.x, control.y), control.widgetId);
            // Any reload a carousel tap started ends first, so that the fire button shoots.
            for (int i = 0; i < 150 && player->IsChangingWeapons(); ++i)
                run.Frame();
            const int loaded = weapons->GetLoadedAmmo();
            QuickTap(run, control.x, control.y, sameFrame);
            // Long enough for the shot a tap on fire asks for to be taken.
            run.Frames(30);
            EXPECT_EQ(StillHeld(player), "");
            if (control.widgetId == Menus::HudState::ID_FIRE)
            {
                EXPECT_EQ(weapons->GetLoadedAmmo(), loaded - 1) << "one tap, one round";
            }
            // Two seconds later nothing has gone on by itself: no further round, no step.
            const int settled = weapons->GetLoadedAmmo();
            run.Frames(60);
            EXPECT_EQ(StillHeld(player), "");
            if (control.widgetId != Menus::HudState::ID_WEAPON_SWITCHER)
            {
                EXPECT_EQ(weapons->GetLoadedAmmo(), settled);
            }
        }
    }

    // A menu button: the pause button opens the pause menu and its resume button closes it, each
    // with quick taps.
    for (const bool sameFrame : {true, false})
    {
        SCOPED_TRACE(sameFrame ? "menu, press and release in one frame" : "menu, consecutive frames");
        QuickTap(run, kPause[0], kPause[1], sameFrame);
        ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
        ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 30)) << run.TopScreen();
        run.Frames(10);
        QuickTap(run, kResume[0], kResume[1], sameFrame);
        ASSERT_TRUE(run.RunUntilTop(Application::KIND_GAMEPLAY, 30));
        run.Frames(10);
        EXPECT_EQ(StillHeld(player), "");
    }

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    EXPECT_TRUE(run.GameEnded());
}

} // namespace
