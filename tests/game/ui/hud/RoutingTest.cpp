// The HUD's touch routing and control modes, driven by touch events on the global event manager
// over the builder's in-game movie: the fire events, the pause rule, sniper mode and zoom, hiding
// and restoring the HUD, crouching and the slow-motion button's interact role.

#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/StanceButton.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tests/game/ui/hud/HudStateFixture.h"

#include "flashrt/character.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoundServices.h"

namespace hudtest
{
namespace
{
using Menus::HudState;
constexpr int kNormal = FlashEventableObject::STATE_NORMAL;
constexpr int kHidden = FlashEventableObject::STATE_HIDDEN;

// Centres of the builder's clips (1024 × 600).
constexpr int kFireX = 940, kFireY = 540;
constexpr int kPauseX = 992, kPauseY = 32;
constexpr int kZoomX = 750, kZoomY = 270;
constexpr int kSprintX = 730, kSprintY = 480;

/// Records the sounds played and the cinematic skips the level passes on.
class SkipRecorder : public CNullSoundServices
{
public:
    SkipRecorder() : m_previous(Get()) { Set(this); }
    ~SkipRecorder() override { Set(m_previous); }
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override { ++skips; }
    void OnStopCinematic() override {}
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        played.push_back(label);
        return 1;
    }
    int skips = 0;
    std::vector<std::string> played;

private:
    ISoundServices* m_previous;
};

class RoutingTest : public HudFixture
{
protected:
    bool ClipVisible(const char* name) const
    {
        flashrt::character* clip = m_flash->FindElement(name);
        return clip && clip->get_visible();
    }

    bool PauseAnimating() const { return static_cast<FlashButton*>(Button(2))->AnimationPlaying(); }

