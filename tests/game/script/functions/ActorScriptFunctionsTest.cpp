// The script functions on the AI, enemies and the player, run as Lua text in script threads on the
// script test level.

#include "ScriptLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CAwarenessComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CEnemySpawnPointComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvMakeNoise.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/IComponentEventListener.h"
#include "game/script/CLuaScriptManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <memory>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace scripttest
{
namespace
{

class ActorScriptFunctionsTest : public ScriptLevelFixture
{
protected:
    /// Runs `body` and expects it to run to its end within the call.
    void Run(const std::string& body)
    {
        ASSERT_EQ(RunScript(body), 1) << body;
        EXPECT_FALSE(ScriptBusy()) << body;
    }

    CGameObject* SoldierObject() const { return Object(ScriptLevel::kSoldier); }
    CAwarenessComponent* Awareness() const
    {
        return dynamic_cast<CAwarenessComponent*>(SoldierObject()->GetComponent(CAwarenessComponent::kType));
    }
    CMotionComponent* SoldierMotion() const
    {
        return dynamic_cast<CMotionComponent*>(SoldierObject()->GetComponent(CMotionComponent::kType));
    }

    /// Makes sure the level's own object library, from which pools and soldiers make their
    /// objects, holds the level's templates, and that the pool of the spawn point's soldier holds a
    /// real soldier.
    void UseLevelLibrary()
    {
        CGameObjectManager* library = Level()->GetGameObjectManager();
        ASSERT_NE(library, nullptr);
        if (library->GetComponentTemplateFromObject(ScriptLevel::kSoldierTemplate,
                                                    CSoldierAIComponent::kType) != nullptr)
            return;
        std::ifstream in(m_root + "/gol.bin", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        CMemoryStream stream(static_cast<int>(bytes.size()) + 1);
        stream.WriteData(bytes.data(), static_cast<int>(bytes.size()));
        stream.SetPos(0);
        ASSERT_TRUE(library->Load(&stream));
        CPool* pool = Level()->FindPool(ScriptLevel::kSoldierTemplate);
        ASSERT_NE(pool, nullptr);
        pool->ReleaseFreeElements();
        pool->Init();
    }

    CEnemySpawnPointComponent* Spawner() const
    {
        CGameObject* object = Object(ScriptLevel::kEnemySpawner);
        return dynamic_cast<CEnemySpawnPointComponent*>(
            object->GetComponent(CEnemySpawnPointComponent::kType));
    }
};

/// Keeps the global events of one id that reach it.
class EventRecorder : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override
    {
        if (event->m_id == EvMakeNoise::kId)
        {
            const auto* noise = static_cast<const EvMakeNoise*>(event);
            noises.push_back({noise->m_position, noise->m_radius});
        }
        if (event->m_id == EvSlowMotion::ID)
        {
            const auto* slow = static_cast<const EvSlowMotion*>(event);
            jumps.push_back({slow->m_tapped, slow->m_dragX, slow->m_dragY});
        }
    }
    struct Noise
    {
        vector3df position;
        int radius;
    };
    struct Jump
    {
        bool tapped;
        int dragX;
        int dragY;
    };
    std::vector<Noise> noises;
    std::vector<Jump> jumps;
};

/// A death handler: when its object dies, runs `action` inside the death.
class DeathHandler : public IComponentEventListener
{
public:
    explicit DeathHandler(std::function<void()> action) : m_action(std::move(action)) {}
    void OnEvent(int id, const void*) override
    {
        if (id == 10)
            m_action();
    }
    int GetType() const override { return 101; }

private:
    std::function<void()> m_action;
};

// ---- Enemies and AI ----

TEST_F(ActorScriptFunctionsTest, SoldierFunctionsReachTheSoldiersComponents)
{
    CSoldierAIComponent* soldier = Soldier();
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"EnableAI(400, false)", [&] { EXPECT_FALSE(soldier->IsAutomatEnabled()); }},
        // 0 is true; numeric strings name the object.
        {"EnableAI('400', 0)", [&] { EXPECT_TRUE(soldier->IsAutomatEnabled()); }},
        // An explicit nil is a present, false flag.
        {"EnableAI(400, nil)", [&] { EXPECT_FALSE(soldier->IsAutomatEnabled()); }},
        {"ResetStateAutomat(400)", [&] { EXPECT_TRUE(soldier->IsAutomatEnabled()); }},
        {"SetShootTarget(400, 310)",
         [&] { EXPECT_EQ(Awareness()->GetShootTarget(), Object(ScriptLevel::kProp)); }},
        // Id 0 clears the target instead of naming the player.
        {"SetShootTarget(400, 0)", [&] { EXPECT_EQ(Awareness()->GetShootTarget(), nullptr); }},
        {"SetShootTarget(400, 310) SetShootTarget(400, 9999)",
         [&] { EXPECT_EQ(Awareness()->GetShootTarget(), nullptr); }},
        {"ForceNoAim(400)", [&] { EXPECT_TRUE(SoldierMotion()->relaxed); }},
        {"ForceNoAim(400, false)", [&] { EXPECT_FALSE(SoldierMotion()->relaxed); }},
        {"ShowNPCWeapon(400, false)", [&] { EXPECT_FALSE(soldier->primaryWeapon->IsVisible()); }},
        {"ShowNPCWeapon(400)", [&] { EXPECT_TRUE(soldier->primaryWeapon->IsVisible()); }},
        {"SetAlertLevel(400, 2)", [&] { EXPECT_EQ(soldier->GetAlertLevel(), 2); }},
        // Numeric strings are truncated toward zero.
        {"SetAlertLevel(400, '-3.9')", [&] { EXPECT_EQ(soldier->GetAlertLevel(), -3); }},
    };
    ASSERT_NE(soldier->primaryWeapon, nullptr);
    for (const auto& [script, check] : cases)
    {
        SCOPED_TRACE(script);
        Run(script);
        check();
    }
}

