/*
 * Checks how a player control turns input events into movement, look targets, fire and touch
 * flags, and timed turns. Most tests hand an event straight to onEvent, sometimes run
 * UpdateFromInput as the frame step, and then read the control's public fields; the last test
 * sends events through a GlobalEventManager instead. The fixture replaces the clock and the
 * control services with fakes, which are process-wide settings, so SetUp installs them and
 * TearDown removes them. Smoothing history lives inside the control, so table tests whose cases
 * must not affect each other build a fresh player for each case.
 */
#include "tests/support/services/CNullPlayerControlServices.h"
#include "tests/support/services/CNullBulletTimeServices.h"
#include "engine/os/Timer.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentPlayerControl.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvAcceleration.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/EvStickReleased.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IPlayerControlServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// A global because the timer takes a plain function, which cannot carry state of its own. Tests
// move time by writing here, so time stands still between writes.
std::uint32_t g_wallMs = 0;
std::uint32_t TestClock()
{
    return g_wallMs;
}

// Answers the control's questions from plain fields that a test can flip between events, and
// records the calls that come back. Services without an override here keep the behaviour of the
// null base class.
struct FakeControlServices : CNullPlayerControlServices
{
    bool locked = false;
    bool invert = false;
    int orientation = 0;
    bool stickIgnored = false;
    bool crane = false;
    int manualLookCalls = 0;
    // Keeps the stick values exactly as received and in call order, so a test can tell raw input
    // from scaled input.
    std::vector<std::pair<float, float>> craneMoves;

    bool IsAimTargetLocked() override { return locked; }
    bool IsInvertLook() override { return invert; }
    int GetOrientationSetting() override { return orientation; }
    void SetManualLook() override { ++manualLookCalls; }
    bool IsMoveStickIgnored() override { return stickIgnored; }
    bool IsCraneMinigameRunning() override { return crane; }
    void MoveCrane(float x, float y) override { craneMoves.emplace_back(x, y); }
};

// Supplies the frame time for timed turns. Only delta varies; the other answers are fixed so that
// bullet time reads as inactive.
struct FakeBulletTime : CNullBulletTimeServices
{
    int delta = 0;
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return delta; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
};

// A player whose control runs without a level (working defaults: sensitivity 0.7 × 0.6, look
// scale 1, move scale 25, pitch limit 60), on a test clock at `now`.
class PlayerControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vitrel::os::g_appStart = 0;
        // Reset for each test because some tests leave the clock at a later value, such as 1600 or
        // 5000.
        g_wallMs = 1000;
        vitrel::os::Timer::setWallClock(&TestClock);
        IPlayerControlServices::Set(&services);
        ResetPlayer();
    }
    // A fresh player and control (empty smoothers, no turns).
    void ResetPlayer()
    {
        // The old player is destroyed before the new one is built; assigning make_unique directly
        // would have both alive for a moment. The raw control pointer is cleared first so it never
        // refers to a component of the destroyed player.
        control = nullptr;
        player.reset();
        player = std::make_unique<CGameObject>(1);
        control = new PlayerComponent(player.get());
        player->AddComponent(control);
    }
    void TearDown() override
    {
        // The player still exists here and is destroyed with the fixture afterwards. Bullet time
        // is cleared too, because a test that installs it uses a local object whose lifetime ended
        // with the test body.
        IPlayerControlServices::Set(nullptr);
        IBulletTimeServices::Set(nullptr);
        vitrel::os::Timer::setWallClock(nullptr);
    }

    void Look(float x, float y)
    {
        const EvStickMove e(EvStickMove::ID_LOOK, x, y);
        control->onEvent(&e, nullptr);
    }
    void Move(float x, float y)
    {
        const EvStickMove e(EvStickMove::ID_MOVE, x, y);
        control->onEvent(&e, nullptr);
    }
    void Send(std::uint32_t id)
    {
        const EvGeneric e(id);
        control->onEvent(&e, nullptr);
    }
    // Only the yaw and pitch arguments carry a value; the other sensor readings stay at zero.
    void Gyro(float yaw, float pitch)
    {
        const EvAcceleration e(EvAcceleration::ID_LOOK, 0, 0, 0, yaw, pitch, 0);
        control->onEvent(&e, nullptr);
    }

    // Declared before the player, so it is destroyed after it: members go in reverse order of
    // declaration.
    FakeControlServices services;
    std::unique_ptr<CGameObject> player;
    PlayerComponent* control = nullptr;
};

