/*
 * Moves an object along chains of waypoints and checks where each update leaves it. A test adds
 * waypoints to one zone, starts the follower on one of them by id, then feeds it milliseconds and
 * reads back position, target and remaining distance. Waypoints have to be added before the start,
 * because the start is what links them. The cases cover overshoot, restarting, legs that go
 * nowhere, a missing target and a zone unloaded on the way; the last one builds the component
 * through the factory.
 */
#include "game/combat/CFollowWaypointComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentFollowWaypoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// One zone of waypoints in a zones manager, and a moving object whose component 51 plays from a
/// record of the test's own.
struct WaypointWorld
{
    WaypointWorld()
    {
        zone = new CZone();
        zones.AddZone(zone);
        object.AddComponent(follower);
    }

    /// Adds waypoint `id` at `position` leading to `next` (negative: the chain ends there).
    CWayPointObject* AddWaypoint(int id, vector3df position, int next)
    {
        auto* waypoint = new CWayPointObject(zone);
        waypoint->m_id = id;
        waypoint->m_enabled = true;
        waypoint->m_position = position;
        waypoint->m_next = next;
        zone->AddWayPoint(waypoint);
        return waypoint;
    }

    /// Links the chains, then starts the follower at `first` with `speed` units per second.
    void Start(int first, int speed)
    {
        // Runs once all waypoints are in the zone, since `m_next` is an id and may name one added
        // later: waypoint 1 leads to 2 before 2 exists.
        for (CWayPointObject* waypoint : zone->GetWayPoints())
            waypoint->Init(zone);
        record.m_speed = speed;
        record.m_startWaypoint = first;
        follower->SetTemplate(&record);
        follower->Load(nullptr);
        follower->Init();
    }

    void ExpectAt(vector3df expected, const char* trace)
    {
        // Failures in this helper report its own lines, so the trace tells which call failed.
        SCOPED_TRACE(trace);
        EXPECT_NEAR(object.GetPosition().X, expected.X, 1e-3f);
        EXPECT_NEAR(object.GetPosition().Y, expected.Y, 1e-3f);
        EXPECT_NEAR(object.GetPosition().Z, expected.Z, 1e-3f);
    }

    // Members are destroyed in reverse order, so the object goes before the record its follower
    // was given and before the zones. The object must also precede `follower`, whose initializer
    // takes its address.
    CZonesManager zones;
    CZone* zone = nullptr;
    CComponentFollowWaypoint record;
    CGameObject object{7};
    CFollowWaypointComponent* follower = new CFollowWaypointComponent(&object);
};

class FollowWaypointTest : public ::testing::Test, protected WaypointWorld
{
protected:
    // Built after the WaypointWorld base and destroyed before it, so the world's constructor and
    // destructor run without this manager.
    GlobalEventManager events;
};

TEST_F(FollowWaypointTest, WalksTheChainKeepingTheOvershootAndStartsOver)
{
    CWayPointObject* first = AddWaypoint(1, {0.0f, 0.0f, 0.0f}, 2);
    CWayPointObject* second = AddWaypoint(2, {100.0f, 0.0f, 0.0f}, 3);
    CWayPointObject* third = AddWaypoint(3, {100.0f, 50.0f, 0.0f}, -1);
    // Away from every waypoint, so the next check proves that starting moves the object.
    object.SetPosition({-30.0f, 8.0f, 1.0f});
    Start(1, 40);
    ExpectAt({0.0f, 0.0f, 0.0f}, "put on the first waypoint");
    EXPECT_EQ(follower->GetTargetWaypoint(), first);

    // 40 units per second. From (120, 0, 0) the leg to (100, 50, 0) has length sqrt(2900) and the
    // direction (-20, 50, 0) / 53.851648 = (-0.371391, 0.928477, 0).
    struct Frame
    {
        int ms;
        vector3df position;
        CWayPointObject* target;
        float remaining;
    };
    // The rows form one continuous run, so their order matters. In the sixth, 500 ms gives 20
    // units against 13.85 remaining: the chain ends and the surplus is dropped, not carried into
    // the new round.
    const Frame frames[] = {
        {1000, {0.0f, 0.0f, 0.0f}, second, 100.0f}, // the first leg has length 0
        {1000, {40.0f, 0.0f, 0.0f}, second, 60.0f},
        {1000, {80.0f, 0.0f, 0.0f}, second, 20.0f},
        {1000, {120.0f, 0.0f, 0.0f}, third, 53.851648f}, // 20 past the waypoint
        {1000, {105.144356f, 37.139068f, 0.0f}, third, 13.851648f},
        {500, {0.0f, 0.0f, 0.0f}, first, 0.0f}, // chain over: back to the start
        {1000, {0.0f, 0.0f, 0.0f}, second, 100.0f},
        {250, {10.0f, 0.0f, 0.0f}, second, 90.0f},
    };
    int frame = 0;
    for (const Frame& f : frames)
    {
        follower->Update(f.ms);
        const std::string trace = "frame " + std::to_string(frame++);
        ExpectAt(f.position, trace.c_str());
        EXPECT_EQ(follower->GetTargetWaypoint(), f.target) << trace;
        EXPECT_NEAR(follower->GetRemaining(), f.remaining, 1e-3f) << trace;
    }
}

