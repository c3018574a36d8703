// Two soldiers in a writer-made level run automata whose states each test one condition or run one
// instruction; the tests move the player and the soldiers and read the states, the motion and the
// cover points frame by frame.

#include "SoldierLevelFixture.h"

#include "game/actors/CMotionComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/level/CZone.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"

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

} // namespace
} // namespace soldiertest