// Without a record the response is linear: (0.4, 0.3) gives 0.4 × 25 = 10 and −0.3 × 25 = −7.5.
// The cases also separate three levels of activity. A touched stick is active even when centred, a
// small push of 0.05 still does not count as movement, and 0.4, 0.3 moves without running.
TEST_F(PlayerControlTest, MoveStickResponseWithoutTheControlRecord)
{
    struct Case
    {
        float x, y;
        float moveX, moveY;
        bool active, movement, run;
    };
    // Scale 25 on both axes, y negated; a centred touched stick reads (0, 0.1).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.1f, true, false, false},   {1.0f, 0.0f, 25.0f, 0.0f, true, true, true},
        {0.0f, -1.0f, 0.0f, 25.0f, true, true, true},   {0.4f, 0.3f, 10.0f, -7.5f, true, true, false},
        {0.05f, 0.0f, 1.25f, 0.0f, true, false, false},
    };
    for (const Case& c : cases)
    {
        Move(c.x, c.y);
        EXPECT_FLOAT_EQ(control->moveX, c.moveX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(control->moveY, c.moveY) << c.x << "," << c.y;
        EXPECT_EQ(control->ControlActive(), c.active) << c.x << "," << c.y;
        EXPECT_EQ(control->ControlMovementActive(), c.movement) << c.x << "," << c.y;
        EXPECT_EQ(control->ControlRunActive(), c.run) << c.x << "," << c.y;
    }
    // Releasing differs from centring: a centred stick leaves (0, 0.1) and stays active, while a
    // release gives an exact zero vector and ends the activity.
    const EvStickReleased released;
    control->onEvent(&released, nullptr);
    EXPECT_EQ(control->moveX, 0.0f);
    EXPECT_EQ(control->moveY, 0.0f);
    EXPECT_FALSE(control->ControlActive());
}

