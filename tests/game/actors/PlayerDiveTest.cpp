// The jump-shoot dive and the special jumps on the writer-made level, driven frame by frame from
// the slow-motion button's drag and the body animation's events.

#include "tests/support/services/CNullDamageReceiver.h"
#include "PlayerLevelFixture.h"
#include "PlayerTestServices.h"

#include "engine/collada/CTimelineController.h"
#include "game/actors/BlendController.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IDamageReceiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using playertest::vector3df;
using P = PlayerComponent;

// One frame in milliseconds. The bullet time's delta, the fixture's step and the event manager all
// use it, so the times in the tests are multiples of it: a turn of 300 ms takes six frames.
constexpr int kDt = 50;

/// A soldier's brain (only its presence matters here) and a health that is dead or alive.
class SoldierBrain : public IComponent
{
public:
    using IComponent::IComponent;
    // The type number is how a component is looked up on its object, so it has to be the one the
    // player asks for.
    int GetType() const override { return 45; }
    void Update(int) override {}
};

// Found as a component by its type 17 and asked about death through the damage interface. The flag
// is public so that a test can kill the soldier at any time.
class SoldierHealth : public IComponent, public CNullDamageReceiver
{
public:
    using IComponent::IComponent;
    int GetType() const override { return 17; }
    void Update(int) override {}
    void ReceiveDamage(CDamage&) override {}
    bool IsDead() const override { return dead; }
    bool dead = false;
};

class PlayerDiveTest : public playertest::PlayerLevelFixture
{
protected:
    // Drags are queued here and reach the player when a frame updates the events.
    GlobalEventManager events;

    void SetUp() override
    {
        PlayerLevelFixture::SetUp();
        // Held by pointer so that it can be created after the base fixture's SetUp and destroyed
        // before its TearDown.
        bulletTime = std::make_unique<playertest::RecordingBulletTime>();
        bulletTime->delta = kDt;
        SetStep(kDt);
        Place(vector3df(0, 0, 0), 0.0f);
        Frames(kDt); // lands on the floor
    }
    void TearDown() override
    {
        bulletTime.reset();
        PlayerLevelFixture::TearDown();
    }

    /// The start and end animations of the first four special jumps last a second each.
    std::vector<playertest::Clip> Clips() const override
    {
        // Columns 5 and 6 of rows 0 to 3 add eight clips. Rows 4 and 5 get none, so the tests here
        // only perform the first four jumps.
        std::vector<playertest::Clip> clips = playertest::DefaultClips();
        for (int row = 0; row < 4; ++row)
            for (int name : {5, 6})
                clips.push_back({P::SPECIAL_JUMPS_ANIMS[row][name], 1000, {}});
        return clips;
    }

    // Runs whole frames and rounds up, so 120 ms would run three. Events are delivered before the
    // player updates, so a drag raised beforehand takes effect in the first of these frames.
    void Frames(int ms)
    {
        for (int t = 0; t < ms; t += kDt)
        {
            events.UpdateEvents(kDt);
            Player()->Update(kDt);
        }
    }
    /// One frame of the player in which its body animation reports the state layer finished.
    void FrameWithStateLayerFinished()
    {
        events.UpdateEvents(kDt);
        // Only the player component is updated after this, not the whole object. The animation
        // does not run in between, so the component sees the flag just as it was set.
        Animation()->stateAnimFinished = true;
        Component()->Update(kDt);
    }
    /// Back on its feet, not aiming, at the spawn facing `yaw`.
    void Reset(float yaw)
    {
        // The state goes first and the fields are cleared after it, so nothing that leaving the
        // old state writes is carried into the next case.
        Component()->SetState(P::PLAYER_STATE_NORMAL);
        Place(vector3df(0, 0, 0), yaw);
        Component()->aimTimer = 0;
        Component()->SetAimYawOffset(0.0f);
        // Clears the duration of an earlier case's turn, which would otherwise be mistaken for one
        // of the next case.
        Component()->timedYawDuration = 0;
    }
    // The event is only queued; nothing happens until Frames delivers it.
    void Drag(int dx, int dy) { events.raiseAsync(EvSlowMotion(false, dx, dy)); }
    // The event's data is the address of the name pointer. It points to this call's parameter and
    // is valid only while OnEvent runs.
    void AnimationEvent(const char* name) { Component()->OnEvent(5, &name); }
    float BodyYaw() const { return Player()->GetRotation().Z; }
    // Brings an angle into the range from −180 up to but not including 180: 190 becomes 190 − 360
    // = −170, and 180 itself becomes −180.
    static float Wrap(float a) { return a - 360.0f * std::floor((a + 180.0f) / 360.0f); }
    /// The playback speed of a state layer, read from its first clip's timeline.
    float LayerSpeed(int layer) const
    {
        // `at` throws for a layer that does not exist instead of reading past the end.
        BlendController* controller = Animation()->controllers.at(static_cast<std::size_t>(layer));
        CustomSceneNodeAnimatorSet* set = controller->getSetAnimator(0);
        // Without an animator or a timeline the answer is −1, which matches none of the expected
        // speeds, so the test fails rather than passing by chance.
        return set && set->getTimeline() ? set->getTimeline()->getScale() : -1.0f;
    }
    CGameObject* AddSoldier(bool dead)
    {
        CGameObject* soldier = AddCharacter(vector3df(500, 500, 0), 30.0f);
        soldier->AddComponent(new SoldierBrain(soldier));
        auto* health = new SoldierHealth(soldier);
        // Set before the health is added, so the soldier never appears on the level in the wrong
        // condition.
        health->dead = dead;
        soldier->AddComponent(health);
        return soldier;
    }

