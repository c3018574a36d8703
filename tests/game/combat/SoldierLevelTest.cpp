// Two soldiers in a writer-made level run automata whose states each test one condition or run one
// instruction; the tests move the player and the soldiers and read the states, the motion and the
// cover points frame by frame.

#include "SoldierLevelFixture.h"

#include "game/actors/CMotionComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/level/CZone.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvMakeNoise.h"
#include "game/objects/GameRandom.h"
#include "game/combat/CNavPath.h"
#include "game/combat/CWeaponComponent.h"
#include "game/script/CLuaScriptManager.h"

extern "C"
{
#include <lua.h>
}

namespace soldiertest
{
namespace
{

using SoldierLevelTest = SoldierLevelFixture;

const std::vector<testsupport::GraphmlState> kIdle = {ProbeState("idle", {})};

TEST_F(SoldierLevelTest, SoldiersRegisterWhenTheirZoneBecomesActive)
{
    Load(Layout(), kIdle, kIdle);
    EXPECT_TRUE(m_controller->IsEnemyRegistered(Object(kSoldierA)));
    EXPECT_TRUE(m_controller->IsEnemyRegistered(Object(kSoldierB)));
    EXPECT_EQ(m_controller->GetEnemyCount(), 2);
}

TEST_F(SoldierLevelTest, DistanceConditionsAreStrict)
{
    // 49: the target closer than 140 units; 51: closer than 300. The player stands on the soldier's
    // facing axis.
    struct Case
    {
        float distance;
        int state49;
        int state51;
    };
    const Case cases[] = {{139.9f, 1, 1}, {140.0f, 0, 1}, {299.9f, 0, 1}, {300.0f, 0, 0}, {1000.0f, 0, 0}};
    Load(Layout(), Follow({49}), Follow({51}));
    // Soldier B stands at the origin too for this test: both measure from the same place.
    Object(kSoldierB)->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
    Frames(20);
    for (const Case& c : cases)
    {
        m_player->SetPosition(vector3df(0.0f, c.distance, 0.0f));
        Frame();
        EXPECT_EQ(State(kSoldierA), c.state49) << c.distance;
        EXPECT_EQ(State(kSoldierB), c.state51) << c.distance;
    }
}

TEST_F(SoldierLevelTest, HeardShotIsTrueOnceThenFollowsThePlayersShooting)
{
    // 0 -> 1 -> 2 on condition 44: a second true in a row would reach state 2.
    const std::vector<std::int32_t> heard = {44};
    Load(Layout(), {ProbeState("", {{heard, 1}}), ProbeState("", {{heard, 2}}), ProbeState("", {})}, kIdle);
    Frames(3);
    EXPECT_EQ(State(kSoldierA), 0);
    // What another soldier's shot does to this one.
    Soldier(kSoldierA)->heardShot = true;
    Frame();
    EXPECT_EQ(State(kSoldierA), 1);
    EXPECT_FALSE(Soldier(kSoldierA)->heardShot);
    Frames(3);
    EXPECT_EQ(State(kSoldierA), 1);
    Soldier(kSoldierA)->heardShot = true;
    Frame();
    EXPECT_EQ(State(kSoldierA), 2);
}

TEST_F(SoldierLevelTest, HeadHitLooksOnlyAtTheStepsFirstHurt)
{
    // Hit parts of the hurt events sent between two steps, and condition 57 in the next step.
    struct Case
    {
        std::vector<int> parts;
        int state;
    };
    const Case cases[] = {{{1}, 1}, {{2}, 0}, {{2, 1}, 0}, {{1, 2}, 1}, {{}, 0}};
    Load(Layout(), Follow({57}), Follow({56}));
    Frames(2);
    for (const Case& c : cases)
    {
        for (int part : c.parts)
        {
            // The record lives as long as the event, as the health component's does.
            CDamage damage;
            damage.m_hitPart = part;
            Object(kSoldierA)->GetComponent(CSoldierAIComponent::kType)->OnEvent(7, &damage);
            Object(kSoldierB)->GetComponent(CSoldierAIComponent::kType)->OnEvent(7, &damage);
        }
        Frame();
        EXPECT_EQ(State(kSoldierA), c.state) << c.parts.size();
        // 56: any hurt since the last step.
        EXPECT_EQ(State(kSoldierB), c.parts.empty() ? 0 : 1) << c.parts.size();
    }
}

TEST_F(SoldierLevelTest, HitsCountForFiftyMilliseconds)
{
    // Condition 58 == 2. Two bullets hit between frames; the step of each frame runs before the
    // frame drops hits older than 50 ms: the play clock is 33 ms on at the first frame (kept), 66
    // at the second (dropped after its step), so the third step sees none.
    Load(Layout(), Follow({8, 58, Value(2)}), kIdle);
    Frames(2);
    CGameObject bulletA(1);
    CGameObject bulletB(1);
    Soldier(kSoldierA)->PushHitTaken(&bulletA);
    Soldier(kSoldierA)->PushHitTaken(&bulletB);
    const int expected[] = {1, 1, 0};
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        EXPECT_EQ(State(kSoldierA), expected[frame]) << frame;
    }
}

TEST_F(SoldierLevelTest, JumpToCoverAllowsThirtyUnitsEitherWay)
{
    // Without a forward-jump clip the jump length is 0: the held cover must lie within 30 units
    // (inclusive) and in sight.
    const float distances[] = {30.0f, 30.5f, 0.0f, 29.0f, 31.0f};
    const int expected[] = {1, 0, 1, 1, 0};
    Load(Layout(), Follow({67}), Follow({69}));
    Frames(2);
    EXPECT_EQ(State(kSoldierB), 0);
    CCoverPoint* cover = CoverAt(0.0f, 300.0f);
    ASSERT_NE(cover, nullptr);
    Soldier(kSoldierA)->cover = cover;
    Soldier(kSoldierB)->cover = CoverAt(0.0f, 400.0f);
    for (std::size_t i = 0; i < sizeof distances / sizeof distances[0]; ++i)
    {
        Object(kSoldierA)->SetPosition(vector3df(0.0f, 300.0f - distances[i], 0.0f));
        Frame();
        EXPECT_EQ(State(kSoldierA), expected[i]) << distances[i];
    }
    EXPECT_EQ(State(kSoldierB), 1);
}

TEST_F(SoldierLevelTest, ArrivingAtTheCoverStartsTheTimeInCover)
{
    // 77 inCover; 78 (timeInCover > 100 ms). The arrival is the motion's finished event within 50
    // units of the held point.
    Load(Layout(), Follow({77}), Follow({6, 78, Value(100)}));
    Frames(2);
    Soldier(kSoldierA)->cover = CoverAt(0.0f, 300.0f);
    Soldier(kSoldierB)->cover = CoverAt(0.0f, 400.0f);
    Object(kSoldierA)->SetPosition(vector3df(0.0f, 251.0f, 0.0f));
    Object(kSoldierB)->SetPosition(vector3df(0.0f, 351.0f, 0.0f));
    Motion(kSoldierA)->GetListeners().SendEvent(CMotionComponent::kEventMotionFinished, nullptr);
    Motion(kSoldierB)->GetListeners().SendEvent(CMotionComponent::kEventMotionFinished, nullptr);
    ASSERT_TRUE(Soldier(kSoldierA)->inCover);
    // The step sees the time before the frame adds its 33 ms: 0, 33, 66, 99, then 132 > 100.
    const int expectedB[] = {0, 0, 0, 0, 1};
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame();
        EXPECT_EQ(State(kSoldierA), 1) << frame;
        EXPECT_EQ(State(kSoldierB), expectedB[frame]) << frame;
    }
    EXPECT_EQ(Soldier(kSoldierB)->timeInCover, 5 * kFrameMs);
}