TEST_F(ActorScriptFunctionsTest, SoldierFunctionsWithoutTheirObjectOrComponentDoNothing)
{
    CSoldierAIComponent* soldier = Soldier();
    Run("SetShootTarget(400, 310) ForceNoAim(400, true)");
    // The prop (310) has a motion but no soldier AI or awareness; 9999 names nothing; nil reads 0,
    // which is the player (no soldier AI either).
    Run("r1 = EnableAI(9999, false) r2 = EnableAI(310, false) r3 = EnableAI(nil, false)"
        " ResetStateAutomat(9999) NPCShoot(9999) NPCShoot(310) ShowNPCWeapon(9999, false)"
        " SetShootTarget(9999, 0) SetShootTarget(310, 0) ForceNoAim(9999, false) ForceNoAim(0, false)"
        " SetNPCMoveSpeed(9999, 2) SetNPCMoveSpeed(400, 2) SetTergetableForPlayer(9999)"
        " r4 = SetTergetableForPlayer(400)");
    for (const char* name : {"r1", "r2", "r3", "r4"})
        EXPECT_TRUE(IsNil(name)) << name;
    EXPECT_TRUE(soldier->IsAutomatEnabled());
    EXPECT_EQ(Awareness()->GetShootTarget(), Object(ScriptLevel::kProp));
    EXPECT_TRUE(SoldierMotion()->relaxed);
}

TEST_F(ActorScriptFunctionsTest, NPCShootFiresTheSoldiersWeaponAtItsTarget)
{
    CSoldierAIComponent* soldier = Soldier();
    ASSERT_NE(soldier->primaryWeapon, nullptr);
    if (soldier->weapon == nullptr)
    {
        // The soldier was made before its weapons' templates reached the level's library: arm it
        // again from the library.
        UseLevelLibrary();
        delete soldier->primaryWeapon;
        delete soldier->secondaryWeapon;
        soldier->primaryWeapon = soldier->secondaryWeapon = nullptr;
        soldier->InitWeapons();
    }
    ASSERT_NE(soldier->weapon, nullptr);
    const int before = soldier->weapon->GetAmmo();
    ASSERT_GT(before, 0);
    // Without a current target the soldier fires ahead.
    Awareness()->SetCurrentTarget(nullptr);
    Run("NPCShoot(400)");
    EXPECT_EQ(soldier->weapon->GetAmmo(), before - 1);
    Awareness()->SetCurrentTarget(Player());
    Run("NPCShoot('400')");
    EXPECT_EQ(soldier->weapon->GetAmmo(), before - 2);
}