    playertest::RecordingHud hud;
    std::unique_ptr<playertest::RecordingBulletTime> bulletTime;
};

TEST_F(PlayerDiveTest, TheDragSetsTheDiveDirectionFromTheView)
{
    struct Case
    {
        int dx, dy;
        float bodyYaw, viewOffset;
        float diveYaw;
        float left, right, forward, backward; // roll weights a frame later
    };
    // The dive's yaw is the body's yaw plus the view offset plus the drag's angle, where up is 0,
    // left 90 and right −90. For the fifth case 170 + 0 + 90 = 260, wrapped to −100; for the last
    // 0 + 30 − 90 = −60.
    const Case cases[] = {
        {0, -80, 0.0f, 0.0f, 0.0f, 0, 0, 1, 0},      // up the screen: along the view
        {80, 0, 0.0f, 0.0f, -90.0f, 0, 1, 0, 0},     // to the right: 90° right of the view
        {-80, 0, 0.0f, 0.0f, 90.0f, 1, 0, 0, 0},     // to the left
        {0, 80, 0.0f, 0.0f, -180.0f, 0, 0, 0, 1},    // down: backwards, wrapped to −180
        {-80, 0, 170.0f, 0.0f, -100.0f, 1, 0, 0, 0}, // wrapped
        // The view's world yaw: 30° left of the body, then 90° right of it; the body, facing
        // ahead, sees the dive 60° to its right: (sin 60°, cos 60°) / (sin 60° + cos 60°).
        {80, 0, 0.0f, 30.0f, -60.0f, 0, 0.633975f, 0.366025f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "drag " << c.dx << "," << c.dy);
        Reset(c.bodyYaw);
        Component()->SetAimYawOffset(c.viewOffset);
        Drag(c.dx, c.dy);
        // This frame delivers the drag and fixes the dive's direction; the roll weights are only
        // checked a frame later.
        Frames(kDt);
        ASSERT_EQ(Component()->state, P::PLAYER_STATE_DIVE);
        EXPECT_NEAR(Component()->diveYaw, c.diveYaw, 1e-3f);
        // Aiming now: the body takes a quarter of the view offset, and the roll weights follow the
        // dive direction seen from the body.
        Component()->SetAimYawOffset(0.0f);
        Frames(kDt);
        const float* w = Component()->rollIntensities;
        EXPECT_NEAR(w[0], c.left, 1e-5f);
        EXPECT_NEAR(w[1], c.right, 1e-5f);
        EXPECT_NEAR(w[2], c.forward, 1e-5f);
        EXPECT_NEAR(w[3], c.backward, 1e-5f);
    }
}