TEST_F(SoldierLevelTest, WalkingUpToTheTargetStopsAtMeleeRangeAndLeavesCover)
{
    Load(Layout(), RunOnFlag(22, 0), kIdle);
    Frames(20);
    CCoverPoint* cover = CoverAt(0.0f, 300.0f);
    Soldier(kSoldierA)->ReserveCover(cover);
    Soldier(kSoldierA)->scriptFlag2 = true;
    Frame();
    CMotionComponent* motion = Motion(kSoldierA);
    EXPECT_EQ(motion->state, 1);
    EXPECT_TRUE(motion->chase);
    EXPECT_EQ(motion->chaseTargetPosition, vector3df(0.0f, 1000.0f, 0.0f));
    EXPECT_EQ(motion->lookTarget, m_player);
    EXPECT_TRUE(motion->lockTarget);
    // The target is seen straight ahead: the end is the melee range short of it.
    ASSERT_NE(motion->path, nullptr);
    ASSERT_FALSE(motion->path->points.empty());
    const vector3df end = motion->path->points.back();
    EXPECT_NEAR(end.X, 0.0f, 0.01f);
    EXPECT_NEAR(end.Y, 1000.0f - kMeleeRange, 0.01f);
    EXPECT_EQ(Soldier(kSoldierA)->cover, nullptr);
    EXPECT_EQ(cover->reservedBy, nullptr);
}

