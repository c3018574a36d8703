// The yard's second soldier on his patrol: given the first waypoint of the loop 5001-5004 by the
// level's start script, he runs the loop on the yard's navigation mesh, waypoint after waypoint,
// while the player is out of his sight; the first soldier stays where he stands.
#include "game/combat/CSoldierAIComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "tests/tools/demodata/DemoLevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vitrel::core::vector3df;
using DemoLevelPatrolTest = DemoLevelFixture;

/// The soldier AI takes a waypoint as reached within 120 units (squared distance below 14400).
constexpr float kReached = 120.0f;

TEST_F(DemoLevelPatrolTest, TheSecondSoldierWalksTheYardsWaypointLoopInOrder)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZonesManager* zones = level->GetZonesManager();
    CZone* yard = zones->FindZone(demodata::kRoomBZone);
    ASSERT_NE(yard, nullptr);
    CGameObject* soldier = yard->FindObject(demodata::kSoldierBId);
    CGameObject* other = yard->FindObject(demodata::kSoldierAId);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(other, nullptr);
    const vector3df otherStart = other->GetPosition();
    // The loop as the level gives it: each waypoint names the next, the last the first.
    std::vector<CWayPointObject*> loop;
    for (int i = 0; i < 4; ++i)
    {
        CWayPointObject* point = zones->FindWayPoint(demodata::kFirstWaypoint + i);
        ASSERT_NE(point, nullptr) << i;
        loop.push_back(point);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loop[static_cast<std::size_t>(i)]->GetNext(), loop[static_cast<std::size_t>((i + 1) % 4)]);
    // The player stays at the start, behind the closed door; the yard runs as if he looked in.
    yard->RegisterActive();

    auto* brain = dynamic_cast<CSoldierAIComponent*>(soldier->GetComponent(CSoldierAIComponent::kType));
    ASSERT_NE(brain, nullptr);

    // The waypoints he heads for, in turn; he takes the next one only on reaching the one before.
    std::vector<int> headedFor;
    const vector3df start = soldier->GetPosition();
    for (int frame = 0; frame < 900 && headedFor.size() < 6; ++frame)
    {
        Frame(*level);
        // The loop keeps him south of the way from the door to the exit (y = 500) and of the
        // exit's trigger (y up to 650).
        EXPECT_GT(soldier->GetPosition().Y, 650.0f) << frame;
        CWayPointObject* target = brain->GetWaypoint();
        ASSERT_NE(target, nullptr) << frame;
        if (!headedFor.empty() && headedFor.back() == target->m_id)
            continue;
        if (!headedFor.empty())
        {
            // He stands at the waypoint he leaves.
            CWayPointObject* left = zones->FindWayPoint(headedFor.back());
            const vector3df at = soldier->GetPosition();
            const vector3df flat(left->m_position.X, left->m_position.Y, at.Z);
            EXPECT_LT(at.getDistanceFrom(flat), kReached) << headedFor.back() << " at frame " << frame;
        }
        headedFor.push_back(target->m_id);
    }
    // From his place (1700, 750) he goes to 5001 first, then round the loop and on.
    const std::vector<int> expected = {5001, 5002, 5003, 5004, 5001, 5002};
    EXPECT_EQ(headedFor, expected);
    EXPECT_GT(soldier->GetPosition().getDistanceFrom(start), 100.0f);
    auto* otherBrain = dynamic_cast<CSoldierAIComponent*>(other->GetComponent(CSoldierAIComponent::kType));
    ASSERT_NE(otherBrain, nullptr);
    EXPECT_EQ(otherBrain->GetWaypoint(), nullptr);
    EXPECT_EQ(other->GetPosition(), otherStart);
}

} // namespace