TEST_F(PlayerDiveTest, TheDiveHidesTheButtonsAndGivesThemBackWhenItEnds)
{
    // The two buttons start out different, so the end of the dive must restore what each one was
    // and not simply show both.
    hud.visibleWidgets[P::HUD_CROUCH] = true;
    hud.visibleWidgets[P::HUD_SPRINT] = false;
    Drag(0, -80);
    Frames(kDt);
    ASSERT_EQ(Component()->state, P::PLAYER_STATE_DIVE);
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_CROUCH]);
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_SPRINT]);
    EXPECT_TRUE(hud.Called("releaseSprint"));
    EXPECT_TRUE(Component()->IsAiming());

    // Switched on by hand in mid-dive, so that finding it off afterwards shows that the end of the
    // dive did it.
    bulletTime->active = true;
    hud.calls.clear();
    FrameWithStateLayerFinished();
    EXPECT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);
    EXPECT_TRUE(hud.Called("crosshair+"));
    EXPECT_FALSE(bulletTime->active);
    EXPECT_TRUE(hud.visibleWidgets[P::HUD_CROUCH]);
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_SPRINT]);
}

TEST_F(PlayerDiveTest, TheRollTurnsTheBodyByWhatIsLeftAfterTheNearestQuadrant)
{
    struct Case
    {
        float diveAngle; // left of the body
        int rollWeight;  // 0 left, 1 right, 2 forward, 3 backward
        float rollAngle; // the body's turn over 300 ms
    };
    // The turn is the dive angle minus its nearest quadrant: 60 − 90 = −30, −60 + 90 = 30, 150 −
    // 180 = −30. At 45 both quadrants are equally near and the side wins, hence 45 − 90 = −45.
    const Case cases[] = {
        {30.0f, 2, 30.0f},   {60.0f, 0, -30.0f}, {-60.0f, 1, 30.0f},
        {150.0f, 3, -30.0f}, {45.0f, 0, -45.0f}, // the boundary belongs to the next quadrant
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.diveAngle);
        Reset(0.0f);
        // A view turned by the angle and a drag up the screen dive that far from the body.
        Component()->SetAimYawOffset(c.diveAngle);
        Drag(0, -80);
        Frames(kDt);
        ASSERT_EQ(Component()->state, P::PLAYER_STATE_DIVE);
        // The body must not have turned yet, or the dive angle seen from it would differ from the
        // case's.
        ASSERT_FLOAT_EQ(BodyYaw(), 0.0f);
        // Keeps the dive from ending by itself before the roll has been tested.
        Animation()->stateAnimFinished = false;
        bulletTime->active = true;

        AnimationEvent("JUMP_ROLL_START");
        EXPECT_TRUE(Component()->diveRolling);
        EXPECT_FALSE(bulletTime->active);
        EXPECT_NEAR(Component()->diveRollAngle, c.rollAngle, 1e-4f);
        // The roll uses a single direction: the chosen weight jumps to 1 and the other three to 0.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(Component()->rollIntensities[i], i == c.rollWeight ? 1.0f : 0.0f) << i;

        // The body turns over 300 ms while the view keeps its world direction.
        Frames(150);
        EXPECT_NEAR(BodyYaw(), c.rollAngle / 2.0f, 1e-3f);
        Frames(150);
        EXPECT_NEAR(BodyYaw(), c.rollAngle, 1e-3f);
        // The view offset makes up for the body's turn: for a dive at 60° the body goes to −30 and
        // the offset to 90, which still adds up to 60.
        EXPECT_NEAR(Wrap(Component()->GetAimYaw()), c.diveAngle, 1e-3f);
        // More time than the turn needs, to show that it stops at its angle and does not run on.
        Frames(100);
        EXPECT_NEAR(BodyYaw(), c.rollAngle, 1e-3f);

        // Standing up turns it back in 300 ms.
        AnimationEvent("JUMP_ROLL_STAND_UP");
        Frames(300);
        EXPECT_NEAR(BodyYaw(), 0.0f, 1e-3f);
        EXPECT_NEAR(Wrap(Component()->GetAimYaw()), c.diveAngle, 1e-3f);
        // Standing up only turns the body back; the dive itself lasts until its animation is
        // finished.
        EXPECT_EQ(Component()->state, P::PLAYER_STATE_DIVE);
    }
}