// DistanceToPlayer works in 32-bit floats: (0, 600, 0) against (0.1, 0.2, 0.3) gives the float
// 599.800048828125, where doubles would give 599.80008336.
TEST_F(ActorScriptFunctionsTest, DistanceToPlayerIsTheFloatDistanceAndNilWithoutObject)
{
    ASSERT_EQ(SoldierObject()->GetPosition(), vector3df(0.0f, 600.0f, 0.0f));
    Place(vector3df(0.1f, 0.2f, 0.3f));
    Run("d = DistanceToPlayer(400) self = DistanceToPlayer(0) missing = DistanceToPlayer(9999)"
        " count = select('#', DistanceToPlayer(9999))");
    EXPECT_EQ(Number("d"), 599.800048828125);
    EXPECT_EQ(Number("self"), 0.0);
    EXPECT_TRUE(IsNil("missing"));
    EXPECT_EQ(Number("count"), 0.0); // no value at all, not even nil
}

TEST_F(ActorScriptFunctionsTest, EnemyCountAndLevelFlags)
{
    Run("n = GetNoEnemies() shots = EnemyShotsWereFired()");
    EXPECT_EQ(Number("n"), 1.0); // the soldier of the active zone
    EXPECT_EQ(TypeOf("shots"), "boolean");
    EXPECT_FALSE(Boolean("shots"));
    CAIController::Singleton->UnregisterEnemy(SoldierObject());
    Level()->SetEnemyShotsFired();
    Run("n = GetNoEnemies() shots = EnemyShotsWereFired()");
    EXPECT_EQ(Number("n"), 0.0);
    EXPECT_TRUE(Boolean("shots"));

    Run("SetMaxSpawnedEnemies('7')");
    EXPECT_EQ(Level()->GetMaxSpawnedEnemies(), 7);
    Run("SetMaxSpawnedEnemies(3.9)");
    EXPECT_EQ(Level()->GetMaxSpawnedEnemies(), 3);
    Run("EnableDeathCam(false)");
    EXPECT_FALSE(Level()->GetDeathCam());
    Run("EnableDeathCam(0)");
    EXPECT_TRUE(Level()->GetDeathCam());
}

// Soldiers of the active zone die, the one of the inactive zone lives. A death handler that moves
// objects in the middle of the walk makes nobody escape and nothing dangle: here the second
// character's death takes the (already dead) soldier, which lies before it in the zone's list, out
// of the zone and brings 64 objects in, so that the zone's list shrinks, grows and moves in memory.
TEST_F(ActorScriptFunctionsTest, KillAllEnabledEnemiesHitsTheSoldiersOfActiveZonesOnly)
{
    npctest::Npc& second = AddNpc(vector3df(200.0f, 200.0f, 0.0f), 0.0f, 501);
    npctest::Npc& third = AddNpc(vector3df(-200.0f, 200.0f, 0.0f), 0.0f, 502);
    Zone()->UpdateAddRemoveLists();
    CGameObject* away = Object(ScriptLevel::kSoldierB);
    ASSERT_NE(away, nullptr);
    ASSERT_EQ(away->GetZone(), ZoneB());
    ASSERT_GT(Zone()->GetActiveCount(), 0);
    ASSERT_EQ(ZoneB()->GetActiveCount(), 0);

    CGameObject* soldier = SoldierObject();
    DeathHandler handler(
        [&]
        {
            soldier->SetZone(ZoneB());
            for (int i = 0; i < 64; ++i)
                (new CGameObject(static_cast<short>(0)))->SetZone(Zone()); // the zone owns them
            Zone()->UpdateAddRemoveLists();
            ZoneB()->UpdateAddRemoveLists();
        });
    auto* secondHealth =
        dynamic_cast<CHealthComponent*>(second.object->GetComponent(CHealthComponent::kType));
    ASSERT_NE(secondHealth, nullptr);
    secondHealth->GetDeathListeners().AddComponent(&handler);

    Run("KillAllEnabledEnemies()");
    EXPECT_TRUE(soldier->IsDead());
    EXPECT_TRUE(second.object->IsDead());
    EXPECT_TRUE(third.object->IsDead());
    EXPECT_FALSE(away->IsDead());
    // Objects without a soldier AI are not hit.
    EXPECT_FALSE(Object(ScriptLevel::kProp)->IsDead());
    EXPECT_FALSE(Player()->IsDead());
    secondHealth->GetDeathListeners().RemoveComponent(&handler);
}