    /// Frames until the in-game menu opens (at most `limit`); checks that it does not open while
    /// the pause button still animates. Returns the number of pushes.
    int RunUntilMenu(int limit)
    {
        for (int i = 0; i < limit && Shell().ingameMenuPushes == 0; ++i)
        {
            const bool animating = PauseAnimating();
            Frame();
            if (animating && PauseAnimating())
            {
                EXPECT_EQ(Shell().ingameMenuPushes, 0) << "opened while the press animation played";
            }
        }
        return Shell().ingameMenuPushes;
    }
};

// The fire button raises 22 on the press and 23 on the release, delivered by the global queue
// the frame after; the slow-motion event is sized by its own class.
TEST_F(RoutingTest, FireRaisesItsPressAndReleaseEventsThroughTheQueue)
{
    Press(kFireX, kFireY);
    EXPECT_TRUE(Raised(22).empty()) << "queued, not delivered inside the touch frame";
    Frame();
    EXPECT_EQ(Raised(22).size(), 1u);
    Lift(kFireX, kFireY);
    Frame();
    EXPECT_EQ(Raised(22).size(), 1u);
    EXPECT_EQ(Raised(23).size(), 1u);
    EXPECT_EQ(EvSlowMotion(true, 0, 0).GetSize(), sizeof(EvSlowMotion));
}

// An event that is both the first press and the release takes both clauses of the fire row.
TEST_F(RoutingTest, AnEventThatIsBothPressAndReleaseRaisesBothFireEvents)
{
    SEventInfo tap;
    tap.m_pWidget = Button(1);
    tap.m_touchId = 1;
    tap.m_bFirstPress = true;
    tap.m_phase = 2;
    tap.m_startX = tap.m_x = kFireX;
    tap.m_startY = tap.m_y = kFireY;
    tap.m_eventId = 1;
    Hud()->HandleEvent(tap);
    Frame();
    EXPECT_EQ(Raised(22).size(), 1u);
    EXPECT_EQ(Raised(23).size(), 1u);
}

TEST_F(RoutingTest, ThePauseMenuOpensOnceThePressAnimationHasEnded)
{
    Tap(kPauseX, kPauseY);
    EXPECT_TRUE(Hud()->IsPauseRequested());
    EXPECT_TRUE(PauseAnimating());
    EXPECT_EQ(Shell().ingameMenuPushes, 0);
    EXPECT_GE(RunUntilMenu(10), 1);
    EXPECT_FALSE(PauseAnimating());
}

TEST_F(RoutingTest, APauseRequestIsDroppedWhenTheHudLosesFocus)
{
    Tap(kPauseX, kPauseY);
    ASSERT_TRUE(Hud()->IsPauseRequested());
    Hud()->LostFocus();
    EXPECT_FALSE(Hud()->IsPauseRequested());
    Hud()->GotFocus();
    Frames(10);
    EXPECT_EQ(Shell().ingameMenuPushes, 0);
}

// A dead player cannot pause a single-player game; in a match he can.
TEST_F(RoutingTest, ADeadPlayerPausesOnlyInAMatch)
{
    m_health->SetHealth(0.0f);
    for (bool match : {false, true})
    {
        SCOPED_TRACE(match ? "match" : "single player");
        std::unique_ptr<MpManager> mp;
        if (match)
        {
            mp = std::make_unique<MpManager>();
            mp->SetComms(new Comms());
            ASSERT_TRUE(mp->IsMultiplayerGame());
        }
        Hud()->LostFocus();
        Hud()->GotFocus();
        Tap(kPauseX, kPauseY);
        EXPECT_EQ(Hud()->IsPauseRequested(), match);
        Frames(6);
    }
}

// A finger pressed on the pause button and lifted elsewhere does not pause; the device keys pause
// wherever no finger is, unless the pause button is hidden or disabled.
TEST_F(RoutingTest, TheBackAndMenuKeysPauseButALiftOutsideTheButtonDoesNot)
{
    Press(kPauseX, kPauseY);
    Move(500, 300);
    Lift(500, 300);
    EXPECT_FALSE(Hud()->IsPauseRequested());

    struct SCase
    {
        int key;
        int pauseState;
        bool pauses;
    };
    const SCase cases[] = {{442, kNormal, true},
                           {443, kNormal, true},
                           {442, kHidden, false},
                           {443, FlashEventableObject::STATE_DISABLED, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.key);
        Hud()->LostFocus();
        Hud()->GotFocus();
        Button(2)->SetState(c.pauseState);
        Key(c.key);
        EXPECT_EQ(Hud()->IsPauseRequested(), c.pauses);
    }
}

TEST_F(RoutingTest, ZoomingInWaitsForTheSprintButtonAndZoomingOutRestoresIt)
{
    Hud()->EnableSniperMode(true);
    ASSERT_EQ(State(16), kNormal);
    ASSERT_EQ(State(17), kHidden);

    // Sprinting: the sprint button is pressed, so the zoom-in press is ignored.
    Press(kSprintX, kSprintY, 1);
    EXPECT_TRUE(m_playerComponent->IsSprinting());
    EXPECT_TRUE(ClipVisible("sprint_border"));
    ASSERT_EQ(State(15), FlashEventableObject::STATE_PRESSED);
    Press(kZoomX, kZoomY, 2);
    EXPECT_FALSE(m_level->IsSniperZoomed());
    Lift(kZoomX, kZoomY, 2);
    Lift(kSprintX, kSprintY, 1);
    EXPECT_FALSE(m_playerComponent->IsSprinting());
    EXPECT_FALSE(ClipVisible("sprint_border"));
    EXPECT_EQ(State(15), kNormal);

    Press(kZoomX, kZoomY, 3);
    EXPECT_TRUE(m_level->IsSniperZoomed());
    EXPECT_TRUE(ClipVisible("scope"));
    EXPECT_EQ(State(16), kHidden);
    EXPECT_EQ(State(17), kNormal);
    EXPECT_EQ(State(15), kHidden);
    EXPECT_FALSE(m_player->IsVisible());
    Lift(kZoomX, kZoomY, 3);

    // The zoom-out button stands where the zoom-in one was.
    Tap(kZoomX, kZoomY, 4);
    EXPECT_FALSE(m_level->IsSniperZoomed());
    EXPECT_FALSE(ClipVisible("scope"));
    EXPECT_EQ(State(16), kNormal) << "still in sniper mode";
    EXPECT_EQ(State(17), kHidden);
    EXPECT_EQ(State(15), kNormal);
    EXPECT_TRUE(m_player->IsVisible());
}

// One level and checkpoint keep the sprint button hidden after a zoom.
TEST_F(RoutingTest, ZoomingOutKeepsSprintHiddenOnlyAtTheBlockedCheckpoint)
{
    struct SCase
    {
        const char* level;
        int spawnPoint;
        int sprint;
    };
    const SCase cases[] = {{"di_mission.lvc", 7009, kHidden},
                           {"di_mission.lvc", 7008, kNormal},
                           {"us_level_004.lvc", 7009, kNormal}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.spawnPoint));
        m_level->SetFileName(c.level);
        m_level->SetPlayerStartSpawnPointId(c.spawnPoint);
        Hud()->SniperZoomIn();
        EXPECT_EQ(State(15), kHidden);
        Hud()->SniperZoomOut();
        EXPECT_EQ(State(15), c.sprint);
    }
}