TEST_F(SoldierLevelTest, SideJumpsLeaveTheCoverForwardJumpKeepsIt)
{
    Load(Layout(), RunOnFlag(28, 0), RunOnFlag(30, 0));
    Frames(20);
    CCoverPoint* coverA = CoverAt(0.0f, 300.0f);
    CCoverPoint* coverB = CoverAt(0.0f, 400.0f);
    Soldier(kSoldierA)->ReserveCover(coverA);
    Soldier(kSoldierB)->ReserveCover(coverB);
    Soldier(kSoldierA)->scriptFlag2 = true;
    Soldier(kSoldierB)->scriptFlag2 = true;
    Frame();
    EXPECT_EQ(Soldier(kSoldierA)->cover, nullptr);
    EXPECT_EQ(coverA->reservedBy, nullptr);
    EXPECT_EQ(Soldier(kSoldierB)->cover, coverB);
    EXPECT_EQ(coverB->reservedBy, Object(kSoldierB));
}

TEST_F(SoldierLevelTest, ChoosesTheNearestSafeCoverOfItsZoneNotBehindIt)
{
    // The player at (0, 1000) is the threat; the soldier at the origin faces it. Zone 1's points:
    // (0, −100) behind; (0, 200) facing the player (unsafe); (0, 300) and (0, 400) safe. Zone 2's
    // point at (0, 50) is nearer and safe but not in the soldier's zone.
    struct Case
    {
        const char* name;
        float searchDistance;
        /// (0, 300) reserved by the other soldier first.
        bool otherHolds300;
        /// The cover held before, or y < 0 for none.
        float heldY;
        float chosenY;
        bool changed;
    };
    const Case cases[] = {
        {"nearest safe ahead", 500.0f, false, -1.0f, 300.0f, true},
        {"another's reservation skipped", 500.0f, true, -1.0f, 400.0f, true},
        {"none in range keeps the old", 250.0f, false, 400.0f, 400.0f, false},
        {"choosing the held one again", 500.0f, false, 300.0f, 300.0f, false},
    };
    for (const Case& c : cases)
    {
        Layout layout;
        layout.coverSearchDistance = c.searchDistance;
        Load(layout, RunOnFlag(33, 2), kIdle);
        Frames(3);
        if (c.otherHolds300)
            Soldier(kSoldierB)->ReserveCover(CoverAt(0.0f, 300.0f));
        if (c.heldY >= 0.0f)
            Soldier(kSoldierA)->ReserveCover(CoverAt(0.0f, c.heldY));
        Soldier(kSoldierA)->scriptFlag2 = true;
        Frame();
        CCoverPoint* chosen = CoverAt(0.0f, c.chosenY);
        EXPECT_EQ(Soldier(kSoldierA)->cover, chosen) << c.name;
        EXPECT_EQ(chosen->reservedBy, Object(kSoldierA)) << c.name;
        EXPECT_EQ(Soldier(kSoldierA)->coverChanged, c.changed) << c.name;
        // A change runs to the new point with the instruction's approach mode.
        EXPECT_EQ(Motion(kSoldierA)->state, c.changed ? 2 : 0) << c.name;
        EXPECT_EQ(Motion(kSoldierA)->coverApproachMode, c.changed ? 2 : 0) << c.name;
        if (c.otherHolds300)
        {
            EXPECT_EQ(CoverAt(0.0f, 300.0f)->reservedBy, Object(kSoldierB)) << c.name;
        }
    }
}