// The spawn point functions on a real enemy spawn point (one enemy at most, one alive at a time)
// whose level pool holds one soldier: the level's budget of spawned enemies holds it back until a script
// raises it; then the enemy is spawned, killed and despawned.
TEST_F(ActorScriptFunctionsTest, SpawnPointFunctionsFollowARealSpawnPoint)
{
    UseLevelLibrary();
    CEnemySpawnPointComponent* spawner = Spawner();
    ASSERT_NE(spawner, nullptr);
    const char* query = "spawned = AllEnemiesWereSpawned(410) dead = AllSpawnedEnemiesAreDead('410')"
                        " none = AllEnemiesWereSpawned(400) missing = AllSpawnedEnemiesAreDead(9999)";

    Run("SetMaxSpawnedEnemies(0)");
    Frames(3);
    Run(query);
    EXPECT_TRUE(spawner->GetSpawnedEnemies().empty());
    EXPECT_EQ(TypeOf("spawned"), "boolean");
    EXPECT_FALSE(Boolean("spawned"));
    EXPECT_EQ(TypeOf("dead"), "boolean");
    EXPECT_FALSE(Boolean("dead")); // the spawn point is enabled and has not spawned all
    EXPECT_TRUE(IsNil("none"));    // the soldier is no spawn point
    EXPECT_TRUE(IsNil("missing"));

    Run("SetMaxSpawnedEnemies(5)");
    Frames(2);
    ASSERT_EQ(spawner->GetSpawnedEnemies().size(), 1u);
    CGameObject* enemy = spawner->GetSpawnedEnemies().front();
    Run(query);
    EXPECT_TRUE(Boolean("spawned"));
    EXPECT_FALSE(Boolean("dead"));

    Run("KillAllEnabledEnemies()");
    EXPECT_TRUE(enemy->IsDead());
    Run(query);
    EXPECT_TRUE(Boolean("dead"));

    Run("DespawnEnemies()");
    EXPECT_TRUE(spawner->GetSpawnedEnemies().empty());
    EXPECT_FALSE(enemy->IsEnabled());
    EXPECT_EQ(enemy->GetZone(), nullptr);
}