// In sniper mode the zoom buttons come back and the slow-motion button stays hidden; outside it
// the reverse. The pause button and the text-hint panel are remembered, not hidden.
TEST_F(RoutingTest, HidingAndRestoringTheHudFollowsSniperMode)
{
    for (bool sniper : {true, false})
    {
        SCOPED_TRACE(sniper ? "sniper mode" : "normal");
        Hud()->EnableSniperMode(sniper);
        Button(17)->SetState(kNormal);
        Hud()->HideAll();
        EXPECT_TRUE(Hud()->IsHidden());
        EXPECT_EQ(State(2), kNormal);
        for (int id : {0, 1, 12, 13, 16, 17, 10, 15, 11, 3, 5, 6})
            EXPECT_EQ(State(id), kHidden) << id;
        const std::vector<int> remembered = Hud()->GetHiddenByHideAll();
        EXPECT_EQ(std::count(remembered.begin(), remembered.end(), Hud()->GetPauseButtonIndex()), 1);

        Hud()->ShowAll();
        EXPECT_FALSE(Hud()->IsHidden());
        EXPECT_EQ(State(16), sniper ? kNormal : kHidden);
        EXPECT_EQ(State(17), sniper ? kNormal : kHidden);
        EXPECT_EQ(State(12), sniper ? kHidden : kNormal);
        for (int id : {0, 1, 13, 10, 15, 11, 3, 5, 2})
            EXPECT_EQ(State(id), kNormal) << id;
        EXPECT_EQ(State(14), FlashEventableObject::STATE_DISABLED) << "the text hint hides";
        EXPECT_TRUE(Hud()->GetHiddenByHideAll().empty());
        EXPECT_EQ(State(18), kHidden) << "hidden before, not remembered";
    }
}