TEST_F(PlayerDiveTest, ARepeatedRollEventTurnsOnceButEndsBulletTimeAgain)
{
    Component()->SetAimYawOffset(30.0f);
    Drag(0, -80);
    Frames(kDt);
    Animation()->stateAnimFinished = false;
    AnimationEvent("JUMP_ROLL_START");
    Frames(100);
    // 100 of the 300 ms have passed, so 200 are left. The repeated event must not restart the
    // turn, so this number has to stay the same.
    const int left = Component()->timedYawLeft;
    EXPECT_EQ(left, 200);
    // Switched on again so that the second event has something to end.
    bulletTime->active = true;
    AnimationEvent("JUMP_ROLL_START");
    EXPECT_EQ(Component()->timedYawLeft, left);
    EXPECT_FLOAT_EQ(Component()->diveRollAngle, 30.0f);
    EXPECT_FALSE(bulletTime->active);
    // Longer than the 200 ms left. The body ends at 30°, which it would pass if the second event
    // had added a turn of its own.
    Frames(400);
    EXPECT_NEAR(BodyYaw(), 30.0f, 1e-3f);
}

TEST_F(PlayerDiveTest, TheDiveLayerSlowsInBulletTimeUntilTheRoll)
{
    bulletTime->active = true;
    Drag(0, -80);
    Frames(kDt);
    ASSERT_EQ(Component()->state, P::PLAYER_STATE_DIVE);
    // Normal dive speed in bullet time is a half. Each event then changes the speed at once,
    // without a frame in between: 0.33 when the slow part begins and 2 for the roll, which also
    // ends bullet time.
    EXPECT_FLOAT_EQ(LayerSpeed(18), 0.5f);
    AnimationEvent("JUMP_SLOW_START");
    EXPECT_FLOAT_EQ(LayerSpeed(18), 0.33f);
    AnimationEvent("JUMP_ROLL_START");
    EXPECT_FLOAT_EQ(LayerSpeed(18), 2.0f);
    EXPECT_FALSE(bulletTime->active);
}

TEST_F(PlayerDiveTest, LandingFromASpecialJumpPlaysTheRollSound)
{
    struct Sound : playertest::RecordingSound
    {
        long long Play(const char* label, const vector3df& position, int fadeInMs, bool duck) override
        {
            played.push_back(label);
            // The sound is placed at the player, who stands at the origin after SetUp.
            EXPECT_EQ(position, vector3df(0, 0, 0));
            EXPECT_EQ(fadeInMs, 0);
            EXPECT_FALSE(duck);
            return 1;
        }
        std::vector<std::string> played;
    } sound;
    // Sent while the player is in his normal state: the sound depends on the event alone, not on a
    // jump being in progress.
    AnimationEvent("SPECIAL_JUMP_HIT_GROUND");
    EXPECT_EQ(sound.played, std::vector<std::string>{"sfx_body_roll_concrete"});
}

TEST_F(PlayerDiveTest, DiveEventsOutsideTheDiveChangeNothing)
{
    // The same roll event ends bullet time during a dive, so its staying on shows that the state
    // is checked first.
    bulletTime->active = true;
    AnimationEvent("JUMP_ROLL_START");
    AnimationEvent("JUMP_ROLL_STAND_UP");
    EXPECT_TRUE(bulletTime->active);
    EXPECT_FALSE(Component()->diveRolling);
    EXPECT_EQ(Component()->timedYawLeft, 0);
}

TEST(PlayerFreeLook, WeightsShareTheLimitsLinearly)
{
    struct Case
    {
        int row;
        float pitch, yaw;
        float left, straight, right, up, down;
    };
    // Yaw and pitch each hand out a weight of 1, so the five always add up to 2. Whatever is not
    // used by a side goes to straight. In the first case 40 of 80° give left 0.5 and 15 of 30°
    // give up 0.5, and the two remaining halves make straight 1. Looking level and ahead gives
    // straight 2.
    const Case cases[] = {
        {3, 15.0f, 40.0f, 0.5f, 1.0f, 0.0f, 0.5f, 0.0f},
        {0, -30.0f, -45.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f},
        {2, 90.0f, -100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}, // beyond the limits: clamped
        {1, -15.0f, 55.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f},
        {3, 0.0f, -60.0f, 0.0f, 1.25f, 0.75f, 0.0f, 0.0f},
    };
    // The calculation needs neither a level nor services, only an owner, which is declared first
    // so that it outlives the component.
    CGameObject owner(1);
    P component(&owner);
    P* player = &component;
    for (const Case& c : cases)
    {
        const float* a = P::SPECIAL_JUMPS_ANGLES[c.row];
        player->UpdateFreeLookIntensity(a[0], a[1], a[2], a[3], c.pitch, c.yaw);
        const float* w = player->freeLookIntensities;
        EXPECT_NEAR(w[0], c.left, 1e-6f);
        EXPECT_NEAR(w[1], c.straight, 1e-6f);
        EXPECT_NEAR(w[2], c.right, 1e-6f);
        EXPECT_NEAR(w[3], c.up, 1e-6f);
        EXPECT_NEAR(w[4], c.down, 1e-6f);
    }
}