TEST_F(ActorScriptFunctionsTest, MakeNoiseAndForwardJumpRaiseTheirEventsAtTheNextFlush)
{
    EventRecorder recorder;
    m_events.attach(EvMakeNoise::kId, &recorder);
    m_events.attach(EvSlowMotion::ID, &recorder);
    Frame(); // the subscriptions take effect
    Place(vector3df(10.0f, 20.0f, 0.0f));
    Run("MakeNoise(310, 250) MakeNoise(9999, '40') MCForwardJump()");
    EXPECT_TRUE(recorder.noises.empty()); // queued, not sent
    m_events.UpdateEvents(0);
    ASSERT_EQ(recorder.noises.size(), 2u);
    EXPECT_EQ(recorder.noises[0].position, Object(ScriptLevel::kProp)->GetPosition());
    EXPECT_EQ(recorder.noises[0].radius, 250);
    // A missing object makes the noise at the player.
    EXPECT_EQ(recorder.noises[1].position, vector3df(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(recorder.noises[1].radius, 40);
    ASSERT_EQ(recorder.jumps.size(), 1u);
    EXPECT_FALSE(recorder.jumps[0].tapped);
    EXPECT_EQ(recorder.jumps[0].dragX, 0);
    EXPECT_EQ(recorder.jumps[0].dragY, -50);
    m_events.detach(EvMakeNoise::kId, &recorder);
    m_events.detach(EvSlowMotion::ID, &recorder);
    m_events.UpdateEvents(0);
}

// ---- The player ----

TEST_F(ActorScriptFunctionsTest, PlayerModeFunctionsSetThePlayerComponent)
{
    PlayerComponent* mc = Component();
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"ForceMCToWalk(true)", [&] { EXPECT_TRUE(mc->IsForcedWalk()); }},
        {"ForceMCToWalk()", [&] { EXPECT_FALSE(mc->IsForcedWalk()); }},
        {"ForceMCToWalk(0)", [&] { EXPECT_TRUE(mc->IsForcedWalk()); }},
        {"ForceMCToWalk(false)", [&] { EXPECT_FALSE(mc->IsForcedWalk()); }},
        {"SetMCAutoRun()", [&] { EXPECT_TRUE(mc->autoRun); }},
        {"SetMCAutoRun(false)", [&] { EXPECT_FALSE(mc->autoRun); }},
        {"SetMCAutoRun(nil)", [&] { EXPECT_FALSE(mc->autoRun); }},
        {"SetMCAutoSprint()", [&] { EXPECT_TRUE(mc->autoSprint); }},
        {"SetMCAutoSprint(false)", [&] { EXPECT_FALSE(mc->autoSprint); }},
        {"ForceMCToAim('750')", [&] { EXPECT_EQ(mc->aimTimer, 750); }},
        {"ForceWalkAnim(true)", [&] { EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_FORCED_WALK); }},
        {"ForceWalkAnim(false)", [&] { EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_NORMAL); }},
        {"a = IsPlayerCrouching() b = IsPlayerSprinting()",
         [&]
         {
             EXPECT_EQ(TypeOf("a"), "boolean");
             EXPECT_EQ(TypeOf("b"), "boolean");
             EXPECT_FALSE(Boolean("a"));
             EXPECT_FALSE(Boolean("b"));
         }},
    };
    for (const auto& [script, check] : cases)
    {
        SCOPED_TRACE(script);
        Run(script);
        check();
    }
}

TEST_F(ActorScriptFunctionsTest, PlayerSetPositionTakesNumbersAndRefusesNaN)
{
    Run("PlayerSetPosition(10, '20.5', 3)");
    EXPECT_EQ(Player()->GetPosition(), vector3df(10.0f, 20.5f, 3.0f));
    Run("PlayerSetPosition(0/0, 1, 1) PlayerSetPosition(1, 1, 0/0)");
    EXPECT_EQ(Player()->GetPosition(), vector3df(10.0f, 20.5f, 3.0f));
    // A text that is no number reads 0.
    Run("PlayerSetPosition('x', 1, {})");
    EXPECT_EQ(Player()->GetPosition(), vector3df(0.0f, 1.0f, 0.0f));
}

TEST_F(ActorScriptFunctionsTest, HeadRotationTargetFollowsAnObjectOrStops)
{
    PlayerAnimationComponent* animation = Animation();
    Run("SetMCHeadRotationTarget(310)");
    EXPECT_EQ(animation->headTarget, Object(ScriptLevel::kProp));
    Run("SetMCHeadRotationTarget(0)");
    EXPECT_EQ(animation->headTarget, nullptr);
    Run("SetMCHeadRotationTarget(310) SetMCHeadRotationTarget(9999)");
    EXPECT_EQ(animation->headTarget, nullptr);
    Run("SetMCHeadRotationTarget(310) SetMCHeadRotationTarget(-1)");
    EXPECT_EQ(animation->headTarget, nullptr);
}