// A press starts bullet time; a drag reaching 25 pixels from the press point is a dive, which ends
// the touch: the finger's later moves and release reach nothing.
TEST_F(RoutingTest, ASlowMotionDragOfTwentyFivePixelsDivesAndEndsTheTouch)
{
    FlashEventableObject* slomo = Button(12);
    ASSERT_NE(slomo, nullptr);
    ASSERT_NE(slomo->GetBounds(), nullptr);
    const vitrel::core::rect<int> bounds = *slomo->GetBounds();
    const int x = (bounds.UpperLeftCorner.X + bounds.LowerRightCorner.X) / 2;
    const int y = (bounds.UpperLeftCorner.Y + bounds.LowerRightCorner.Y) / 2;

    Press(x, y);
    Move(x + 15, y + 19); // 15² + 19² = 586 < 625
    Frame();
    ASSERT_EQ(Raised(26).size(), 1u);
    EXPECT_TRUE(Raised(26)[0].tapped);
    EXPECT_EQ(Raised(26)[0].size, sizeof(EvSlowMotion));

    Move(x + 15, y + 20); // exactly 625
    // Released: the button goes on into its release animation by itself.
    EXPECT_NE(slomo->GetState(), FlashEventableObject::STATE_PRESSED);
    Move(x + 40, y + 40);
    Lift(x + 40, y + 40);
    Frame();
    const std::vector<SRaised> events = Raised(26);
    ASSERT_EQ(events.size(), 2u) << "one dive, nothing after it";
    EXPECT_FALSE(events[1].tapped);
    EXPECT_EQ(events[1].dx, 15);
    EXPECT_EQ(events[1].dy, 20);

    // In the interact role a release interacts instead, and nothing is raised.
    Hud()->SlomoButtonShouldInteract(true);
    EXPECT_TRUE(Hud()->IsSlomoInteract());
    Tap(x, y, 2);
    Frame();
    EXPECT_EQ(Raised(26).size(), 2u);
}

// The stick's base jumps under the finger, the stick follows it, and a release brings the stick
// back onto the base.
TEST_F(RoutingTest, TheMoveStickFollowsTheFingerAndReturnsOnRelease)
{
    auto position = [this](const char* clip)
    {
        int x = -1;
        int y = -1;
        m_flash->GetPosition(clip, x, y);
        return vitrel::core::position2d<int>(x, y);
    };
    Press(200, 450);
    EXPECT_EQ(position("btn_joystick_bg"), vitrel::core::position2d<int>(200, 450));
    Move(230, 450);
    EXPECT_EQ(position("btn_joystick_stick"), vitrel::core::position2d<int>(230, 450));
    Lift(230, 450);
    EXPECT_EQ(position("btn_joystick_stick"), vitrel::core::position2d<int>(200, 450));
}

TEST_F(RoutingTest, CrouchingChangesOnlyOnAChangeAndTheStanceButtonToggles)
{
    auto* stance = static_cast<StanceButton*>(Button(13));
    ASSERT_NE(stance, nullptr);
    EXPECT_FALSE(Hud()->IsCrouching());
    Hud()->SetCrouching(true, false);
    EXPECT_TRUE(Hud()->IsCrouching());
    EXPECT_TRUE(stance->IsCrouching());
    // An unchanged value does not reach the button.
    stance->SetCrouching(false, false);
    Hud()->SetCrouching(true, true);
    EXPECT_FALSE(stance->IsCrouching());
    Hud()->ToggleCrouching();
    EXPECT_FALSE(Hud()->IsCrouching());
}

// The skip button skips the cinematic and confirms with its sound when the finger lifts inside
// its touch square, beside its smaller clip too; a lift elsewhere or a hidden button skips nothing.
TEST_F(RoutingTest, TheSkipButtonSkipsWithItsSoundOnALiftInsideItsSquare)
{
    const struct
    {
        const char* what;
        bool visible;
        int liftX, liftY;
        bool skips;
    } cases[] = {
        {"lift inside the square, beside the clip", true, 1015, 590, true},
        {"lift inside the clip", true, 990, 566, true},
        {"lift outside the square", true, 900, 300, false},
        {"hidden button", false, 1015, 590, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_flash->SetButtonVisible(10, c.visible);
        Frames(10);
        SkipRecorder sounds;
        Press(1015, 590);
        Lift(c.liftX, c.liftY);
        Frames(10);
        EXPECT_EQ(sounds.skips, c.skips ? 1 : 0);
        EXPECT_EQ(sounds.played,
                  c.skips ? std::vector<std::string>{"sfx_menu_confirm"} : std::vector<std::string>{});
    }
}

} // namespace
} // namespace hudtest