TEST_F(PlayerDiveTest, EachTurnRowTurnsTheBodyAtItsSpeedInTheFirstPhase)
{
    struct Case
    {
        int row;
        float turn;
        int durationMs;
        float viewOffset;
        float straight, right; // free-look weights in the second phase, level pitch
    };
    const Case cases[] = {
        {0, 170.0f, 586, 0.0f, 2.0f, 0.0f}, // 170 × 1000 / 290, whole ms
        {1, 0.0f, 0, 0.0f, 2.0f, 0.0f},
        {2, -40.0f, 500, 0.0f, 2.0f, 0.0f},
        // 90° at 200 °/s, and the view 60° right: u = (−60 + 80) / 160, so right 0.75, straight
        // 1 (level pitch) + 0.25.
        {3, 90.0f, 450, -60.0f, 1.25f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        Reset(0.0f);
        // The row must be set before the state, because SetState refuses a row outside the tables.
        Component()->specialJumpIndex = c.row;
        Component()->SetState(P::PLAYER_STATE_SPECIAL_JUMP);
        ASSERT_EQ(Component()->state, P::PLAYER_STATE_SPECIAL_JUMP);
        Frames(kDt);
        ASSERT_EQ(Component()->specialJumpPhase, 1);
        EXPECT_FALSE(hud.visibleWidgets[P::HUD_SLOW_MOTION]);

        // The start animation asks for the turn at 91 % of its second.
        Frames(900);
        EXPECT_EQ(Component()->timedYawDuration, 0);
        Frames(100);
        EXPECT_EQ(Component()->timedYawDuration, c.durationMs);
        EXPECT_NEAR(Component()->GetAimYawOffset(), c.viewOffset, 1e-4f);
        // Longer than the longest turn of 586 ms, and far enough to pass the end of the start
        // animation, so both the finished turn and the second phase can be checked.
        Frames(650);
        EXPECT_NEAR(BodyYaw(), c.turn, 1e-3f);
        ASSERT_EQ(Component()->specialJumpPhase, 2);
        EXPECT_TRUE(bulletTime->active);
        EXPECT_NEAR(Component()->freeLookIntensities[1], c.straight, 1e-4f);
        EXPECT_NEAR(Component()->freeLookIntensities[2], c.right, 1e-4f);
        // Switched off so that the next case has to switch it on itself.
        bulletTime->active = false;
    }
}

TEST_F(PlayerDiveTest, TheViewReturnsInTwoHundredMsAndTheJumpEndsWithItsAnimation)
{
    Component()->specialJumpIndex = 3;
    Component()->SetState(P::PLAYER_STATE_SPECIAL_JUMP);
    // Past the one-second start animation and into the second phase, where row 3 looks 60° to the
    // right.
    Frames(1100);
    ASSERT_EQ(Component()->specialJumpPhase, 2);
    EXPECT_NEAR(Component()->GetAimYawOffset(), -60.0f, 1e-4f);

    FrameWithStateLayerFinished();
    ASSERT_EQ(Component()->specialJumpPhase, 3);
    EXPECT_FALSE(bulletTime->active);
    EXPECT_TRUE(Component()->specialJumpYawReturning);
    // 60° in 200 ms are 0.3° per millisecond. After 150 ms 45° are done and −15 is left; the next
    // 50 ms bring it to zero.
    EXPECT_NEAR(Component()->specialJumpYawReturnRate, 0.3f, 1e-6f);
    Frames(150);
    EXPECT_NEAR(Component()->GetAimYawOffset(), -15.0f, 1e-3f);
    Frames(50);
    EXPECT_NEAR(Component()->GetAimYawOffset(), 0.0f, 1e-3f);
    // One more frame makes the offset exactly zero and clears the returning flag. The jump goes
    // on, as it waits for its end animation.
    Frames(50);
    EXPECT_FLOAT_EQ(Component()->GetAimYawOffset(), 0.0f);
    EXPECT_FALSE(Component()->specialJumpYawReturning);
    EXPECT_EQ(Component()->state, P::PLAYER_STATE_SPECIAL_JUMP);

    // With the 250 ms before, this passes the end animation's one second, which returns the player
    // to normal and shows the button again.
    Frames(800);
    EXPECT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);
    EXPECT_TRUE(hud.visibleWidgets[P::HUD_SLOW_MOTION]);
}

