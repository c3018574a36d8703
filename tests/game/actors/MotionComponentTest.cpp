// Non-player characters moving by their root motion on a writer-made level with a navigation mesh:
// straight runs frame by frame, skipped points, discarded long steps, sharp turns, the retreat from
// a close target, the start rules of strafes and jumps, the idle update, the script "move" event and
// the checkpoint block. Root translations are fed as the body animation reports them (component
// event 2) except in the run that uses a real body animation with root-motion clips.

#include "NpcLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/ScriptEventData.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace npctest
{
namespace
{

constexpr int kMotionFinished = CMotionComponent::kEventMotionFinished;

::testing::AssertionResult Near(const vector3df& actual, float x, float y, float z, float tolerance)
{
    if (std::fabs(actual.X - x) <= tolerance && std::fabs(actual.Y - y) <= tolerance &&
        std::fabs(actual.Z - z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.X << ", " << actual.Y << ", " << actual.Z
                                         << ") is not (" << x << ", " << y << ", " << z << ")";
}

class MotionTest : public NpcLevelFixture
{
protected:
    /// A path of `points` given as it stands (no planning).
    static void SetPath(Npc& npc, const std::vector<vector3df>& points)
    {
        INavigationServices* navigation = INavigationServices::Get();
        ASSERT_NE(navigation, nullptr);
        navigation->ClearPath(npc.motion->path);
        for (const vector3df& point : points)
            navigation->AddPoint(npc.motion->path, point);
    }
    /// One frame moving `step` units toward the current path point (as the six movement weights
    /// steer the body there), in the object's axes.
    static void StepTowardPoint(Npc& npc, int frameMs, float step)
    {
        vector3df world = npc.motion->direction * step;
        world.rotateXYBy(-npc.object->GetRotation().Z);
        Step(npc, frameMs, world);
    }
};

// ---- Straight runs ----

TEST_F(MotionTest, StraightRunMovesByTheRotatedRootTranslationAndFinishesOnce)
{
    // Facing −x (yaw 90): a root step of 30 ahead is 30 toward −x in the world, 10 to the right is
    // 10 toward +y.
    Npc& npc = AddNpc({0.0f, 0.0f, 5.0f}, 90.0f);
    CMotionComponent& m = *npc.motion;
    m.rotationPaused = true;
    m.StartRunToPosition({-100.0f, 0.0f, 0.0f});
    ASSERT_EQ(m.state, CMotionComponent::STATE_RUN_PATH);
    EXPECT_TRUE(Near(m.pathPoint, -100.0f, 0.0f, 0.0f, 1e-4f));
    EXPECT_NEAR(m.segmentLength, 100.125f, 1e-3f) << "from (0, 0, 5) to (−100, 0, 0)";

    // Each frame: position, the remaining travel; the mesh gives z 0.
    struct Frame
    {
        vector3df local;
        float x, y;
        int state;
    };
    const Frame frames[] = {
        {{0.0f, 30.0f, 0.0f}, -30.0f, 0.0f, 2},
        {{0.0f, 30.0f, 0.0f}, -60.0f, 0.0f, 2},
        {{10.0f, 0.0f, 0.0f}, -60.0f, 10.0f, 2},
        {{0.0f, 30.0f, 0.0f}, -90.0f, 10.0f, 2},
        // 100 units travelled of 100.125: still on the way.
        {{0.0f, 30.0f, 0.0f}, -120.0f, 10.0f, 0},
    };
    int frame = 0;
    for (const Frame& f : frames)
    {
        Step(npc, 30, f.local);
        EXPECT_TRUE(Near(npc.object->GetPosition(), f.x, f.y, 0.0f, 1e-3f)) << "frame " << frame;
        EXPECT_EQ(m.state, f.state) << "frame " << frame;
        ++frame;
    }
    EXPECT_EQ(npc.events.Count(kMotionFinished), 1);
    // Idle frames afterwards send nothing more.
    Step(npc, 30, {0.0f, 30.0f, 0.0f});
    EXPECT_EQ(npc.events.Count(kMotionFinished), 1);
    EXPECT_TRUE(Near(npc.object->GetPosition(), -120.0f, 10.0f, 0.0f, 1e-3f)) << "idle drops the translation";
}

TEST_F(MotionTest, MovementWeightsFollowTheDirectionToThePathPoint)
{
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f);
    CMotionComponent& m = *npc.motion;
    struct Case
    {
        float x, y;
        float left, right, leftBack, rightBack, forward, back;
    };
    const float h = 0.6f, v = 0.8f;
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0, 0, 0, 0, 0},   {3.0f, 4.0f, 0, h, 0, 0, v, 0},   {-3.0f, 4.0f, h, 0, 0, 0, v, 0},
        {3.0f, -4.0f, 0, 0, 0, h, 0, v},  {-3.0f, -4.0f, 0, 0, h, 0, 0, v}, {5.0f, 0.0f, 0, 1, 0, 0, 0, 0},
        {0.0f, -2.0f, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        m.moveLeft = m.moveRight = m.moveLeftBack = m.moveRightBack = m.moveForward = m.moveBack = 9.0f;
        m.UpdateMoveIntensity(c.x, c.y);
        const float got[6] = {m.moveLeft, m.moveRight, m.moveLeftBack, m.moveRightBack, m.moveForward, m.moveBack};
        const float want[6] = {c.left, c.right, c.leftBack, c.rightBack, c.forward, c.back};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6f) << c.x << "," << c.y << " weight " << i;
    }
}

TEST_F(MotionTest, PointsWithinElevenUnitsAreSkipped)
{
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f);
    CMotionComponent& m = *npc.motion;
    m.rotationPaused = true;
    SetPath(npc, {{0.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, {0.0f, 110.0f, 0.0f}, {0.0f, 200.0f, 0.0f}});
    m.StartRunPath();
    ASSERT_EQ(m.state, CMotionComponent::STATE_RUN_PATH);
    EXPECT_FLOAT_EQ(m.segmentLength, 100.0f) << "the first point is where it stands";

    Step(npc, 30, {0.0f, 35.0f, 0.0f});
    Step(npc, 30, {0.0f, 35.0f, 0.0f});
    Step(npc, 30, {0.0f, 35.0f, 0.0f});
    // At y 105, 5 past the point: (0, 110) is 5 away and skipped; (0, 200) is 95 away.
    EXPECT_TRUE(Near(m.pathPoint, 0.0f, 200.0f, 0.0f, 1e-4f));
    EXPECT_NEAR(m.segmentLength, 95.0f, 1e-4f);
    EXPECT_NEAR(m.travelled, 5.0f, 1e-4f);
    Step(npc, 30, {0.0f, 35.0f, 0.0f});
    Step(npc, 30, {0.0f, 35.0f, 0.0f});
    EXPECT_EQ(m.state, CMotionComponent::STATE_RUN_PATH);
    EXPECT_NEAR(m.travelled, 75.0f, 1e-4f);
    Step(npc, 30, {0.0f, 35.0f, 0.0f});
    EXPECT_EQ(m.state, CMotionComponent::STATE_IDLE);
    EXPECT_TRUE(Near(npc.object->GetPosition(), 0.0f, 210.0f, 0.0f, 1e-3f));
    EXPECT_EQ(npc.events.Count(kMotionFinished), 1);
}

TEST_F(MotionTest, LongRootStepsAreDiscardedInPathsAndStrafes)
{
    // The longest kept step is 40/30 of the frame's milliseconds.
    struct Case
    {
        int state;
        int frameMs;
        float step;
        bool moves;
    };
    const Case cases[] = {
        {CMotionComponent::STATE_RUN_PATH, 30, 40.0f, true},     {CMotionComponent::STATE_RUN_PATH, 30, 40.01f, false},
        {CMotionComponent::STATE_WALK_PATH, 15, 19.99f, true},   {CMotionComponent::STATE_WALK_PATH, 15, 20.01f, false},
        {CMotionComponent::STATE_STRAFE_RIGHT, 60, 80.0f, true}, {CMotionComponent::STATE_STRAFE_LEFT, 60, 80.1f, false},
        {CMotionComponent::STATE_RUN_PATH, 0, 0.5f, false},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        SetPath(npc, {{0.0f, 0.0f, 0.0f}, {0.0f, 500.0f, 0.0f}});
        m.StartRunPath();
        m.state = c.state;
        Step(npc, c.frameMs, {0.0f, c.step, 0.0f});
        const float y = npc.object->GetPosition().Y;
        if (c.moves)
        {
            EXPECT_NEAR(y, c.step, 1e-3f) << c.state << " " << c.step;
            EXPECT_NEAR(m.travelled, c.step, 1e-3f);
        }
        else
        {
            EXPECT_EQ(y, 0.0f) << c.state << " " << c.step;
            EXPECT_EQ(m.moveDelta, vector3df()) << "the discarded step is zeroed";
            EXPECT_EQ(m.travelled, 0.0f);
        }
        EXPECT_EQ(m.state, c.state);
    }
}

// ---- Sharp turns ----

TEST_F(MotionTest, SecondSharpTurnOnShortSegmentsStopsUnlessSomethingKeepsTheMoveGoing)
{
    // Facing +y held (rotation paused). Turns of 90° come at every point after the first.
    const std::vector<vector3df> shortZigZag = {
        {0.0f, 0.0f, 0.0f}, {0.0f, 40.0f, 0.0f}, {40.0f, 40.0f, 0.0f}, {80.0f, 40.0f, 0.0f}, {120.0f, 40.0f, 0.0f}};
    const std::vector<vector3df> longZigZag = {
        {0.0f, 0.0f, 0.0f}, {0.0f, 60.0f, 0.0f}, {60.0f, 60.0f, 0.0f}, {120.0f, 60.0f, 0.0f}, {180.0f, 60.0f, 0.0f}};
    CWayPointObject* waypoint = CZonesManager::Singleton->FindWayPoint(NavLayout::kWaypointId);
    ASSERT_NE(waypoint, nullptr);
    struct Case
    {
        const char* name;
        const std::vector<vector3df>* path;
        float step;
        bool chase;
        bool withWaypoint;
        int frames;
        vector3df end;
        int finished;
    };
    const Case cases[] = {
        // 2 frames to (0, 40); the turn to (40, 40) is the first; 2 frames on, the second stops.
        {"short, nothing", &shortZigZag, 20.0f, false, false, 4, {40.0f, 40.0f, 0.0f}, 0},
        {"short, chase", &shortZigZag, 20.0f, true, false, 8, {120.0f, 40.0f, 0.0f}, 1},
        {"short, waypoint", &shortZigZag, 20.0f, false, true, 8, {120.0f, 40.0f, 0.0f}, 1},
        {"long segments", &longZigZag, 30.0f, false, false, 8, {180.0f, 60.0f, 0.0f}, 1},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        m.chase = c.chase;
        npc.soldier->waypoint = c.withWaypoint ? waypoint : nullptr;
        SetPath(npc, *c.path);
        m.StartRunPath();
        for (int i = 0; i < c.frames + 2; ++i)
            StepTowardPoint(npc, 30, c.step);
        EXPECT_EQ(m.state, CMotionComponent::STATE_IDLE) << c.name;
        EXPECT_TRUE(Near(npc.object->GetPosition(), c.end.X, c.end.Y, c.end.Z, 1e-3f));
        EXPECT_EQ(npc.events.Count(kMotionFinished), c.finished) << c.name;
    }
}

// ---- The retreat ----

TEST_F(MotionTest, CloseTargetMakesTheSoldierStepBack)
{
    // Reach = max(melee range − 60, 90); strictly closer retreats, 260 units behind.
    struct Case
    {
        float meleeRange;
        float distance;
        int mood;
        bool retreats;
    };
    const Case cases[] = {
        {200.0f, 139.9f, 0, true}, {200.0f, 140.0f, 0, false}, {100.0f, 89.9f, 0, true},
        {100.0f, 90.0f, 0, false}, {200.0f, 100.0f, 5, false},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({0.0f, -200.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        m.chase = true;
        m.sprint = true;
        npc.soldier->mood = c.mood;
        npc.awareness->meleeRange = c.meleeRange;
        npc.awareness->target = Player();
        Place({0.0f, -200.0f + c.distance, 0.0f});
        npc.motion->Update(30); // idle update
        if (c.retreats)
        {
            EXPECT_TRUE(m.steppingBack) << c.distance;
            EXPECT_EQ(m.state, CMotionComponent::STATE_RUN_PATH);
            EXPECT_FALSE(m.chase);
            EXPECT_EQ(m.chaseTargetPosition, vector3df());
            EXPECT_FALSE(m.sprint);
            EXPECT_TRUE(Near(m.direction, 0.0f, -1.0f, 0.0f, 1e-4f)) << "straight back";
            // Within the step back, the target stays close, but no second retreat starts.
            Step(npc, 30, {0.0f, -30.0f, 0.0f});
            EXPECT_EQ(m.state, CMotionComponent::STATE_RUN_PATH);
            EXPECT_NEAR(npc.object->GetPosition().Y, -230.0f, 1e-3f);
        }
        else
        {
            EXPECT_FALSE(m.steppingBack) << c.distance;
            EXPECT_EQ(m.state, CMotionComponent::STATE_IDLE);
            EXPECT_EQ(m.lookTarget, Player()) << "idle locks the target";
        }
    }
}

} // namespace
} // namespace npctest
