// Non-player characters moving by their root motion on a writer-made level with a navigation mesh:
// straight runs frame by frame, skipped points, discarded long steps, sharp turns, the retreat from
// a close target, the start rules of strafes and jumps, the idle update, the script "move" event and
// the checkpoint block. Root translations are fed as the body animation reports them (component
// event 2) except in the run that uses a real body animation with root-motion clips.

#include "NpcLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/BlendController.h"
#include "game/actors/CMeleeCombatComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CCoverPoint.h"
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
        {0.0f, 0.0f, 0, 0, 0, 0, 0, 0},  {3.0f, 4.0f, 0, h, 0, 0, v, 0},   {-3.0f, 4.0f, h, 0, 0, 0, v, 0},
        {3.0f, -4.0f, 0, 0, 0, h, 0, v}, {-3.0f, -4.0f, 0, 0, h, 0, 0, v}, {5.0f, 0.0f, 0, 1, 0, 0, 0, 0},
        {0.0f, -2.0f, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        m.moveLeft = m.moveRight = m.moveLeftBack = m.moveRightBack = m.moveForward = m.moveBack = 9.0f;
        m.UpdateMoveIntensity(c.x, c.y);
        const float got[6] = {m.moveLeft,      m.moveRight,   m.moveLeftBack,
                              m.moveRightBack, m.moveForward, m.moveBack};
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
        {CMotionComponent::STATE_RUN_PATH, 30, 40.0f, true},
        {CMotionComponent::STATE_RUN_PATH, 30, 40.01f, false},
        {CMotionComponent::STATE_WALK_PATH, 15, 19.99f, true},
        {CMotionComponent::STATE_WALK_PATH, 15, 20.01f, false},
        {CMotionComponent::STATE_STRAFE_RIGHT, 60, 80.0f, true},
        {CMotionComponent::STATE_STRAFE_LEFT, 60, 80.1f, false},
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
    const std::vector<vector3df> shortZigZag = {{0.0f, 0.0f, 0.0f},
                                                {0.0f, 40.0f, 0.0f},
                                                {40.0f, 40.0f, 0.0f},
                                                {80.0f, 40.0f, 0.0f},
                                                {120.0f, 40.0f, 0.0f}};
    const std::vector<vector3df> longZigZag = {{0.0f, 0.0f, 0.0f},
                                               {0.0f, 60.0f, 0.0f},
                                               {60.0f, 60.0f, 0.0f},
                                               {120.0f, 60.0f, 0.0f},
                                               {180.0f, 60.0f, 0.0f}};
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

// ---- Facing and the chase ----

TEST_F(MotionTest, FacingAlongThePathOrTowardCoverOrTheTarget)
{
    // Running from the origin to (0, 800); the target stands at (500, 500). Facing is chosen only
    // without a chase.
    struct Case
    {
        const char* name;
        bool withCover;
        vector3df coverAt;
        int mode;
        bool chase;
        bool locksTarget;
        vector3df lookPoint;
        float turnRate;
    };
    const Case cases[] = {
        {"no cover", false, {}, 0, false, false, {0, 800, 0}, 160.0f},
        {"cover, mode 0", true, {0, 200, 0}, 0, false, true, {}, 140.0f},
        {"near cover, mode 1", true, {0, 200, 0}, 1, false, false, {0, 200, 0}, 400.0f},
        {"cover at 300, mode 2", true, {0, 300, 0}, 2, false, false, {0, 300, 0}, 400.0f},
        {"far cover, mode 1", true, {0, 700, 0}, 1, false, false, {0, 800, 0}, 160.0f},
        {"far cover, mode 3", true, {0, 700, 0}, 3, false, true, {}, 140.0f},
        {"chase", true, {0, 200, 0}, 1, true, true, {}, 140.0f},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        CCoverPoint cover(nullptr);
        cover.position = c.coverAt;
        npc.soldier->cover = c.withCover ? &cover : nullptr;
        Place({500.0f, 500.0f, 0.0f});
        npc.awareness->target = Player();
        m.chase = c.chase;
        m.chaseTargetPosition = Player()->GetPosition();
        m.coverApproachMode = c.mode;
        m.StartRunToPosition({0.0f, 800.0f, 0.0f});
        Step(npc, 30, {0.0f, 10.0f, 0.0f});
        EXPECT_EQ(m.state, CMotionComponent::STATE_RUN_PATH) << c.name;
        EXPECT_EQ(m.lockTarget, c.locksTarget) << c.name;
        // A chase locks the player when it takes its point; the others lock the awareness target.
        if (c.locksTarget)
        {
            EXPECT_EQ(m.lookTarget, Player()) << c.name;
        }
        EXPECT_TRUE(Near(m.lookPoint, c.lookPoint.X, c.lookPoint.Y, c.lookPoint.Z, 1e-3f)) << c.name;
        EXPECT_FLOAT_EQ(m.turnRate, c.turnRate) << c.name;
        npc.soldier->cover = nullptr;
    }
}

TEST_F(MotionTest, ChaseEndsWhenTheTargetHasMovedOffMoreThan300Units)
{
    struct Case
    {
        float moved;
        bool keepsRunning;
    };
    for (const Case& c : {Case{0.0f, true}, Case{300.0f, true}, Case{300.1f, false}})
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        m.chase = true;
        m.chaseTargetPosition = {500.0f, 500.0f, 0.0f};
        npc.awareness->target = Player();
        Place({500.0f, 500.0f + c.moved, 0.0f});
        m.StartRunToPosition({0.0f, 800.0f, 0.0f});
        Step(npc, 30, {0.0f, 10.0f, 0.0f});
        EXPECT_EQ(m.state, c.keepsRunning ? CMotionComponent::STATE_RUN_PATH : CMotionComponent::STATE_IDLE)
            << c.moved;
        EXPECT_NEAR(npc.object->GetPosition().Y, c.keepsRunning ? 10.0f : 0.0f, 1e-4f) << c.moved;
        EXPECT_EQ(npc.events.Count(kMotionFinished), 0);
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

// ---- Starting moves ----

TEST_F(MotionTest, StartRulesOfWalksAndRuns)
{
    // Run over the mesh: within 1 unit on every axis counts as there; walk: only the very point.
    struct Case
    {
        bool run;
        vector3df offset;
        bool planned;
    };
    const Case cases[] = {
        {true, {1.0f, 1.0f, 1.0f}, false}, {true, {-1.0f, 0.5f, -1.0f}, false},
        {true, {1.5f, 0.0f, 0.0f}, true},  {false, {0.0f, 0.0f, 0.0f}, false},
        {false, {0.5f, 0.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({100.0f, 100.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        const vector3df target = npc.object->GetPosition() + c.offset;
        if (c.run)
            npc.motion->StartRunToPositionUsingNavMesh(target, Zone());
        else
            npc.motion->StartWalkToPositionUsingNavMesh(target, Zone());
        EXPECT_EQ(npc.motion->state, CMotionComponent::STATE_IDLE) << c.offset.X;
        // A planned path whose points all lie within reach is over at once.
        EXPECT_EQ(npc.events.Count(kMotionFinished), c.planned ? 1 : 0) << c.run << " " << c.offset.X;
    }

    // A walk (or run) request while already walking (running) a chase is ignored.
    for (bool run : {false, true})
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 650 + run);
        CMotionComponent& m = *npc.motion;
        const vector3df first(0.0f, 400.0f, 0.0f);
        const vector3df second(-300.0f, -300.0f, 0.0f);
        for (bool chase : {true, false})
        {
            m.chase = false;
            run ? m.StartRunToPositionUsingNavMesh(first, Zone())
                : m.StartWalkToPositionUsingNavMesh(first, Zone());
            ASSERT_EQ(m.state, run ? CMotionComponent::STATE_RUN_PATH : CMotionComponent::STATE_WALK_PATH);
            m.chase = chase;
            run ? m.StartRunToPositionUsingNavMesh(second, Zone())
                : m.StartWalkToPositionUsingNavMesh(second, Zone());
            EXPECT_EQ(m.direction.Y > 0.0f, chase) << "run " << run << " chase " << chase;
        }
    }
}

TEST_F(MotionTest, StrafesNeedRoomOnTheMesh)
{
    // Facing +y, the right strafe aims 600 toward +x; the mesh ends at x = 1000. The nearest mesh
    // point must lie at least 300 units away (horizontally).
    struct Case
    {
        float x;
        bool right;
        bool closeStrafe;
        bool starts;
    };
    const Case cases[] = {
        {700.0f, true, false, true},    {701.0f, true, false, false}, {-700.0f, false, false, true},
        {-701.0f, false, false, false}, {980.0f, true, true, true},   {981.0f, true, true, false},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({c.x, 250.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        CMotionComponent& m = *npc.motion;
        m.lastMoveFailed = true;
        m.closeStrafe = c.closeStrafe;
        c.right ? m.StartStrafeRight(0) : m.StartStrafeLeft(0);
        EXPECT_EQ(m.lastMoveFailed, !c.starts) << c.x;
        const int strafing =
            c.right ? CMotionComponent::STATE_STRAFE_RIGHT : CMotionComponent::STATE_STRAFE_LEFT;
        EXPECT_EQ(m.state, c.starts ? strafing : CMotionComponent::STATE_IDLE) << c.x;
        EXPECT_FLOAT_EQ(m.strafeLength, c.closeStrafe ? 170.0f : 600.0f);
        EXPECT_TRUE(Near(m.strafeOrigin, c.x, 250.0f, 0.0f, 0.0f));
        EXPECT_TRUE(Near(m.strafeDirection, c.right ? 1.0f : -1.0f, 0.0f, 0.0f, 1e-5f));
    }

    // A strafe whose planned path has four points or more starts and stops at once without
    // failing: from (−450, 250) to (150, 250) the straight line crosses the diagonal of the cell
    // [−500, 0] × [0, 500] at x = −250 and the cell edge at x = 0, one point each.
    Npc& npc = AddNpc({-450.0f, 250.0f, 0.0f}, 0.0f, 690);
    npc.motion->StartStrafeRight(0);
    EXPECT_FALSE(npc.motion->lastMoveFailed);
    EXPECT_EQ(npc.motion->state, CMotionComponent::STATE_IDLE);
    EXPECT_EQ(INavigationServices::Get()->GetPointCount(npc.motion->path), 4);

    // On the ledge the strafe's landing is taken down to z 0, where the floor's mesh lies nearer
    // than the ledge's and no route leads: the strafe does not start (and says so).
    Npc& high = AddNpc({-350.0f, 1100.0f, 300.0f}, 0.0f, 691);
    high.motion->StartStrafeRight(0);
    EXPECT_TRUE(high.motion->lastMoveFailed);
    EXPECT_EQ(high.motion->state, CMotionComponent::STATE_IDLE);
}

/// Body clips of the characters that jump and run: idle, the run of move set 2 (300 units ahead per
/// 600 ms), both side jumps (150 units to their side over 800 ms) and the forward jump (200 ahead).
const std::vector<NpcClip> kBodyClips = {
    {"gang_mp5_idle_all", 1000, {}},
    {"mc_mp5_run", 600, {0.0f, 300.0f, 0.0f}},
    {"gang_pistol_jump_lft_roll", 800, {-150.0f, 0.0f, 0.0f}},
    {"gang_pistol_jump_rht_roll", 800, {150.0f, 0.0f, 0.0f}},
    {"gang_jump_fwd", 500, {0.0f, 200.0f, 0.0f}},
};

TEST_F(MotionTest, SideJumpsLandWhereTheirClipTakesThem)
{
    // The right jump is 150 long. Most jumpers need |d² − 150²| ≤ 3 to the mesh point under the
    // landing (at their own height); object 7324 needs d² ≥ 150². The mesh ends at x = 1000.
    struct Case
    {
        float x;
        bool right;
        int objectId;
        bool jumps;
    };
    const Case cases[] = {
        {850.0f, true, 600, true},
        {850.005f, true, 601, true},   // d² = 22498.5
        {850.02f, true, 602, false},   // d² = 22494.0
        {850.005f, true, 7324, false}, // short of 150
        {850.0f, true, 7325, true},
        {-500.0f, false, 603, false}, // the rock wall at x = −600 is in the way
        {-200.0f, false, 604, true},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({c.x, 0.0f, 0.0f}, 0.0f, c.objectId, &kBodyClips);
        CMotionComponent& m = *npc.motion;
        ASSERT_NE(npc.animation, nullptr);
        m.turnRate = 90.0f;
        c.right ? m.JumpRight() : m.JumpLeft();
        EXPECT_NEAR(m.jumpLength, 150.0f, 1e-3f);
        EXPECT_EQ(m.lastMoveFailed, !c.jumps) << c.x << " " << c.objectId;
        const int jumping = c.right ? CMotionComponent::STATE_JUMP_RIGHT : CMotionComponent::STATE_JUMP_LEFT;
        EXPECT_EQ(m.state, c.jumps ? jumping : CMotionComponent::STATE_IDLE) << c.x << " " << c.objectId;
        if (c.jumps)
        {
            EXPECT_EQ(m.turnRate, 0.0f);
            EXPECT_EQ(npc.animation->commonClipId,
                      npc.animation->GetAnimnationIdFromName(c.right ? "gang_pistol_jump_rht_roll"
                                                                     : "gang_pistol_jump_lft_roll"));
        }
    }
}

TEST_F(MotionTest, MovesFailSafelyWithoutTheirClipOrTheNavigationServices)
{
    // A move set without side-jump clips: the jump fails rather than jumping 0 units.
    const std::vector<NpcClip> idleOnly = {{"gang_mp5_idle_all", 1000, {}}};
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600, &idleOnly);
    {
        vitrel::test::LogCapture log;
        npc.motion->JumpRight();
        EXPECT_TRUE(npc.motion->lastMoveFailed);
        EXPECT_EQ(npc.motion->state, CMotionComponent::STATE_IDLE);
        EXPECT_FALSE(log.entries.empty());
    }

    // Without the navigation services a component has no path: moves stop with a log line.
    INavigationServices* services = INavigationServices::Get();
    INavigationServices::Set(nullptr);
    {
        CMotionComponent lone(npc.object);
        EXPECT_EQ(lone.path, nullptr);
        vitrel::test::LogCapture log;
        lone.StartRunToPosition({0.0f, 300.0f, 0.0f});
        lone.StartWalkToPositionUsingNavMesh({0.0f, 300.0f, 0.0f}, Zone());
        EXPECT_EQ(lone.state, CMotionComponent::STATE_IDLE);
        EXPECT_FALSE(log.entries.empty());
    }
    INavigationServices::Set(services);
}

TEST_F(MotionTest, ForwardJumpNeedsClearanceAhead)
{
    // Facing −x toward the rock wall at x = −600; the jump is 200 long: a hit closer than
    // √(0.95 × 200²) ≈ 194.94 fails.
    struct Case
    {
        float x;
        bool jumps;
    };
    for (const Case& c : {Case{-405.0f, true}, Case{-410.0f, false}, Case{-300.0f, true}})
    {
        Npc& npc = AddNpc({c.x, 0.0f, 0.0f}, 90.0f, 600 + static_cast<int>(m_npcs.size()), &kBodyClips);
        CMotionComponent& m = *npc.motion;
        EXPECT_EQ(m.forwardJumpClip, npc.animation->GetAnimnationIdFromName(kForwardJumpClip));
        m.JumpForward();
        EXPECT_NEAR(m.jumpLength, 200.0f, 1e-3f);
        EXPECT_EQ(m.lastMoveFailed, !c.jumps) << c.x;
        EXPECT_EQ(m.state, c.jumps ? CMotionComponent::STATE_JUMP_FORWARD : CMotionComponent::STATE_IDLE)
            << c.x;
        if (c.jumps)
        {
            EXPECT_EQ(npc.animation->commonClipId, m.forwardJumpClip);
        }
    }
    // Near the mesh's end the landing is off the mesh: fails before any ray.
    Npc& npc = AddNpc({0.0f, 900.0f, 0.0f}, 0.0f, 690, &kBodyClips);
    npc.motion->JumpForward();
    EXPECT_TRUE(npc.motion->lastMoveFailed);
}

TEST_F(MotionTest, RealRunClipCarriesTheCharacterToItsPointAndAJumpEndsWithItsClip)
{
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600, &kBodyClips);
    CMotionComponent& m = *npc.motion;
    m.rotationPaused = true;
    m.StartRunToPositionUsingNavMesh({0.0f, 300.0f, 0.0f}, Zone());
    ASSERT_EQ(m.state, CMotionComponent::STATE_RUN_PATH);
    EXPECT_FLOAT_EQ(m.moveForward, 1.0f);
    int frames = 0;
    for (; frames < 200 && m.state == CMotionComponent::STATE_RUN_PATH; ++frames)
    {
        m.Update(30);
        npc.animation->Update(30);
    }
    EXPECT_EQ(m.state, CMotionComponent::STATE_IDLE);
    EXPECT_EQ(npc.events.Count(kMotionFinished), 1);
    // The run plays at 0.84: 0.42 units per ms at full weight, so a step is at most 12.6 units.
    const vector3df end = npc.object->GetPosition();
    EXPECT_NEAR(end.X, 0.0f, 1e-3f);
    EXPECT_GE(end.Y, 300.0f);
    EXPECT_LT(end.Y, 300.0f + 12.61f);
    EXPECT_GT(frames, 300 / 13);

    // Standing a while lets the idle layer take over from the run.
    for (int i = 0; i < 12; ++i)
    {
        m.Update(30);
        npc.animation->Update(30);
    }
    EXPECT_NEAR(npc.object->GetPosition().Y, end.Y, 1e-3f) << "idle drops the root translation";

    // A right jump from there: its clip's root motion moves the body and its end finishes the move.
    m.JumpRight();
    ASSERT_EQ(m.state, CMotionComponent::STATE_JUMP_RIGHT);
    for (frames = 0; frames < 100 && m.state == CMotionComponent::STATE_JUMP_RIGHT; ++frames)
    {
        m.Update(40);
        npc.animation->Update(40);
    }
    EXPECT_EQ(m.state, CMotionComponent::STATE_IDLE);
    EXPECT_EQ(npc.events.Count(kMotionFinished), 2);
    // The clip blends in over 100 ms, so the body lands a little short of the clip's 150 units.
    EXPECT_GT(npc.object->GetPosition().X, 135.0f);
    EXPECT_LE(npc.object->GetPosition().X, 150.0f + 1e-3f);
    EXPECT_NEAR(npc.object->GetPosition().Y, end.Y, 1.0f);
}

// ---- Animation layers ----

TEST_F(MotionTest, LayersFollowTheMoveItsModifiersAndTheTarget)
{
    // The NPC stands at the origin facing +y; the target (the player) stands where the case puts
    // it. Expected target weights of state layers 0 … 13 after one frame (others 0).
    enum Move
    {
        Run,
        Walk,
        Strafe,
        Idle
    };
    struct Case
    {
        const char* name;
        Move move;
        bool sprint, relaxed, closeStrafe, target;
        vector3df at;
        std::vector<std::pair<int, float>> layers;
        bool outOfRangeSprinter = false;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {"run", Run, false, false, false, false, {}, {{4, 1.0f}}},
        {"run sprint", Run, true, false, false, true, {0, 300, 0}, {{5, 1.0f}}},
        {"run aim right", Run, false, false, false, true, {300, 300, 0}, {{6, 0.0f}, {7, d}, {8, d}}},
        {"run aim left", Run, false, false, false, true, {-300, 300, 0}, {{6, d}, {7, d}, {8, 0.0f}}},
        {"run target behind", Run, false, false, false, true, {0, -300, 0}, {{4, 1.0f}}},
        {"run relaxed", Run, false, true, false, true, {0, 300, 0}, {{4, 1.0f}}},
        {"run chasing far", Run, false, false, false, true, {0, 800, 0}, {{5, 1.0f}}, true},
        {"walk", Walk, false, false, false, false, {}, {{13, 1.0f}}},
        {"walk relaxed", Walk, false, true, false, true, {0, 240, 70}, {{13, 1.0f}}},
        {"walk sprint", Walk, true, false, false, false, {}, {{5, 1.0f}}},
        {"walk aim up", Walk, false, false, false, true, {0, 240, 70}, {{10, 0.28f}, {11, 0.96f}}},
        {"walk aim down", Walk, false, false, false, true, {0, 240, -70}, {{11, 0.96f}, {12, 0.28f}}},
        {"strafe", Strafe, false, false, false, false, {}, {{9, 1.0f}}},
        {"close strafe", Strafe, false, false, true, true, {0, 300, 0}, {{11, 1.0f}}},
        {"strafe aim", Strafe, false, false, false, true, {300, 300, 0}, {{7, d}, {8, d}}},
        {"idle", Idle, false, false, false, false, {}, {{0, 1.0f}}},
        {"idle aim up", Idle, false, false, false, true, {0, 240, 70}, {{1, 0.56f}, {2, 0.48f}}},
        {"idle relaxed", Idle, false, true, false, true, {0, 240, 70}, {{0, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()), &kBodyClips);
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        Place(c.target ? c.at : vector3df(-1800.0f, -1800.0f, 0.0f));
        npc.awareness->target = c.target ? Player() : nullptr;
        if (c.outOfRangeSprinter)
        {
            npc.soldier->weaponRange = 500;
            npc.soldier->canSprint = true;
            m.chase = true;
            m.chaseTargetPosition = c.at;
        }
        if (c.move == Walk)
            m.StartWalkToPosition({0.0f, 500.0f, 0.0f});
        else if (c.move != Idle)
            m.StartRunToPosition({0.0f, 500.0f, 0.0f});
        if (c.move == Strafe)
            m.state = CMotionComponent::STATE_STRAFE_RIGHT;
        m.sprint = c.sprint;
        m.relaxed = c.relaxed;
        m.closeStrafe = c.closeStrafe;
        Step(npc, 30, {0.0f, 10.0f, 0.0f});

        const BlendController* root = npc.animation->controllers[17];
        for (int layer = 0; layer <= 13; ++layer)
        {
            float want = 0.0f;
            for (const auto& l : c.layers)
                if (l.first == layer)
                    want = l.second;
            EXPECT_NEAR(root->getTargetWeight(layer), want, 1e-5f) << c.name << " layer " << layer;
        }
        // The run-aim layers (6 … 8) mark the frame as aiming with no aim-less move.
        const bool runAim = (c.move == Run || c.move == Strafe) && std::strstr(c.name, "aim") != nullptr;
        EXPECT_EQ(m.aiming, runAim) << c.name;
        if (c.move != Idle)
        {
            EXPECT_EQ(m.moveWithoutAim, !runAim) << c.name;
        }
    }
}

// ---- Idle, free moves, events ----

TEST_F(MotionTest, IdleSnapsToTheMeshLocksItsTargetAndADeadBodyIsDying)
{
    Npc& npc = AddNpc({50.0f, 50.0f, 7.0f}, 0.0f);
    CMotionComponent& m = *npc.motion;
    npc.awareness->target = Player();
    m.Update(30);
    EXPECT_TRUE(Near(npc.object->GetPosition(), 50.0f, 50.0f, 0.0f, 1e-4f));
    EXPECT_EQ(m.lookTarget, Player());
    EXPECT_TRUE(m.lockTarget);

    // With the automaton off nothing of the idle update runs.
    Npc& off = AddNpc({-50.0f, 50.0f, 7.0f}, 0.0f, 601);
    off.soldier->automat = false;
    off.motion->Update(30);
    EXPECT_NEAR(off.object->GetPosition().Z, 7.0f, 1e-4f);

    npc.object->SetHealth(0.0f);
    m.Update(30);
    EXPECT_EQ(m.state, CMotionComponent::STATE_DYING);
    m.StopMotion(false);
    EXPECT_EQ(m.state, CMotionComponent::STATE_DYING) << "a dead body is not stopped";
}

TEST_F(MotionTest, NobodySteeringMovesTheBodyFreelyButAHeadButtKeepsItNearTheMesh)
{
    // Animation driven (state 10): the root translation moves the body as it comes, off the mesh
    // too; while the player head-butts it, not beyond 6 units of the mesh.
    for (bool headButt : {false, true})
    {
        Npc& npc = AddNpc({995.0f, 0.0f, 0.0f}, 0.0f, 600 + headButt);
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        m.StopMotion(true);
        ASSERT_EQ(m.state, CMotionComponent::STATE_ANIMATION_DRIVEN);
        Component()->state =
            headButt ? PlayerComponent::PLAYER_STATE_HEAD_BUTT : PlayerComponent::PLAYER_STATE_NORMAL;
        Component()->headButtVictim = headButt ? npc.object : nullptr;
        Step(npc, 30, {10.0f, 0.0f, 0.0f}); // to x 1005, 5 off the mesh
        EXPECT_NEAR(npc.object->GetPosition().X, 1005.0f, 1e-3f);
        Step(npc, 30, {10.0f, 0.0f, 0.0f}); // to x 1015, 15 off
        EXPECT_NEAR(npc.object->GetPosition().X, headButt ? 1005.0f : 1015.0f, 1e-3f) << headButt;
    }
    Component()->state = PlayerComponent::PLAYER_STATE_NORMAL;
    Component()->headButtVictim = nullptr;

    // A switched-off automaton lets the body move freely whatever its state; idle drops it.
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 610);
    npc.motion->rotationPaused = true;
    Step(npc, 30, {0.0f, 20.0f, 0.0f});
    EXPECT_NEAR(npc.object->GetPosition().Y, 0.0f, 1e-4f) << "idle with the automaton on";
    npc.soldier->automat = false;
    Step(npc, 30, {0.0f, 20.0f, 0.0f});
    EXPECT_NEAR(npc.object->GetPosition().Y, 20.0f, 1e-4f);
}

TEST_F(MotionTest, RunningMeleeFightKeepsAPathStepsRulesWithTheAutomatonOff)
{
    // With the automaton off a path's root step moves the body freely (no 40/30 limit) unless a
    // melee fight is under way, when the path update runs and discards the long step.
    for (int fight : {0, 1})
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + fight);
        auto* melee = new CMeleeCombatComponent(npc.object);
        npc.object->AddComponent(melee);
        CMotionComponent& m = *npc.motion;
        m.rotationPaused = true;
        m.StartRunToPosition({0.0f, 500.0f, 0.0f});
        npc.soldier->automat = false;
        melee->state = fight;
        Step(npc, 30, {0.0f, 50.0f, 0.0f});
        EXPECT_NEAR(npc.object->GetPosition().Y, fight ? 0.0f : 50.0f, 1e-4f) << fight;
        EXPECT_EQ(m.travelled, 0.0f) << "a free move does not count as travel";
    }
}

TEST_F(MotionTest, ScriptMoveEventRunsToTheNamedWaypoint)
{
    struct Case
    {
        const char* name;
        std::vector<SScriptEventData::SArgument> arguments;
        bool runs;
        bool logs;
    };
    SScriptEventData::SArgument waypoint;
    waypoint.number = NavLayout::kWaypointId;
    SScriptEventData::SArgument unknown;
    unknown.number = 12345;
    SScriptEventData::SArgument text;
    text.isText = true;
    text.text = "700";
    const Case cases[] = {
        {"move", {waypoint}, true, false}, {"move", {text}, false, true},      {"move", {}, false, true},
        {"move", {unknown}, false, true},  {"jump", {waypoint}, false, false},
    };
    for (const Case& c : cases)
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + static_cast<int>(m_npcs.size()));
        SScriptEventData event;
        event.name = c.name;
        event.argumentCount = static_cast<int>(c.arguments.size());
        event.arguments = c.arguments.empty() ? nullptr : c.arguments.data();
        vitrel::test::LogCapture log;
        npc.object->OnEvent(SScriptEventData::Id, &event);
        EXPECT_EQ(npc.motion->state, c.runs ? CMotionComponent::STATE_RUN_PATH : CMotionComponent::STATE_IDLE)
            << c.name << " " << c.arguments.size();
        EXPECT_EQ(!log.entries.empty(), c.logs) << c.name << " " << c.arguments.size();
        if (c.runs)
        {
            EXPECT_TRUE(Near(npc.motion->pathPoint, 300.0f, -300.0f, 0.0f, 1e-4f));
        }
    }
}