TEST(FollowWaypointPlaceTest, ALoneWaypointOrASpeedOfZeroKeepsTheObjectInPlace)
{
    struct Case
    {
        const char* name;
        int next;
        int speed;
    };
    for (const Case& c : {Case{"one waypoint", -1, 40}, Case{"speed 0", 2, 0}})
    {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no follower state carries over.
        WaypointWorld world;
        CWayPointObject* only = world.AddWaypoint(1, {5.0f, -5.0f, 2.0f}, c.next);
        // Unlinked in the first case; in the second it is the next waypoint, yet never becomes the
        // target.
        world.AddWaypoint(2, {500.0f, 0.0f, 0.0f}, -1);
        world.Start(1, c.speed);
        for (int ms : {16, 1000, 33})
        {
            world.follower->Update(ms);
            world.ExpectAt({5.0f, -5.0f, 2.0f}, "after a frame");
            // A lone waypoint takes a zero-length leg back to itself; at speed 0 the leg never ends.
            EXPECT_EQ(world.follower->GetTargetWaypoint(), only);
        }
    }
}

TEST_F(FollowWaypointTest, WithoutATargetUpdatesDoNothing)
{
    AddWaypoint(1, {100.0f, 0.0f, 0.0f}, -1);
    // A negative id and an id that no waypoint has. On the second pass the first update meets a
    // follower already started with -1.
    for (int first : {-1, 42})
    {
        SCOPED_TRACE(first);
        object.SetPosition({3.0f, 4.0f, 5.0f});
        follower->Update(1000); // before Init
        Start(first, 40);
        follower->Update(1000);
        EXPECT_EQ(follower->GetTargetWaypoint(), nullptr);
        ExpectAt({3.0f, 4.0f, 5.0f}, "not moved");
    }
}

TEST_F(FollowWaypointTest, AWaypointUnloadedWithItsZoneIsForgottenAndTheObjectStops)
{
    AddWaypoint(1, {0.0f, 0.0f, 0.0f}, 2);
    AddWaypoint(2, {100.0f, 0.0f, 0.0f}, -1);
    Start(1, 40);
    // Has to precede the unload, or the follower would not hear its waypoints announced.
    events.UpdateEvents(0); // applies the follower's subscription
    // The first update only ends the zero-length leg; the second covers 40 units.
    follower->Update(1000);
    follower->Update(1000);
    ExpectAt({40.0f, 0.0f, 0.0f}, "on the way");

    zone->Unload(false); // announces and deletes both waypoints
    // Checked with no further `UpdateEvents`: the pointers are cleared during the unload itself.
    EXPECT_EQ(follower->GetTargetWaypoint(), nullptr);
    EXPECT_EQ(follower->GetFirstWaypoint(), nullptr);
    // Five seconds at 40 units would be 200, well past the old target at 100.
    for (int i = 0; i < 5; ++i)
        follower->Update(1000);
    ExpectAt({40.0f, 0.0f, 0.0f}, "stopped");
}

TEST(FollowWaypointMakerTest, TheCombatMakersBuildTheFollower)
{
    COMBAT_RegisterComponents();
    CGameObject object(1);
    // The component is not added to the object, so the pointer owns it and, declared later,
    // deletes it first.
    std::unique_ptr<IComponent> made(CComponentFactory::CreateComponent(51, &object, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CFollowWaypointComponent*>(made.get()), nullptr);
}

} // namespace