TEST_F(ActorScriptFunctionsTest, UnlimitedAmmoModeSetsTheFlagUntilTheLevelStartsAgain)
{
    // The test level is built without the level systems that make the arsenal.
    CWeaponManager arsenal;
    CWeaponManager* weapons = &arsenal;
    CLevel::GetLevel()->SetWeaponManager(weapons);
    Run("UnlimitedAmmoMode(0)");
    EXPECT_TRUE(weapons->GetUnlimitedAmmoMode());
    weapons->OnLevelStart();
    EXPECT_FALSE(weapons->GetUnlimitedAmmoMode());
    Run("UnlimitedAmmoMode(true) UnlimitedAmmoMode()");
    EXPECT_FALSE(weapons->GetUnlimitedAmmoMode());
    CLevel::GetLevel()->SetWeaponManager(nullptr);
}

TEST_F(ActorScriptFunctionsTest, WeaponModesSetTheBodysWeaponGroup)
{
    PlayerAnimationComponent* animation = Animation();
    Run("SetMCWeaponVisible(false)");
    EXPECT_EQ(animation->weaponAnimGroup, 3);
    Run("SetNoWeaponMode(true)");
    EXPECT_EQ(animation->weaponAnimGroup, 0);
}

TEST_F(ActorScriptFunctionsTest, CarryBagHangsTheBagOnThePlayersHandAndWalks)
{
    // The player's prop bone.
    struct Hand : vitrel::scene::CEmptySceneNode
    {
        const char* getUID() const override { return "Bip01_Prop1-node"; }
    };
    auto* hand = new Hand();
    ASSERT_NE(Player()->GetSceneNode(), nullptr);
    Player()->GetSceneNode()->addChild(hand);
    hand->drop();
    CGameObject* bag = Object(ScriptLevel::kProp);
    bag->SetVisible(false);

    Run("CarryBag(310)");
    EXPECT_TRUE(bag->IsVisible());
    EXPECT_EQ(bag->GetSceneNode()->getParent(), hand);
    EXPECT_EQ(bag->GetSceneNode()->getPosition(), vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Component()->IsForcedWalk());
    EXPECT_EQ(Animation()->weaponAnimGroup, 7);

    Run("CarryBag(310, false)");
    EXPECT_FALSE(bag->IsVisible());
    EXPECT_FALSE(Component()->IsForcedWalk());
    EXPECT_NE(Animation()->weaponAnimGroup, 7);

    Run("CarryBag(9999) CarryBag(9999, true)");
    EXPECT_FALSE(Component()->IsForcedWalk());
}

// The bag takes the free hand: the left gun of an akimbo pair is hidden while it is carried and
// comes back with the weapon when the bag is put down; a single gun has no left copy to hide.
TEST_F(ActorScriptFunctionsTest, CarryBagHidesTheLeftGunOfAnAkimboPairWhileCarried)
{
    // The script level has no arsenal of its own: the player's is lent for this test.
    ASSERT_EQ(Level()->GetWeaponManager(), nullptr);
    CWeaponManager arsenal;
    CWeaponManager* weapons = &arsenal;
    Level()->SetWeaponManager(weapons);
    for (const bool akimbo : {true, false})
    {
        SCOPED_TRACE(akimbo ? "akimbo" : "single");
        CComponentWeapon settings;
        settings.m_dual = akimbo;
        CGameObject holder(static_cast<short>(9103));
        auto* pair = new CWeaponComponent(&holder);
        pair->SetTemplate(&settings);
        holder.AddComponent(pair);
        weapons->ChangeCurrentWeapon(pair);

        Run("CarryBag(310)");
        EXPECT_EQ(pair->leftHidden, akimbo);
        Run("CarryBag(310, false)");
        EXPECT_FALSE(pair->leftHidden);
        EXPECT_TRUE(holder.IsVisible());
        weapons->ChangeCurrentWeapon(nullptr);
    }
    Level()->SetWeaponManager(nullptr);
}