TEST_F(MotionTest, HurtPlaysAClipOnlyForTheAgileMood)
{
    for (int mood : {4, 0})
    {
        Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 600 + mood, &kBodyClips);
        npc.soldier->mood = mood;
        npc.soldier->hurtKind = 2;
        const float before = npc.animation->controllers[19]->getTargetWeight(1);
        npc.motion->OnEvent(7, nullptr);
        EXPECT_FLOAT_EQ(npc.animation->controllers[19]->getTargetWeight(1), mood == 4 ? 1.0f : before)
            << mood;
    }
}

// ---- Checkpoint ----

/// Sets every saved field to a value of its own.
void FillSavedFields(CMotionComponent& m)
{
    m.lastMoveFailed = true;
    m.state = 2;
    m.dyingPhase = 3;
    m.direction = {1.0f, -2.0f, 0.5f};
    m.segmentLength = 100.0f;
    m.pathPoint = {10.0f, 20.0f, 30.0f};
    m.travelled = 2.5f;
    m.moveDelta = {0.0f, 1.0f, 0.0f};
    m.strafeDirection = {1.0f, 0.0f, 0.0f};
    m.strafeOrigin = {4.0f, 5.0f, 6.0f};
    m.strafeLength = 600.0f;
    m.jumpDirection = {0.0f, -1.0f, 0.0f};
    m.jumpOrigin = {7.0f, 8.0f, 9.0f};
    m.jumpLength = 150.0f;
    m.lookPoint = {-1.0f, -1.0f, -1.0f};
    m.turnRate = 160.0f;
    m.yawAngle = 90.0f;
    m.pitchAngle = -45.0f;
    m.rollAngle = 1.0f;
    m.yawLeft = 81.0f;
    m.pitchLeft = 2.0f;
    m.rollLeft = 3.0f;
    m.reservedVector = {0.25f, 0.5f, 0.75f};
    m.rotationFlags = 9;
    m.rotationStatus = 1;
    m.lockTarget = true;
    m.moveLeft = 0.1f;
    m.moveRight = 0.2f;
    m.moveLeftBack = 0.3f;
    m.moveRightBack = 0.4f;
    m.moveForward = 0.5f;
    m.moveBack = 0.6f;
    m.chase = false;
    m.chaseTargetPosition = {100.0f, 200.0f, 300.0f};
    m.aimLeft = 0.0f;
    m.aimCentre = 0.8f;
    m.aimRight = 0.6f;
    m.targetOutOfRange = true;
    m.coverApproachMode = 2;
    m.moveWithoutAim = false;
    m.sprint = true;
    m.relaxed = false;
    m.closeStrafe = true;
    m.lastFrameMs = 33;
    m.slideOffset = {1.0f, 2.0f, 3.0f};
    m.slideVelocity = {0.4f, 0.0f, 0.0f};
    m.slideAnchor = {50.0f, 60.0f, 0.0f};
}