// With a banded record each axis picks one of three factors by the size of its reading, and the
// factor replaces the linear scale. For x = −0.5 the size lies between 0.2 and 0.6, so the factor
// 5 is taken and the sign put back, giving −5. The y axis has its own limits and is negated, so
// −0.9 gives +22.
TEST_F(PlayerControlTest, MoveStickSteppedCurveFromTheControlRecord)
{
    CComponentPlayerControl record;
    record.m_lookFactor = 60;
    record.m_bandedLook = true;
    record.m_horizontalThresholds[0] = 0.2f;
    record.m_horizontalThresholds[1] = 0.6f;
    record.m_horizontalFactors[0] = 0.0f;
    record.m_horizontalFactors[1] = 5.0f;
    record.m_horizontalFactors[2] = 20.0f;
    record.m_verticalThresholds[0] = 0.3f;
    record.m_verticalThresholds[1] = 0.7f;
    record.m_verticalFactors[0] = 0.0f;
    record.m_verticalFactors[1] = 8.0f;
    record.m_verticalFactors[2] = 22.0f;
    control->controlTemplate = &record;
    struct Case
    {
        float x, y;
        float moveX, moveY;
    };
    const Case cases[] = {
        {0.1f, 0.1f, 0.0f, 0.1f},    // both in the first step: the centred reading
        {-0.5f, 0.2f, -5.0f, 0.0f},  // x in the second step keeps its sign
        {0.6f, -0.9f, 20.0f, 22.0f}, // at limit2 the third step; up on screen is forward
        {0.0f, 0.5f, 0.0f, -8.0f},   // down on screen is backward
    };
    for (const Case& c : cases)
    {
        Move(c.x, c.y);
        EXPECT_FLOAT_EQ(control->moveX, c.moveX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(control->moveY, c.moveY) << c.x << "," << c.y;
    }
    // The record is a local, while the control lives on until the fixture is destroyed, so the
    // pointer must not outlast this body.
    control->controlTemplate = nullptr;
}

TEST_F(PlayerControlTest, MoveStickGoesToTheCraneOrNowhere)
{
    // Sets a known non-zero vector first, so the later checks can tell "left alone" from
    // "cleared".
    Move(0.4f, 0.0f);
    services.stickIgnored = true;
    Move(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(control->moveX, 10.0f) << "an ignored stick leaves the move vector";
    services.stickIgnored = false;
    services.crane = true;
    Move(-0.5f, 0.25f);
    EXPECT_FLOAT_EQ(control->moveX, 10.0f) << "the crane takes the stick";
    const EvStickReleased released;
    control->onEvent(&released, nullptr);
    // An assertion that stops the test, because the lines below index the vector. The crane
    // receives the stick unscaled and with y not negated, and the release reaches it as (0, 0)
    // while also clearing the player's own move vector.
    ASSERT_EQ(services.craneMoves.size(), 2u);
    EXPECT_EQ(services.craneMoves[0], std::make_pair(-0.5f, 0.25f));
    EXPECT_EQ(services.craneMoves[1], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(control->moveX, 0.0f);
    EXPECT_EQ(control->moveY, 0.0f);
}

// The target starts from the body yaw and aim pitch, or from the previous target while that one is
// still pending. The pitch step is measured from the aim pitch, not from the last target: after
// two drags it is 4 − 10 = −6.
TEST_F(PlayerControlTest, LookDragSetsTargetsAndAccumulatesWhilePending)
{
    player->SetRotation(vector3df(0, 0, 30));
    control->aimPitch = 10;
    // (10, 5) → yaw 7, pitch 3: targets 30 − 7 and 10 − 3.
    Look(10, 5);
    EXPECT_FLOAT_EQ(control->lookYawChange, 7.0f);
    EXPECT_FLOAT_EQ(control->lookPitchChange, 3.0f);
    EXPECT_FLOAT_EQ(control->lookTargetYaw, 23.0f);
    EXPECT_FLOAT_EQ(control->lookTargetPitch, 7.0f);
    EXPECT_FLOAT_EQ(control->lookPitchStep, -3.0f);
    EXPECT_EQ(control->lookTargetPending, 1.0f);
    // The same drag again in the frame: the smoothed change is still 7 and 3, added to the target.
    Look(10, 5);
    EXPECT_FLOAT_EQ(control->lookTargetYaw, 16.0f);
    EXPECT_FLOAT_EQ(control->lookTargetPitch, 4.0f);
    EXPECT_FLOAT_EQ(control->lookPitchStep, -6.0f);
    // Once the player component used the target, the next drag starts from the body again.
    control->lookTargetPending = 0.0f;
    Look(10, 5);
    EXPECT_FLOAT_EQ(control->lookTargetYaw, 23.0f);
}

// A frame without a drag adds a zero sample, so the change fades out instead of stopping at once.
// The third step works out as 8.75 / 1.75 = 5. At 1600 the window begins at 1200, so the new drag
// stands alone and gives its full 7.
TEST_F(PlayerControlTest, LookSmoothingAveragesQuietFramesWithinTheWindow)
{
    struct Step
    {
        int time;
        bool drag; // a drag of (10, 0), else a frame's update
        float yawChange;
    };
    // Weights 1, 0.5, 0.25, ... newest first; samples older than 400 ms drop out.
    const Step steps[] = {
        {1000, true, 7.0f},
        {1000, false, 3.5f / 1.5f},           // (0 + 7 × 0.5) / 1.5
        {1100, true, (7.0f + 1.75f) / 1.75f}, // (7 + 0 × 0.5 + 7 × 0.25) / 1.75
        {1600, true, 7.0f},                   // everything before 1200 dropped
    };
    for (const Step& s : steps)
    {
        g_wallMs = static_cast<std::uint32_t>(s.time);
        if (s.drag)
            Look(10, 0);
        else
            control->UpdateFromInput(16);
        EXPECT_NEAR(control->lookYawChange, s.yawChange, 1e-5f) << s.time;
    }
}

// Aim lock scales the yaw by a further 0.35, so 7 becomes 2.45. Clamping applies to the target and
// not to the change: from 55 a change of −12 would reach 67, the target stops at 60 and the step
// is 5. The last two rows show that a small drag resets the idle counters without counting as a
// manual look, and a tiny one does neither.
TEST_F(PlayerControlTest, LookDragScalingFlagsAndLimits)
{
    struct Case
    {
        const char* what;
        float x, y;
        bool locked, invert;
        float aimPitch;
        float yawChange, pitchChange, targetPitch;
        bool manualLook, idleReset;
    };
    const Case cases[] = {
        {"plain", 10, 5, false, false, 0, 7.0f, 3.0f, -3.0f, true, true},
        {"aim lock", 10, 0, true, false, 0, 2.45f, 0.0f, 0.0f, true, true},
        {"inverted", 0, 5, false, true, 0, 0.0f, -3.0f, 3.0f, true, true},
        {"pitch up to the limit", 0, -20, false, false, 55, 0.0f, -12.0f, 60.0f, true, true},
        {"pitch down to the limit", 0, 20, false, false, -55, 0.0f, 12.0f, -60.0f, true, true},
        {"small", 2, 0, false, false, 0, 1.4f, 0.0f, 0.0f, false, true},
        {"tiny", 0.1f, 0, false, false, 0, 0.07f, 0.0f, 0.0f, false, false},
    };
    for (const Case& c : cases)
    {
        // The clock does not move between cases, so without a fresh control the earlier drags
        // would still be inside the smoothing window and be averaged in.
        ResetPlayer();
        services.locked = c.locked;
        services.invert = c.invert;
        services.manualLookCalls = 0;
        control->aimPitch = c.aimPitch;
        // Any non-zero value would do; 9 shows whether the drag reset the counters or left them
        // alone.
        control->lookIdleTime = control->idleTime = control->idleFrames = 9;
        Look(c.x, c.y);
        EXPECT_NEAR(control->lookYawChange, c.yawChange, 1e-5f) << c.what;
        EXPECT_NEAR(control->lookPitchChange, c.pitchChange, 1e-5f) << c.what;
        EXPECT_NEAR(control->lookTargetPitch, c.targetPitch, 1e-5f) << c.what;
        EXPECT_NEAR(control->lookPitchStep, c.targetPitch - c.aimPitch, 1e-5f) << c.what;
        EXPECT_EQ(services.manualLookCalls, c.manualLook ? 1 : 0) << c.what;
        EXPECT_EQ(control->lookIdleTime, c.idleReset ? 0 : 9) << c.what;
        EXPECT_EQ(control->idleFrames, c.idleReset ? 0 : 9) << c.what;
    }
}

// Pitch is held to 45 here, tighter than the 60 for drags: b = −20 gives a change of −24, so 30 +
// 24 = 54 becomes 45. With orientation 1 the change of 6 turns to −6, and the target is 36 instead
// of 24.
TEST_F(PlayerControlTest, GyroscopeLook)
{
    struct Case
    {
        const char* what;
        float a, b;
        bool switchedFirst;
        int orientation;
        float targetYaw, targetPitch;
    };
    // Body yaw 0, aim pitch 30: yaw = a × −2 × 0.7, pitch = 2b × 0.6, target = current − change.
    const Case cases[] = {
        {"turn", 5, 0, false, 0, 7.0f, 30.0f},
        {"across 360", 355, 0, false, 0, 7.0f, 30.0f},
        {"across −360", -355, 0, false, 0, -7.0f, 30.0f},
        {"pitch clamped to 45", 0, -20, false, 0, 0.0f, 45.0f},
        {"other orientation flips pitch", 0, 5, false, 1, 0.0f, 36.0f},
        {"first sample after the switch only anchors", 40, 20, true, 0, 0.0f, 30.0f},
    };
    for (const Case& c : cases)
    {
        ResetPlayer();
        control->aimPitch = 30;
        services.orientation = c.orientation;
        control->idleFrames = 4;
        if (c.switchedFirst)
        {
            // This event, with id 0, makes the next look sample a reference only. The targets then
            // stay at the current yaw and pitch, however large that sample is, and the flag is
            // used up by it.
            const EvAcceleration switched(0, 0, 0, 0, 0, 0);
            control->onEvent(&switched, nullptr);
        }
        Gyro(c.a, c.b);
        EXPECT_NEAR(control->lookTargetYaw, c.targetYaw, 1e-4f) << c.what;
        EXPECT_NEAR(control->lookTargetPitch, c.targetPitch, 1e-4f) << c.what;
        EXPECT_EQ(control->idleFrames, 0) << c.what;
        EXPECT_FALSE(control->gyroFirstSample) << c.what;
    }
}

// Reports are kept as separate flags rather than one state, so a press and a release arriving
// between two updates are both still visible.
TEST_F(PlayerControlTest, FireSlowMotionAndTouchReports)
{
    control->lookIdleTime = 500;
    // Release and press again within one frame.
    Send(22);
    Send(23);
    Send(22);
    EXPECT_TRUE(control->fireHeld);
    EXPECT_TRUE(control->firePressedNow);
    EXPECT_TRUE(control->fireReleasedNow);
    EXPECT_TRUE(control->fireRequested);
    EXPECT_EQ(control->lookIdleTime, 0);

    const EvSlowMotion tap(true, 0, 0);
    control->onEvent(&tap, nullptr);
    EXPECT_TRUE(control->slowMotionTapped);
    EXPECT_FALSE(control->diveSwiped);
    // A vertical swipe alone is enough for a dive: x is 0 and only y is set.
    const EvSlowMotion jump(false, 0, -50);
    control->onEvent(&jump, nullptr);
    EXPECT_TRUE(control->diveSwiped);
    EXPECT_EQ(control->diveSwipeX, 0);
    EXPECT_EQ(control->diveSwipeY, -50);

    const EvTouchScreenPress down(100, 200, 7, true);
    control->onEvent(&down, nullptr);
    EXPECT_TRUE(control->tapPressed);
    EXPECT_EQ(control->pressX, 100);
    EXPECT_EQ(control->pressY, 200);
    // The release time is the application's running time (the sum of its frame times), not the
    // wall clock's.
    g_wallMs = 5000;
    // The shell services are shared by the process, so the current set is copied, one entry is
    // replaced, and the original is put back as soon as the release event has been handled. The
    // times 5000 and 4321 differ so the check shows which clock was read.
    const SLevelShellServices savedShell = LEVEL_GetShellServices();
    SLevelShellServices shell = savedShell;
    shell.getTotalTime = []() { return 4321; };
    LEVEL_InstallShellServices(shell);
    const EvTouchScreenPress up(110, 210, 7, false);
    control->onEvent(&up, nullptr);
    LEVEL_InstallShellServices(savedShell);
    EXPECT_FALSE(control->tapPressed);
    EXPECT_TRUE(control->tapReleased);
    EXPECT_EQ(control->releaseX, 110);
    EXPECT_EQ(control->releaseY, 210);
    EXPECT_EQ(control->releaseTime, 4321);
    // The release report lasts until the next update, so readers must look at it before then.
    control->UpdateFromInput(16);
    EXPECT_FALSE(control->tapReleased);

    // A reset clears the reports but never a pending shot.
    Move(0.4f, 0.0f);
    control->ResetControls();
    EXPECT_TRUE(control->fireRequested);
    EXPECT_FALSE(control->fireHeld);
    EXPECT_FALSE(control->firePressedNow);
    EXPECT_FALSE(control->fireReleasedNow);
    EXPECT_FALSE(control->slowMotionTapped);
    EXPECT_FALSE(control->diveSwiped);
    EXPECT_EQ(control->moveX, 0.0f);
    EXPECT_EQ(control->releaseTime, 0);
}

// The duration comes from whole degrees and the angle keeps its fraction: −45.7 at 90 per second
// takes 45 × 1000 / 90 = 500 ms. The first 400 ms turn −45.7 × 400 / 500 = −36.56 and the
// remaining 100 ms turn −9.14, so the full angle is reached. A difference below one degree gives a
// duration of 0 and therefore no turn.
TEST_F(PlayerControlTest, TimedYawTurnsRunOnTheBulletTimeClock)
{
    FakeBulletTime bulletTime;
    // Differs from the 16 passed to UpdateFromInput on purpose: steps of 36 degrees can only come
    // from the 400 ms reported by this clock.
    bulletTime.delta = 400;
    IBulletTimeServices::Set(&bulletTime);
    struct Case
    {
        const char* what;
        float bodyYaw, target;
        int rate;
        int duration;
        // The expected step for each update in turn; a closing 0 shows that the turn has ended and
        // does not overshoot.
        std::vector<float> steps;
    };
    const Case cases[] = {
        {"90 degrees at 90/s over 1000 ms", 10, 100, 90, 1000, {36, 36, 18, 0}},
        {"half a degree: no turn", 10, 10.5f, 90, 0, {0}},
        {"the short way across ±180", 170, -170, 90, 222, {20, 0}},
        {"whole degrees give the time", 0, -45.7f, 90, 500, {-36.56f, -9.14f, 0}},
        {"a zero rate turns nothing", 0, 90, 0, 0, {0}},
        {"a negative rate turns nothing", 0, 90, -30, 0, {0}},
    };
    for (const Case& c : cases)
    {
        ResetPlayer();
        player->SetRotation(vector3df(0, 0, c.bodyYaw));
        control->RotateTo(c.target, c.rate);
        EXPECT_EQ(control->timedYawDuration, c.duration) << c.what;
        for (float expected : c.steps)
        {
            control->UpdateFromInput(16);
            EXPECT_NEAR(control->timedYawStep, expected, 1e-3f) << c.what;
        }
    }
}

TEST_F(PlayerControlTest, TimedTurnsTowardPoints)
{
    FakeBulletTime bulletTime;
    // Long enough to finish the longest turn, 180 degrees in 2000 ms, in one update, so each step
    // equals the whole angle.
    bulletTime.delta = 5000;
    IBulletTimeServices::Set(&bulletTime);
    struct Case
    {
        vector3df point;
        float yaw, pitch;
    };
    // Yaw 0 along +y, counter-clockwise; pitch up positive.
    const Case cases[] = {
        {vector3df(10, 120, 0), 0.0f, 0.0f},
        {vector3df(-90, 20, 0), 90.0f, 0.0f},
        {vector3df(10, -80, 100), -180.0f, 45.0f},
        {vector3df(110, 20, -100), -90.0f, -45.0f},
    };
    for (const Case& c : cases)
    {
        ResetPlayer();
        player->SetPosition(vector3df(10, 20, 0));
        control->LookAt(c.point, 90);
        control->PitchTo(c.point, 90);
        control->UpdateFromInput(16);
        EXPECT_NEAR(control->timedYawStep, c.yaw, 1e-3f) << c.point.X << "," << c.point.Y;
        EXPECT_NEAR(control->timedPitchStep, c.pitch, 1e-3f) << c.point.X << "," << c.point.Y;
    }
    // The pitch turn is relative to the aim pitch; a zero rate leaves a running turn alone.
    ResetPlayer();
    control->aimPitch = 10;
    // From 10 to −20 is −30 degrees, and 30 × 1000 / 60 gives the 500 ms.
    control->PitchTo(-20.0f, 60);
    EXPECT_EQ(control->timedPitchDuration, 500);
    control->PitchTo(40.0f, 0);
    EXPECT_EQ(control->timedPitchAngle, -30.0f);
}

// The update adds the current change to the running total before it smooths in the quiet sample.
// The first update therefore adds 69.3 and the second 23.1, which makes 92.4 and passes the
// threshold of 70.
TEST_F(PlayerControlTest, LookAroundWait)
{
    control->lookAroundThreshold = 70;
    control->lookAroundCounting = true;
    // A drag of 99 turns 69.3: short of 70 on the frame itself...
    Look(99, 0);
    control->UpdateFromInput(16);
    EXPECT_FALSE(CPlayerControl::CheckForLookAround(control));
    // ...but the smoothed change keeps adding after the finger stops: + 69.3 × 0.5 / 1.5.
    control->UpdateFromInput(16);
    EXPECT_NEAR(control->lookAroundYaw, 69.3f + 23.1f, 1e-3f);
    // A null control answers false and leaves the total alone, so the next call still succeeds.
    // That success consumes the wait: it zeroes the total and stops the counting.
    EXPECT_FALSE(CPlayerControl::CheckForLookAround(nullptr));
    EXPECT_TRUE(CPlayerControl::CheckForLookAround(control));
    EXPECT_EQ(control->lookAroundYaw, 0.0f);
    EXPECT_FALSE(control->lookAroundCounting);
    // Not counting: nothing adds up.
    Look(0, 200);
    control->UpdateFromInput(16);
    EXPECT_EQ(control->lookAroundPitch, 0.0f);
}

// Each switch is followed by UpdateEvents before anything is raised, and tests of subscription
// should keep that order. The fields are read directly after raiseAsync, with no update between,
// so the control handles the event during that call.
TEST_F(PlayerControlTest, SubscriptionFollowsTheEnableSwitches)
{
    GlobalEventManager global;
    control->EnablePlayerControl(true);
    global.UpdateEvents(0);
    global.raiseAsync(EvStickMove(EvStickMove::ID_MOVE, 0.4f, 0.0f));
    global.raiseAsync(EvStickMove(EvStickMove::ID_LOOK, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(control->moveX, 10.0f);
    EXPECT_FLOAT_EQ(control->lookYawChange, 7.0f);
    // Rotation off: looks are no longer heard, moves still are.
    control->EnablePlayerRotate(false);
    global.UpdateEvents(0);
    // Cleared by hand because the earlier look left 7 here, which would hide whether the second
    // look was heard.
    control->lookYawChange = 0.0f;
    global.raiseAsync(EvStickMove(EvStickMove::ID_LOOK, 10.0f, 0.0f));
    global.raiseAsync(EvStickMove(EvStickMove::ID_MOVE, -0.4f, 0.0f));
    EXPECT_EQ(control->lookYawChange, 0.0f);
    EXPECT_FLOAT_EQ(control->moveX, -10.0f);
    // All off: nothing.
    control->EnablePlayerControl(false);
    global.UpdateEvents(0);
    global.raiseAsync(EvGeneric(22));
    EXPECT_FALSE(control->fireHeld);
}

} // namespace