TEST_F(SoldierLevelTest, EqualCoverDistancesKeepTheOrderTheLastChoiceLeft)
{
    // Two safe points, listed (300, 0) then (-300, 0). From (-100, 0) the second is the nearer and
    // is chosen, which leaves it first in the zone's sorted list. Back at the origin both lie 300
    // away: the tie keeps that order, so the held point is chosen again and nothing changes.
    Layout layout;
    layout.coversA = {{300.0f, 0.0f, 180.0f}, {-300.0f, 0.0f, 180.0f}};
    Load(layout, kIdle, kIdle);
    Frames(3);
    CCoverPoint* right = CoverAt(300.0f, 0.0f);
    CCoverPoint* left = CoverAt(-300.0f, 0.0f);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    CSoldierAIComponent* soldier = Soldier(kSoldierA);
    Object(kSoldierA)->SetPosition(vector3df(-100.0f, 0.0f, 0.0f));
    soldier->SA_ProcessScriptInstruction(33, 2);
    ASSERT_EQ(soldier->cover, left);
    EXPECT_TRUE(soldier->coverChanged);

    Object(kSoldierA)->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
    soldier->SA_ProcessScriptInstruction(33, 2);
    EXPECT_EQ(soldier->cover, left);
    EXPECT_FALSE(soldier->coverChanged);
    EXPECT_EQ(right->reservedBy, nullptr);
}

TEST_F(SoldierLevelTest, NewPositionIsDrawnBehindTheSoldier)
{
    // Seed 12345: the first two draws are 1337 and 1084. Short (arg 2): k = 1337 mod 15 = 2 and
    // 1084 mod 100 = 84 > 49, so −2 degrees; long (arg 1): k = 1337 mod 30 = 17, −(17 + 30) = −47
    // degrees. The backward vector (0, −1) turned by the angle, times 300.
    struct Case
    {
        int arg;
        int motionState;
        float x;
        float y;
    };
    const Case cases[] = {{2, 1, -10.469849f, -299.817248f}, {1, 2, -219.406110f, -204.599508f}};
    Load(Layout(), kIdle, kIdle);
    Frames(20);
    for (const Case& c : cases)
    {
        Motion(kSoldierA)->StopMotion(false);
        g_nRandomSeed = 12345;
        Soldier(kSoldierA)->SA_ProcessScriptInstruction(35, c.arg);
        CMotionComponent* motion = Motion(kSoldierA);
        EXPECT_EQ(motion->state, c.motionState) << c.arg;
        EXPECT_TRUE(motion->chase);
        EXPECT_EQ(motion->chaseTargetPosition, vector3df(0.0f, 1000.0f, 0.0f));
        ASSERT_FALSE(motion->path->points.empty());
        EXPECT_NEAR(motion->path->points.back().X, c.x, 0.001f) << c.arg;
        EXPECT_NEAR(motion->path->points.back().Y, c.y, 0.001f) << c.arg;
    }
}

TEST_F(SoldierLevelTest, ReloadFillsTheEmptyClip)
{
    // A reloads (36); B shows whether its clip is empty (41).
    Load(Layout(), RunOnFlag(36, 0), Follow({41}));
    Frames(2);
    ASSERT_NE(Soldier(kSoldierA)->weapon, nullptr);
    ASSERT_NE(Soldier(kSoldierB)->weapon, nullptr);
    EXPECT_EQ(State(kSoldierB), 0);
    Soldier(kSoldierA)->weapon->SetAmmo(0);
    Soldier(kSoldierB)->weapon->SetAmmo(0);
    Soldier(kSoldierA)->scriptFlag2 = true;
    Frame();
    EXPECT_EQ(Soldier(kSoldierA)->weapon->GetAmmo(), kClipSize);
    EXPECT_EQ(State(kSoldierB), 1);
}