std::vector<unsigned char> Saved(CMotionComponent& m)
{
    CMemoryStream stream(512);
    m.SaveSave(&stream);
    return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

TEST_F(MotionTest, CheckpointBlockHoldsTheFieldsInOrderAndReadsBack)
{
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f);
    FillSavedFields(*npc.motion);
    const std::vector<unsigned char> bytes = Saved(*npc.motion);
    ASSERT_EQ(bytes.size(), 268u);
    struct Field
    {
        std::size_t offset;
        std::vector<unsigned char> bytes;
    };
    const Field fields[] = {
        {0, {1}},                                                   // lastMoveFailed
        {1, {0, 0, 0, 2}},                                          // state
        {5, {0, 0, 0, 3}},                                          // dyingPhase
        {9, {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0}},      // direction
        {21, {0x42, 0xC8, 0, 0}},                                   // segmentLength 100
        {37, {0x40, 0x20, 0, 0}},                                   // travelled 2.5
        {77, {0x44, 0x16, 0, 0}},                                   // strafeLength 600
        {105, {0x43, 0x16, 0, 0}},                                  // jumpLength 150
        {121, {0x43, 0x20, 0, 0}},                                  // turnRate 160
        {137, {0x42, 0xA2, 0, 0}},                                  // yawLeft 81
        {149, {0x3E, 0x80, 0, 0, 0x3F, 0, 0, 0, 0x3F, 0x40, 0, 0}}, // reservedVector
        {161, {0, 0, 0, 9, 0, 0, 0, 1, 1}},                         // rotationFlags, status, lock
        {186, {0x3F, 0, 0, 0}},                                     // moveForward 0.5
        {194, {0, 0x42, 0xC8, 0, 0}},                               // chase, chaseTargetPosition.x
        {211, {0x3F, 0x4C, 0xCC, 0xCD}},                            // aimCentre 0.8
        {219, {1, 0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 0, 33}},            // outOfRange … lastFrameMs
        {232, {0x3F, 0x80, 0, 0}},                                  // slideOffset.x
        {256, {0x42, 0x48, 0, 0, 0x42, 0x70, 0, 0, 0, 0, 0, 0}},    // slideAnchor
    };
    for (const Field& f : fields)
        for (std::size_t i = 0; i < f.bytes.size(); ++i)
            EXPECT_EQ(bytes[f.offset + i], f.bytes[i]) << "offset " << f.offset + i;

    Npc& other = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 601);
    CMemoryStream in(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
    other.motion->SaveLoad(&in);
    EXPECT_EQ(Saved(*other.motion), bytes);
    EXPECT_EQ(other.motion->lookTarget, nullptr) << "the look target object is not saved";
}