// GiveDamageMC's per-second amount is the share of the 33 ms frame: 30 gives 0 points, 100 gives
// 3, the same as a plain hit of 3.
TEST_F(ActorScriptFunctionsTest, GiveDamageMCHitsThePlayerByTheFrame)
{
    const float full = Player()->GetHealth();
    Run("GiveDamageMC(30, true)");
    EXPECT_EQ(Player()->GetHealth(), full);
    Run("GiveDamageMC(100, true)");
    const float afterPerSecond = Player()->GetHealth();
    EXPECT_LT(afterPerSecond, full);
    Run("GiveDamageMC(3)");
    EXPECT_FLOAT_EQ(full - afterPerSecond, afterPerSecond - Player()->GetHealth());

    Run("h = GetPlayerHealth()");
    EXPECT_EQ(Number("h"), Player()->GetHealth());
}

TEST_F(ActorScriptFunctionsTest, GetPlayerHealthIsMinusOneWithoutHealthComponent)
{
    CGameObject* player = Player();
    Level()->SetPlayer(Object(ScriptLevel::kObjectB)); // placement only
    Run("h = GetPlayerHealth() d = DistanceToPlayer(310)");
    Level()->SetPlayer(player);
    EXPECT_EQ(Number("h"), -1.0);
    EXPECT_EQ(TypeOf("d"), "number");
}

TEST_F(ActorScriptFunctionsTest, SpecialJumpStoresIndexAndFlagBeforeTheState)
{
    PlayerComponent* mc = Component();
    Run("SetSpecialJumpState(-5)");
    EXPECT_EQ(mc->specialJumpIndex, -5);
    EXPECT_TRUE(mc->specialJumpSlowMotion);
    // An index with no jump is refused by the player: the state stays.
    EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_NORMAL);
    // The flag is a number: 0 is off.
    Run("SetSpecialJumpState(-3, 0)");
    EXPECT_EQ(mc->specialJumpIndex, -3);
    EXPECT_FALSE(mc->specialJumpSlowMotion);
    Run("SetSpecialJumpState('-2', 2)");
    EXPECT_EQ(mc->specialJumpIndex, -2);
    EXPECT_TRUE(mc->specialJumpSlowMotion);
}

TEST_F(ActorScriptFunctionsTest, TeleportPlayerToZoneMovesThePlayerOntoTheSpawnPoint)
{
    for (const char* function : {"TeleportPlayerToZone", "PlayerMoveToSpawnpoint"})
    {
        SCOPED_TRACE(function);
        Place(vector3df(500.0f, 500.0f, 0.0f), 90.0f);
        Player()->SetZone(ZoneB());
        Component()->fallStartHeight = 123.0f;
        Run(std::string(function) + "(100)");
        CSpawnPointObject* point = Level()->FindSpawnPointInRooms(ScriptLevel::kSpawnPoint);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(Player()->GetPosition(), point->GetPosition());
        EXPECT_EQ(Player()->GetRotation(), point->GetRotation());
        EXPECT_EQ(Player()->GetZone(), Zone());
        EXPECT_EQ(Level()->GetZonesManager()->GetCurrentZone(), Zone());
        EXPECT_TRUE(Level()->GetZonesManager()->IsTeleported());
        EXPECT_EQ(Component()->fallStartHeight, -FLT_MAX);
    }
    Place(vector3df(500.0f, 500.0f, 0.0f));
    Run("TeleportPlayerToZone(9999) TeleportPlayerToZone(700)");
    EXPECT_EQ(Player()->GetPosition(), vector3df(500.0f, 500.0f, 0.0f));
}