TEST_F(PlayerDiveTest, TheFreeLookLayerSlowsOnlyWhileASoldierLives)
{
    struct Case
    {
        bool soldier, dead, slowMotion;
        float speed;
    };
    const Case cases[] = {
        {true, false, true, 0.30f},
        {true, true, true, 1.0f},
        {false, false, true, 1.0f},
        {true, false, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.soldier << c.dead << c.slowMotion);
        CGameObject* soldier = c.soldier ? AddSoldier(c.dead) : nullptr;
        // Leaves the previous case's jump, so that setting the jump state below starts a new one.
        Component()->SetState(P::PLAYER_STATE_NORMAL);
        Component()->specialJumpIndex = 3;
        Component()->specialJumpSlowMotion = c.slowMotion;
        Component()->SetState(P::PLAYER_STATE_SPECIAL_JUMP);
        Animation()->stateAnimFinished = false;
        Frames(1200);
        ASSERT_EQ(Component()->specialJumpPhase, 2);
        // Cleared again so that the second phase is not taken as finished before the layer's speed
        // is read.
        Animation()->stateAnimFinished = false;
        Frames(kDt);
        EXPECT_NEAR(LayerSpeed(21), c.speed, 1e-6f);
        if (soldier)
            soldier->SetPosition(vector3df(1500, -1900, 0)); // out of the way of later cases
        // Killed as well as moved: the third case expects full speed with no soldier of its own,
        // and one left alive from the first would slow the layer. The cast holds because
        // AddSoldier put a SoldierHealth under type 17.
        if (soldier)
            static_cast<SoldierHealth*>(soldier->GetComponent(17))->dead = true;
    }
}

TEST_F(PlayerDiveTest, ASpecialJumpRowOutsideTheTablesIsRefused)
{
    // One below and one above the valid rows 0 to 5.
    for (int row : {-1, 6})
    {
        Component()->specialJumpIndex = row;
        Component()->SetState(P::PLAYER_STATE_SPECIAL_JUMP);
        EXPECT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);
        // A frame later the state is still normal, so the refused jump was not merely put off.
        Frames(kDt);
        EXPECT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);
    }
}

TEST_F(PlayerDiveTest, ARowChangedDuringTheJumpToOneOutsideTheTablesEndsIt)
{
    Component()->specialJumpIndex = 1;
    Component()->SetState(P::PLAYER_STATE_SPECIAL_JUMP);
    Frames(kDt);
    ASSERT_EQ(Component()->state, P::PLAYER_STATE_SPECIAL_JUMP);
    // The row is read again during the jump, so the next frame must notice that 6 is outside the
    // tables and end the jump instead of using it.
    Component()->specialJumpIndex = 6;
    Frames(kDt);
    EXPECT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);
}

TEST_F(PlayerDiveTest, LookingAroundInASpecialJumpStaysWithinTheRowsYawLimits)
{
    struct Case
    {
        float look, offset;
    };
    // Row 0 allows 45° either way.
    const Case cases[] = {{80.0f, 45.0f}, {-80.0f, -45.0f}, {30.0f, 30.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.look);
        Reset(0.0f);
        Component()->specialJumpIndex = 0;
        Component()->SetState(P::PLAYER_STATE_SPECIAL_JUMP);
        Frames(kDt);
        // The target is a yaw in the world, so the body's own yaw is added to get the wanted angle
        // from the body.
        Component()->lookTargetYaw = BodyYaw() + c.look;
        Component()->lookTargetPending = 1.0f;
        // A single frame takes the view all the way to its target or to the limit: 80 stops at 45,
        // while 30 is reached in full.
        Frames(kDt);
        EXPECT_NEAR(Component()->GetAimYawOffset(), c.offset, 1e-4f);
    }
}

} // namespace