TEST_F(MotionTest, HostileCheckpointBlocksAreReadSafely)
{
    Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f);
    FillSavedFields(*npc.motion);
    const std::vector<unsigned char> good = Saved(*npc.motion);

    // Cut blocks: the fields before the cut are read, the rest keep their values, and a line is
    // logged.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100}, good.size() - 1})
    {
        Npc& other = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 700 + static_cast<int>(cut));
        other.motion->slideAnchor = {-5.0f, -5.0f, -5.0f};
        vitrel::test::LogCapture log;
        CMemoryStream in(good.data(), static_cast<unsigned int>(cut), false);
        other.motion->SaveLoad(&in);
        EXPECT_FALSE(log.entries.empty()) << cut;
        EXPECT_EQ(other.motion->lastMoveFailed, cut >= 1) << cut;
        EXPECT_EQ(other.motion->state, cut >= 5 ? 2 : 0) << cut;
        EXPECT_TRUE(Near(other.motion->slideAnchor, -5.0f, -5.0f, -5.0f, 0.0f)) << cut;
    }

    // Unknown states and dying phases become 0.
    struct Case
    {
        int state;
        int phase;
        int wantState;
        int wantPhase;
    };
    for (const Case& c : {Case{12, 0, 0, 0}, Case{-1, 2, 0, 2}, Case{11, 5, 11, 0}, Case{9, -7, 9, 0}})
    {
        std::vector<unsigned char> bytes = good;
        for (int i = 0; i < 4; ++i)
        {
            bytes[1 + i] = static_cast<unsigned char>(static_cast<unsigned int>(c.state) >> (24 - 8 * i));
            bytes[5 + i] = static_cast<unsigned char>(static_cast<unsigned int>(c.phase) >> (24 - 8 * i));
        }
        Npc& other = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 800 + static_cast<int>(m_npcs.size()));
        vitrel::test::LogCapture log;
        CMemoryStream in(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
        other.motion->SaveLoad(&in);
        EXPECT_EQ(other.motion->state, c.wantState) << c.state;
        EXPECT_EQ(other.motion->dyingPhase, c.wantPhase) << c.phase;
        EXPECT_EQ(log.entries.size(),
                  static_cast<std::size_t>((c.wantState != c.state) + (c.wantPhase != c.phase)));
    }
}

} // namespace
} // namespace npctest