// The player at the origin faces +y; waypoint 700 at (300, −300) lies 135° away, which takes
// 1500 ms at 90° a second: the script goes on at the first frame at which 1500 ms have passed
// (46 frames of 33 ms).
TEST_F(ActorScriptFunctionsTest, PlayerLookToWaitsForTheTurn)
{
    Place(vector3df(0.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(RunScript("PlayerLookTo(700, 90) done = true"), 1);
    EXPECT_EQ(ScriptStatus(), 2);
    Frames(45);
    EXPECT_TRUE(IsNil("done"));
    Frame();
    EXPECT_TRUE(Boolean("done"));

    Run("PlayerLookTo(9999, 90) missing = true");
    EXPECT_TRUE(Boolean("missing"));
}

TEST_F(ActorScriptFunctionsTest, PlayMCBlockingAnimationWaitsOnlyWhenAsked)
{
    PlayerComponent* mc = Component();
    Run("PlayMCBlockingAnimation('mc_pistol_run')");
    EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_COMMON_ANIM);
    EXPECT_STREQ(mc->commonAnimName, "mc_pistol_run");
    EXPECT_FALSE(mc->commonAnimMoves);

    mc->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
    ASSERT_EQ(RunScript("PlayMCBlockingAnimation('mc_pistol_run', true, true) done = true"), 1);
    EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_COMMON_ANIM);
    EXPECT_TRUE(mc->commonAnimMoves);
    EXPECT_EQ(ScriptStatus(), 2);
    EXPECT_TRUE(IsNil("done"));
    // The wait is the common animation's length.
    const int length = Animation()->GetCommonAnimDuration();
    const int frames =
        length <= ScriptLevel::kFrameMs ? 1 : (length + ScriptLevel::kFrameMs - 1) / ScriptLevel::kFrameMs;
    Frames(frames - 1);
    EXPECT_TRUE(IsNil("done"));
    Frame();
    EXPECT_TRUE(Boolean("done"));

    // A name that is no text plays nothing.
    mc->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
    Run("PlayMCBlockingAnimation({}, true) PlayMCBlockingAnimation(nil) PlayMCAnimation(nil)");
    EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_NORMAL);
}

/// Puts the calling script thread into a cinematic that the player skips, as the level's cinematic
/// start and the skip button do.
int EnterSkippedCinematic(lua_State*)
{
    CLuaScriptManager::Singleton->StartCinematic();
    CLuaScriptManager::Singleton->SkipCinematic();
    return 0;
}

TEST_F(ActorScriptFunctionsTest, PlayerAnimationsReturnAtOnceInASkippedCinematic)
{
    Scripts().RegisterCFunction("EnterSkippedCinematic", &EnterSkippedCinematic);
    PlayerComponent* mc = Component();
    ASSERT_EQ(RunScript("EnterSkippedCinematic() PlayMCAnimation('mc_pistol_run')"
                        " PlayMCBlockingAnimation('mc_pistol_run', true) done = true"),
              1);
    EXPECT_TRUE(Boolean("done")); // no wait
    EXPECT_EQ(mc->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_STREQ(mc->commonAnimName, "");
}

TEST_F(ActorScriptFunctionsTest, BulletTimeFunctionsUseTheLevelsBulletTime)
{
    Run("r = GetMinBulletTimeScale() SetSlowMotion(true)");
    EXPECT_TRUE(IsNil("r")); // no bullet time yet

    CBulletTime bulletTime;
    Run("r = GetMinBulletTimeScale()");
    EXPECT_EQ(Number("r"), 0.5);
    Run("SetMinBulletTimeScale('0.25') r = GetMinBulletTimeScale()");
    EXPECT_EQ(Number("r"), 0.25);
    // A scale above 1 speeds the game up during bullet time: stored like any other.
    Run("SetMinBulletTimeScale(1.5) r = GetMinBulletTimeScale()");
    EXPECT_EQ(Number("r"), 1.5);
    Run("SetMinBulletTimeScale(0.25)");
    // No positive finite scale: refused, the old one stays.
    for (const char* bad : {"0", "-1", "0/0", "1/0", "'x'"})
    {
        SCOPED_TRACE(bad);
        Run(std::string("SetMinBulletTimeScale(") + bad + ")");
        EXPECT_EQ(bulletTime.slowFactor, 0.25f);
    }
    Run("SetSlowMotion(true)");
    EXPECT_EQ(bulletTime.state, CBulletTime::BT_ENTERING);
    Run("SetSlowMotion(false)");
    EXPECT_EQ(bulletTime.state, CBulletTime::BT_LEAVING);
}

} // namespace
} // namespace scripttest
