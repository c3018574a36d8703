// The demo level loaded by the game's loading state from the demo set's archives, mounted as the
// start-up mounts them: the player, the soldiers and the civilian are made from the object
// library with their scenes, animations, automata and weapons, and nothing of the actors' files
// logs an error on the way.
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CCivilianAIComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/script/StateAutomat.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/tools/demodata/DemoLevelFixture.h"
#include "tools/demodata/actors/ActorIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using DemoLevelActorsTest = DemoLevelFixture;

/// Whether a log line is about the actors' files or the components made from their templates.
bool NamesAnActorsFile(const std::string& line)
{
    for (const char* part : {"gol.bin",
                             ".graphml",
                             demodata::kSoldierAMesh,
                             demodata::kSoldierBMesh,
                             demodata::kCivilianMesh,
                             demodata::kPlayerMesh,
                             demodata::kPistolMesh,
                             demodata::kRifleMesh,
                             demodata::kSoldierWeaponMesh,
                             demodata::kAmmoBoxMesh,
                             demodata::kRiflePickupMesh,
                             demodata::kMaterialSets,
                             "CSoldierAIComponent",
                             "CCivilianAIComponent",
                             "PlayerComponent",
                             "player control",
                             "CWeapon",
                             "NPCAnimation",
                             "Body animation",
                             "Animation set",
                             "Animator set",
                             "CAnimationComponent",
                             "CHealthComponent",
                             "Object material set",
                             "CTargetable",
                             "CMotionComponent",
                             "CAwareness",
                             "StateAutomat",
                             "CPickable",
                             "CBullet"})
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

TEST_F(DemoLevelActorsTest, TheLevelMakesThePlayerAndTheCharactersFromTheLibrary)
{
    vitrel::test::LogCapture log;
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    for (int frame = 0; frame < 30; ++frame)
        Frame(*level);

    CGameObject* player = level->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(dynamic_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType)), nullptr);
    ASSERT_NE(player->GetSceneNode(), nullptr);
    // The arsenal holds the level's starting weapons, the pistol in hand.
    CWeaponManager* arsenal = level->GetWeaponManager();
    ASSERT_NE(arsenal, nullptr);
    EXPECT_EQ(arsenal->GetCurrentWeaponID(), demodata::kPistolTemplate);
    EXPECT_NE(arsenal->GetWeaponObjectFromID(demodata::kRifleTemplate), nullptr);

    for (int id : {demodata::kSoldierATemplate, demodata::kSoldierBTemplate})
    {
        SCOPED_TRACE(id);
        const std::vector<CGameObject*> soldiers = ObjectsOf(*level, id);
        ASSERT_EQ(soldiers.size(), 1u);
        auto* brain =
            dynamic_cast<CSoldierAIComponent*>(soldiers[0]->GetComponent(CSoldierAIComponent::kType));
        ASSERT_NE(brain, nullptr);
        EXPECT_NE(brain->weapon, nullptr);
        EXPECT_NE(soldiers[0]->GetSceneNode(), nullptr);
        EXPECT_NE(soldiers[0]->GetComponent(NPCAnimationComponent::kType), nullptr);
    }
    const std::vector<CGameObject*> civilians = ObjectsOf(*level, demodata::kCivilianTemplate);
    ASSERT_EQ(civilians.size(), 1u);
    EXPECT_NE(civilians[0]->GetComponent(CCivilianAIComponent::kType), nullptr);

    for (const vitrel::test::LogCapture::SEntry& entry : log.entries)
        if (entry.level >= vitrel::ELL_WARNING)
        {
            EXPECT_FALSE(NamesAnActorsFile(entry.text)) << entry.text;
        }
}

