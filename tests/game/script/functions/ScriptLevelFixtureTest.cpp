// The script test level itself: its objects are where the script tests expect them, and a script
// run in a thread waits and ends over the level's frames.

#include "ScriptLevelFixture.h"

#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

namespace scripttest
{
namespace
{

using ScriptLevelTest = ScriptLevelFixture;

TEST_F(ScriptLevelTest, HoldsTheObjectsZonesPortalsAndWaypointsTheScriptsName)
{
    CZonesManager* zones = Level()->GetZonesManager();
    for (int id : {ScriptLevel::kZoneA, ScriptLevel::kZoneB})
        EXPECT_NE(zones->FindZone(id), nullptr) << id;
    for (int id : {ScriptLevel::kPortalA, ScriptLevel::kPortalB})
        EXPECT_NE(zones->FindPortal(id), nullptr) << id;
    for (int id : {ScriptLevel::kWaypointA, ScriptLevel::kWaypointB})
        EXPECT_NE(zones->FindWayPoint(id), nullptr) << id;
    EXPECT_NE(Level()->FindSpawnPointInRooms(ScriptLevel::kSpawnPoint), nullptr);
    ASSERT_NE(Soldier(), nullptr);
    EXPECT_NE(Soldier()->GetAutomat(), nullptr);
    ASSERT_NE(Object(ScriptLevel::kSoldierB), nullptr);
    EXPECT_EQ(Object(ScriptLevel::kSoldierB)->GetZone(), static_cast<IZone*>(ZoneB()));
    EXPECT_NE(Door(), nullptr);
    EXPECT_NE(DoorAnimation(), nullptr);
    EXPECT_NE(PropAnimation(), nullptr);
    EXPECT_NE(PropMotion(), nullptr);
    EXPECT_NE(PropHealth(), nullptr);
    EXPECT_GE(Zone()->GetActiveCount(), 1);
    EXPECT_LT(ZoneB()->GetActiveCount(), 1);
    EXPECT_EQ(Level()->FindObject(0), Player());
    EXPECT_EQ(Level()->FindObject(ScriptLevel::kMissing), nullptr);
}

TEST_F(ScriptLevelTest, AScriptWaitsOverFramesAndEnds)
{
    // A timed wait as the wait functions yield it.
    ASSERT_EQ(RunScript("done = false; coroutine.yield(2, 100); done = true"), 1);
    EXPECT_TRUE(ScriptBusy());
    EXPECT_EQ(ScriptStatus(), 2);
    Frames(3);
    EXPECT_TRUE(ScriptBusy()) << "99 ms have passed";
    EXPECT_FALSE(Boolean("done"));
    Frame();
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Boolean("done"));
}

} // namespace
} // namespace scripttest