TEST_F(SoldierLevelTest, CrouchInstructionSetsThePosture)
{
    // B's running state is the soldier's idle kind (type 2), read with the object state's layout.
    std::vector<testsupport::GraphmlState> standUp = RunOnFlag(44, 0);
    standUp[1].type = 2;
    Load(Layout(), RunOnFlag(44, 1), standUp);
    Frames(2);
    Soldier(kSoldierA)->crouchRequested = true;
    Soldier(kSoldierB)->crouched = true;
    Soldier(kSoldierB)->standRequested = true;
    Soldier(kSoldierA)->scriptFlag2 = true;
    Soldier(kSoldierB)->scriptFlag2 = true;
    Frame();
    EXPECT_TRUE(Soldier(kSoldierA)->crouched);
    EXPECT_FALSE(Soldier(kSoldierA)->crouchRequested);
    EXPECT_FALSE(Soldier(kSoldierB)->crouched);
    EXPECT_FALSE(Soldier(kSoldierB)->standRequested);
}

TEST_F(SoldierLevelTest, ANoiseExactlyAtItsRadiusIsNotHeard)
{
    Load(Layout(), Follow({71}), Follow({71}));
    Frames(2);
    // Soldier A at the origin, soldier B at (500, 0): the same noise 200 units from each.
    Object(kSoldierA)->raiseAsync(EvMakeNoise(vector3df(0.0f, 200.0f, 0.0f), 200));
    Object(kSoldierB)->raiseAsync(EvMakeNoise(vector3df(500.0f, 200.0f, 0.0f), 201));
    Frame();
    EXPECT_FALSE(Soldier(kSoldierA)->heardNoise);
    EXPECT_EQ(State(kSoldierA), 0);
    EXPECT_TRUE(Soldier(kSoldierB)->heardNoise);
    EXPECT_EQ(State(kSoldierB), 1);
}

int WaitForEvent(lua_State* L)
{
    // What the game's script function does: yield with the event wait kind and the name.
    const int count = lua_gettop(L);
    lua_pushinteger(L, 4);
    lua_insert(L, 1);
    return lua_yield(L, count + 1);
}

TEST_F(SoldierLevelTest, AScriptWaitingForAllEnemiesDeadResumesAfterTheLastDeath)
{
    Load(Layout(), kIdle, kIdle);
    m_scripts->RegisterCFunction("WaitForEvent", &WaitForEvent);
    const std::string source = "function w() WaitForEvent('AllEnemiesDead'); done = 1 end";
    ASSERT_EQ(m_scripts->LoadFromBuffer(source.data(), static_cast<int>(source.size()), "test", true), 0);
    m_scripts->StartFunction(m_scripts->GetFuncRef("w"), 0, nullptr);
    auto done = [this]()
    {
        lua_getglobal(m_scripts->GetState(), "done");
        const bool set = !lua_isnil(m_scripts->GetState(), -1);
        lua_settop(m_scripts->GetState(), 0);
        return set;
    };
    const auto kill = [this](std::int32_t id)
    {
        CDamage damage;
        damage.m_amount = 1000.0f;
        Object(id)->ReceiveDamage(damage);
    };
    kill(kSoldierA);
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        m_scripts->Update(kFrameMs);
    }
    EXPECT_FALSE(m_controller->IsEnemyRegistered(Object(kSoldierA)));
    EXPECT_FALSE(done());
    kill(kSoldierB);
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        m_scripts->Update(kFrameMs);
    }
    EXPECT_EQ(m_controller->GetEnemyCount(), 0);
    EXPECT_TRUE(done());
}

} // namespace
} // namespace soldiertest