TEST_F(DemoLevelActorsTest, SoldiersFireOneRoundASecondAtThePlayerInSight)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(ToTheYard(*level), nullptr);
    auto* health = dynamic_cast<CHealthComponent*>(level->GetPlayer()->m_healthComponent);
    ASSERT_NE(health, nullptr);
    const float before = health->GetHealth();
    // 300 frames of 33 ms: 9.9 s. A soldier fires on seeing the player, then once the second
    // after each round has passed, which the 33 ms steps make every 32nd frame (1056 ms): 10
    // rounds when it sees the player at once, 9 when it takes up to 12 frames to.
    for (int frame = 0; frame < 300; ++frame)
        Frame(*level);
    // Some of the rounds hit: the player's hit bodies stand where the player does.
    EXPECT_LT(health->GetHealth(), before);
    for (int id : {demodata::kSoldierATemplate, demodata::kSoldierBTemplate})
        for (CGameObject* soldier : ObjectsOf(*level, id))
        {
            SCOPED_TRACE(id);
            auto* brain =
                dynamic_cast<CSoldierAIComponent*>(soldier->GetComponent(CSoldierAIComponent::kType));
            ASSERT_NE(brain, nullptr);
            ASSERT_NE(brain->GetAutomat(), nullptr);
            EXPECT_GT(brain->GetAutomat()->GetStateId(brain->GetAutomat()->GetCurrentState()), 0);
            ASSERT_NE(brain->weapon, nullptr);
            const int fired = 12 - brain->weapon->clipAmmo;
            EXPECT_GE(fired, 9);
            EXPECT_LE(fired, 10);
        }
}

TEST_F(DemoLevelActorsTest, PistolRoundsAtASoldiersChestKillHim)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    CGameObject* player = level->GetPlayer();
    const std::vector<CGameObject*> soldiers = ObjectsOf(*level, demodata::kSoldierATemplate);
    ASSERT_EQ(soldiers.size(), 1u);
    CGameObject* soldier = soldiers[0];
    auto* health = dynamic_cast<CHealthComponent*>(soldier->m_healthComponent);
    ASSERT_NE(health, nullptr);
    CWeaponComponent* pistol = level->GetWeaponManager()->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    Frame(*level);
    // Rounds from the player's eyes at the soldier's chest, a few frames apart.
    int rounds = 0;
    for (; rounds < 12 && !soldier->IsDead(); ++rounds)
    {
        pistol->wielder = player;
        const vitrel::core::vector3df eye =
            player->GetPosition() + vitrel::core::vector3df(0.0f, 0.0f, 160.0f);
        const vitrel::core::vector3df chest =
            soldier->GetPosition() + vitrel::core::vector3df(0.0f, 0.0f, 125.0f);
        pistol->Shoot(vitrel::core::line3df(eye, eye + (chest - eye) * 3.0f), yard);
        for (int frame = 0; frame < 5; ++frame)
            Frame(*level);
    }
    // 100 health, 25 to 35 a round at the chest: the third or the fourth round kills. A round that
    // strays (one in ten, by up to 1 degree) still meets the chest at this distance.
    EXPECT_TRUE(soldier->IsDead());
    EXPECT_LE(health->GetHealth(), 0.0f);
    EXPECT_GE(rounds, 3);
    EXPECT_LE(rounds, 4);
}

// The exit at the yard's far end ends the mission only once both soldiers of the yard are dead:
// reached before, it does nothing; the player standing in it when the last soldier falls completes
// the mission then, without stepping out and in again.
TEST_F(DemoLevelActorsTest, TheExitEndsTheMissionOnlyOnceTheYardIsCleared)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(ToTheYard(*level), nullptr);
    CGameObject* player = level->GetPlayer();
    Frame(*level);
    // Into the exit trigger (1850, 500) with both soldiers alive, and a while in it.
    player->SetPosition(vitrel::core::vector3df(1850.0f, 500.0f, 0.0f));
    for (int frame = 0; frame < 30; ++frame)
        Frame(*level);
    EXPECT_FALSE(level->IsEndLevelRequested());

    std::vector<CGameObject*> soldiers = ObjectsOf(*level, demodata::kSoldierATemplate);
    for (CGameObject* soldier : ObjectsOf(*level, demodata::kSoldierBTemplate))
        soldiers.push_back(soldier);
    ASSERT_EQ(soldiers.size(), 2u);
    CDamage kill;
    kill.m_amount = 10000.0f;
    kill.m_damageType = 15;
    kill.m_attacker = player;
    // One soldier dead is not enough.
    soldiers[0]->ReceiveDamage(kill);
    for (int frame = 0; frame < 30; ++frame)
        Frame(*level);
    ASSERT_TRUE(soldiers[0]->IsDead());
    EXPECT_FALSE(level->IsEndLevelRequested());
    // The second one falls while the player still stands in the exit.
    soldiers[1]->ReceiveDamage(kill);
    for (int frame = 0; frame < 30 && !level->IsEndLevelRequested(); ++frame)
        Frame(*level);
    ASSERT_TRUE(soldiers[1]->IsDead());
    EXPECT_TRUE(level->IsEndLevelRequested());
}

} // namespace
