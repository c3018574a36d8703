// Level script functions on the AI, enemies and the player.

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CAwarenessComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CEnemySpawnPointComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvMakeNoise.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/GlobalEventManager.h"
#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// The first value of a timed wait's yield (the thread counts the milliseconds that follow).
constexpr int kYieldTime = 2;
/// The damage of `KillAllEnabledEnemies`: more than any soldier has.
constexpr int kKillAllDamage = 1000;
/// The weapon animation groups the player's body takes while the weapon is hidden and while it
/// carries a bag.
constexpr int kNoWeaponAnimationGroup = 3;
constexpr int kCarryAnimationGroup = 7;
/// The player's bone a carried bag hangs on.
constexpr const char* kCarryNode = "Bip01_Prop1-node";

// ---- Lookups ----

CLevel* Level()
{
    // Null is an expected result here: the lookups built on it pass the null on, and the script
    // functions then do nothing or return no value.
    return CLevel::GetLevel();
}

CGameObject* Player()
{
    CLevel* level = Level();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

/// The component of type `T` (by its `kType`) of `object`, or null.
template <class T>
T* Component(const CGameObject* object)
{
    // The result is also null when the component stored under `kType` is not a `T`, so callers
    // need just one test for a missing object, a missing component and a wrong class.
    return object != nullptr ? dynamic_cast<T*>(object->GetComponent(T::kType)) : nullptr;
}

PlayerComponent* Mc()
{
    CLevel* level = Level();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

PlayerAnimationComponent* McAnimation()
{
    // Needs no level or player test of its own, because `Component` accepts a null object.
    return Component<PlayerAnimationComponent>(Player());
}

CWeaponManager* Weapons()
{
    CLevel* level = Level();
    return level != nullptr ? level->GetWeaponManager() : nullptr;
}

CZonesManager* Zones()
{
    CLevel* level = Level();
    return level != nullptr ? level->GetZonesManager() : nullptr;
}

// ---- Shared steps ----

/// Suspends the calling thread for `ms` milliseconds of game time.
int WaitMs(lua_State* L, int ms)
{
    // The two values go to whoever resumed the thread: a wait of 500 yields 2, 500. The C function
    // does not continue after `lua_yield`, so callers must finish their work first and use this as
    // their return expression.
    lua_pushinteger(L, kYieldTime);
    lua_pushinteger(L, ms);
    return lua_yield(L, 2);
}

/// Calls `fn` on every object of `zones`, walking a copy of each zone's object list: what `fn`
/// starts (a death handler running a script) may move objects between zones.
template <class Fn>
void ForEachZoneObject(const std::vector<CZone*>& zones, bool activeOnly, Fn fn)
{
    for (CZone* zone : zones)
    {
        // With `activeOnly` set, a zone whose active count is 0 is passed over along with all its
        // objects.
        if (zone == nullptr || (activeOnly && zone->GetActiveCount() <= 0))
            continue;
        const std::vector<CGameObject*> objects = zone->GetObjects();
        for (CGameObject* object : objects)
            fn(object);
    }
}

/// The player's weapon animation group while the weapon is in hand.
int CurrentWeaponGroup()
{
    CWeaponManager* weapons = Weapons();
    // Group 0 is the fallback without a weapon manager, the same group `SetNoWeaponMode` uses for
    // an unarmed player.
    return weapons != nullptr ? weapons->GetWeaponAnimationGroup() : 0;
}

void SetMcWeaponGroup(int group)
{
    if (PlayerAnimationComponent* animation = McAnimation())
        animation->SetCurrentWeaponAnimationGroup(group);
}

// ---- Enemies and AI ----

int EnableAI(lua_State* L)
{
    // An object that is missing or is no soldier is ignored without an error, as in the other AI
    // functions here. The returned 0 is the number of Lua results, not a status.
    if (auto* soldier = Component<CSoldierAIComponent>(ScriptArgs::Object(L, 1)))
        soldier->EnableAutomat(ScriptArgs::Bool(L, 2));
    return 0;
}

int ResetStateAutomat(lua_State* L)
{
    if (auto* soldier = Component<CSoldierAIComponent>(ScriptArgs::Object(L, 1)))
        soldier->ResetComponent();
    return 0;
}

int SetAlertLevel(lua_State* L)
{
    if (auto* soldier = Component<CSoldierAIComponent>(ScriptArgs::Object(L, 1)))
        soldier->SetAlertLevel(ScriptArgs::Int(L, 2));
    return 0;
}

int SetShootTarget(lua_State* L)
{
    auto* awareness = Component<CAwarenessComponent>(ScriptArgs::Object(L, 1));
    if (awareness == nullptr)
        return 0;
    // Id 0 clears the target here rather than naming the player.
    awareness->SetShootTarget(ScriptArgs::Int(L, 2) != 0 ? ScriptArgs::Object(L, 2) : nullptr);
    return 0;
}

int NPCShoot(lua_State* L)
{
    CGameObject* object = ScriptArgs::Object(L, 1);
    auto* soldier = Component<CSoldierAIComponent>(object);
    if (soldier == nullptr)
        return 0;
    auto* awareness = Component<CAwarenessComponent>(object);
    // A soldier without an awareness component is still told to fire, but with a null target.
    soldier->Fire(awareness != nullptr ? awareness->GetCurrentTarget() : nullptr, 1);
    return 0;
}

int ShowNPCWeapon(lua_State* L)
{
    // True is given as the default for the second argument, so that naming just the object shows
    // the weapon.
    if (auto* soldier = Component<CSoldierAIComponent>(ScriptArgs::Object(L, 1)))
        soldier->SetWeaponVisisble(ScriptArgs::Bool(L, 2, true));
    return 0;
}

int SetNPCMoveSpeed(lua_State* L)
{
    auto* animation = Component<NPCAnimationComponent>(ScriptArgs::Object(L, 1));
    if (animation == nullptr)
        return 0;
    const float speed = ScriptArgs::Float(L, 2);
    // Tested before the setter is called, so a refused value leaves the previous speed in force.
    // Only NaN is stopped here; zero and negative speeds are passed on.
    if (std::isnan(speed))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "SetNPCMoveSpeed: speed is not a number, ignored");
        return 0;
    }
    animation->SetMoveSpeed(speed);
    return 0;
}

int ForceNoAim(lua_State* L)
{
    // The motion's lasting no-aim switch: it walks and idles without aiming until cleared.
    if (auto* motion = Component<CMotionComponent>(ScriptArgs::Object(L, 1)))
        motion->relaxed = ScriptArgs::Bool(L, 2, true);
    return 0;
}

int DistanceToPlayer(lua_State* L)
{
    CGameObject* object = ScriptArgs::Object(L, 1);
    CGameObject* player = Player();
    // With either end missing the script gets no value, which reads as nil when assigned.
    // Comparing that with a number raises a Lua error, so scripts must test the result first if
    // the object may be gone.
    if (object == nullptr || player == nullptr)
        return 0;
    const vector3df& a = object->GetPosition();
    const vector3df& b = player->GetPosition();
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    const float dz = a.Z - b.Z;
    // Height counts as well: offsets of 3, 4 and 12 give the root of 169, which is 13.
    lua_pushnumber(L, std::sqrt(dx * dx + dy * dy + dz * dz));
    return 1;
}

int KillAllEnabledEnemies(lua_State* L)
{
    (void)L;
    CZonesManager* zones = Zones();
    if (zones == nullptr)
        return 0;
    // Only zones with active objects are visited, so soldiers in the other zones are left alone.
    // Soldiers are told apart by their AI component, and each takes a scripted hit instead of
    // being removed, unlike in `DespawnEnemies`.
    ForEachZoneObject(zones->GetZones(), true,
                      [](CGameObject* object)
                      {
                          if (object->GetComponent(CSoldierAIComponent::kType) != nullptr)
                              ScriptArgs::ScriptedHit(object, kKillAllDamage, false);
                      });
    return 0;
}

int DespawnEnemies(lua_State* L)
{
    (void)L;
    CZonesManager* zones = Zones();
    if (zones == nullptr)
        return 0;
    // Unlike the kill function, this visits inactive zones too and acts on the spawn points rather
    // than on the soldiers, leaving each spawn point to remove its own enemies.
    ForEachZoneObject(zones->GetZones(), false,
                      [](CGameObject* object)
                      {
                          if (auto* spawnPoint = Component<CEnemySpawnPointComponent>(object))
                              spawnPoint->DespawnEnemies();
                      });
    return 0;
}

int AllSpawnedEnemiesAreDead(lua_State* L)
{
    auto* spawnPoint = Component<CEnemySpawnPointComponent>(ScriptArgs::Object(L, 1));
    // An object that is no spawn point gives no value instead of false. In a Lua condition both
    // fail, so a script waiting on a wrong id would wait without end.
    if (spawnPoint == nullptr)
        return 0;
    lua_pushboolean(L, spawnPoint->AllSpawnedEnemiesAreDead());
    return 1;
}

int AllEnemiesWereSpawned(lua_State* L)
{
    // Asks whether spawning is complete, not whether anyone is still alive;
    // `AllSpawnedEnemiesAreDead` is the question for that.
    auto* spawnPoint = Component<CEnemySpawnPointComponent>(ScriptArgs::Object(L, 1));
    if (spawnPoint == nullptr)
        return 0;
    lua_pushboolean(L, spawnPoint->AllEnemiesAreSpawned());
    return 1;
}

int GetNoEnemies(lua_State* L)
{
    if (CAIController::Singleton == nullptr)
        return 0;
    // The result is a count, not a yes or no. Lua treats 0 as true, so a script has to compare it
    // with 0 rather than use it as a condition.
    lua_pushinteger(L, CAIController::Singleton->GetEnemyCount());
    return 1;
}

int SetMaxSpawnedEnemies(lua_State* L)
{
    if (CLevel* level = Level())
        level->SetMaxSpawnedEnemies(ScriptArgs::Int(L, 1));
    return 0;
}

int EnemyShotsWereFired(lua_State* L)
{
    CLevel* level = Level();
    if (level == nullptr)
        return 0;
    lua_pushboolean(L, level->GetEnemyShotsFired());
    return 1;
}

int MakeNoise(lua_State* L)
{
    CGameObject* source = ScriptArgs::Object(L, 1);
    // An object that cannot be found does not cancel the noise: it is then made at the player's
    // position.
    if (source == nullptr)
        source = Player();
    if (source == nullptr || GlobalEventManager::Singleton == nullptr)
        return 0;
    GlobalEventManager::Singleton->raiseSync(EvMakeNoise(source->GetPosition(), ScriptArgs::Int(L, 2)));
    return 0;
}

int SetTergetableForPlayer(lua_State* L)
{
    // Only looks the health component up; being targetable is the targetable component's own
    // business.
    if (CGameObject* object = ScriptArgs::Object(L, 1))
        (void)object->GetComponent(CHealthComponent::kType);
    return 0;
}

// ---- The player ----

int PlayerSetPosition(lua_State* L)
{
    // Changes the position and makes no zone, camera or spawn script call of its own.
    // `TeleportPlayerToZone` is the function for moving the player into another zone.
    CGameObject* player = Player();
    if (player == nullptr)
        return 0;
    const vector3df position(ScriptArgs::Float(L, 1), ScriptArgs::Float(L, 2), ScriptArgs::Float(L, 3));
    // A NaN coordinate would carry into the zone and collision tests (huge values are already
    // clamped to the float range).
    if (std::isnan(position.X) || std::isnan(position.Y) || std::isnan(position.Z))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "PlayerSetPosition: position is not a number, ignored");
        return 0;
    }
    player->SetPosition(position);
    return 0;
}

/// Moves the player onto spawn point `id`, into its zone, which becomes the camera's zone, and
/// queues the spawn point's script.
int TeleportPlayerToZone(lua_State* L)
{
    // Both ends are looked up before anything changes, so an unknown spawn point leaves the player
    // where they were.
    CSpawnPointObject* point = ScriptArgs::SpawnPoint(L, 1);
    CGameObject* player = Player();
    if (point == nullptr || player == nullptr)
        return 0;
    player->SetPosition(point->GetPosition());
    player->SetRotation(point->GetRotation());
    CZone* zone = dynamic_cast<CZone*>(point->GetZone());
    player->SetZone(zone);
    if (CZonesManager* zones = Zones())
        zones->TeleportInZone(zone);
    // The player component is optional here: without it the move, the zone change and the spawn
    // script still go ahead.
    if (PlayerComponent* mc = Mc())
    {
        if (mc->camera != nullptr)
            mc->camera->ResetInterpolation();
        // No fall is under way after a teleport.
        mc->fallStartHeight = -FLT_MAX;
    }
    // Comes last, so that the player already has the new position and zone when the script is
    // queued.
    if (CLevel* level = Level())
        level->RunSpawnScript(point->GetId());
    return 0;
}

int PlayerMoveToSpawnpoint(lua_State* L)
{
    // A second script name for the same teleport, including the zone change and the spawn script.
    // A change made there reaches scripts using either name.
    return TeleportPlayerToZone(L);
}

int PlayerLookTo(lua_State* L)
{
    CWayPointObject* waypoint = ScriptArgs::WayPoint(L, 1);
    PlayerComponent* mc = Mc();
    if (waypoint == nullptr || mc == nullptr)
        return 0;
    // `LookAt` has to come before the wait, which takes its length from `timedYawLeft`. If that
    // field then holds 400, the script is suspended for 400 milliseconds.
    mc->LookAt(waypoint->m_position, ScriptArgs::Int(L, 2));
    // The turn just started (or, for a refused rate, the one still running) ends after this.
    return WaitMs(L, mc->timedYawLeft);
}

int SwitchToWeapon(lua_State* L)
{
    if (PlayerComponent* mc = Mc())
        mc->SwitchToWeapon(ScriptArgs::Int(L, 1), ScriptArgs::Bool(L, 2));
    return 0;
}

int SwitchToBeretta(lua_State* L)
{
    (void)L;
    if (PlayerComponent* mc = Mc())
        mc->SwitchToWeapon(1, true);
    return 0;
}

int SetNoWeaponMode(lua_State* L)
{
    const bool noWeapon = ScriptArgs::Bool(L, 1);
    // Hides the weapon through the weapon manager and puts the body in group 0.
    // `SetMCWeaponVisible` goes through the player component and uses another group, so the two
    // are not interchangeable.
    if (CWeaponManager* weapons = Weapons())
        weapons->SetWeaponVisible(!noWeapon);
    // Leaving the mode asks the weapon manager for the group again instead of restoring a saved
    // one, so a weapon changed in the meantime gets its own group.
    SetMcWeaponGroup(noWeapon ? 0 : CurrentWeaponGroup());
    return 0;
}

int SetMCWeaponVisible(lua_State* L)
{
    const bool visible = ScriptArgs::Bool(L, 1);
    if (PlayerComponent* mc = Mc())
        mc->SetWeaponVisible(visible);
    // The group is set even without a player component, since it is applied through the animation
    // component, which is looked up separately.
    SetMcWeaponGroup(visible ? CurrentWeaponGroup() : kNoWeaponAnimationGroup);
    return 0;
}

int CarryBag(lua_State* L)
{
    CGameObject* bag = ScriptArgs::Object(L, 1);
    if (bag == nullptr)
        return 0;
    // Everything below follows this one flag: the bag is shown when the weapons are hidden, and
    // the other way round.
    const bool carry = ScriptArgs::Bool(L, 2, true);
    // Putting the bag down only hides it; no position in the world is set for it here.
    bag->SetVisible(carry);
    CWeaponManager* weapons = Weapons();
    if (weapons != nullptr)
        weapons->SetWeaponVisible(!carry);
    PlayerComponent* mc = Mc();
    if (carry)
    {
        CGameObject* player = Player();
        vitrel::scene::ISceneNode* playerNode = player != nullptr ? player->GetSceneNode() : nullptr;
        vitrel::scene::ISceneNode* hand =
            playerNode != nullptr ? playerNode->getSceneNodeFromUID(kCarryNode) : nullptr;
        // If the bag has no node or the player's model lacks the bone, only the attachment is
        // skipped. The forced walk and the carrying animations still apply.
        if (vitrel::scene::ISceneNode* bagNode = bag->GetSceneNode(); bagNode != nullptr && hand != nullptr)
        {
            hand->addChild(bagNode);
            // The position is relative to the parent node, so zero puts the bag right on the bone.
            // Without it the bag would keep its former coordinates as an offset from the hand.
            bagNode->setPosition(vector3df(0.0f, 0.0f, 0.0f));
        }
        if (mc != nullptr)
            mc->ForceWalk(true);
        SetMcWeaponGroup(kCarryAnimationGroup);
    }
    else
    {
        // This is the call `ForceMCToWalk` also makes, so a script that forces walking for its own
        // reasons should ask for it again after the bag is put down.
        if (mc != nullptr)
            mc->ForceWalk(false);
        // The group is read afresh from the weapon manager, as no group was saved when the
        // carrying began.
        SetMcWeaponGroup(CurrentWeaponGroup());
    }
    // The free hand holds the bag: the left gun of an akimbo pair goes while it is carried.
    if (weapons != nullptr)
        weapons->ShowLeftWeapon(!carry);
    return 0;
}

int ShowLeftWeapon(lua_State* L)
{
    // `CarryBag` makes the same call with the opposite of its carry flag, so the order of the two
    // calls matters in a script that uses both.
    if (CWeaponManager* weapons = Weapons())
        weapons->ShowLeftWeapon(ScriptArgs::Bool(L, 1));
    return 0;
}

int UnlimitedAmmoMode(lua_State* L)
{
    if (CWeaponManager* weapons = Weapons())
        weapons->SetUnlimitedAmmoMode(ScriptArgs::Bool(L, 1));
    return 0;
}

int ForceMCToWalk(lua_State* L)
{
    if (PlayerComponent* mc = Mc())
        mc->ForceWalk(ScriptArgs::Bool(L, 1));
    return 0;
}

int ForceWalkAnim(lua_State* L)
{
    if (PlayerComponent* mc = Mc())
        mc->ForceAnimWalk(ScriptArgs::Bool(L, 1));
    return 0;
}

int ForceMCToAim(lua_State* L)
{
    // The argument is a number, not a boolean like those of the neighbouring switches, and is
    // handed on as it is.
    if (PlayerComponent* mc = Mc())
        mc->RequestAiming(ScriptArgs::Int(L, 1));
    return 0;
}

int SetMCAutoRun(lua_State* L)
{
    if (PlayerComponent* mc = Mc())
        mc->SetAutoRun(ScriptArgs::Bool(L, 1, true));
    return 0;
}

int SetMCAutoSprint(lua_State* L)
{
    if (PlayerComponent* mc = Mc())
        mc->SetAutoSprint(ScriptArgs::Bool(L, 1, true));
    return 0;
}

int SetMCCrouching(lua_State* L)
{
    // Crouching is set through the HUD, not on the player component, so without a HUD the call has
    // no effect. `IsPlayerCrouching` reads the player component instead.
    if (Menus::HudState* hud = FlashManager::GetInstance()->GetHud())
        hud->SetCrouching(ScriptArgs::Bool(L, 1, true), false);
    return 0;
}

int IsPlayerCrouching(lua_State* L)
{
    PlayerComponent* mc = Mc();
    // No value is pushed without a player component; a Lua condition treats that like false.
    if (mc == nullptr)
        return 0;
    lua_pushboolean(L, mc->IsCrouching());
    return 1;
}

int IsPlayerSprinting(lua_State* L)
{
    PlayerComponent* mc = Mc();
    if (mc == nullptr)
        return 0;
    lua_pushboolean(L, mc->IsSprinting());
    return 1;
}

int MCForwardJump(lua_State* L)
{
    (void)L;
    // No player state is touched here: the function just raises the event, and what follows is up
    // to its handlers.
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->raiseSync(EvSlowMotion(false, 0, -50));
    return 0;
}

int SetSpecialJumpState(lua_State* L)
{
    PlayerComponent* mc = Mc();
    if (mc == nullptr)
        return 0;
    // Index and slow motion flag are filled in before the state change, so that they are in place
    // when the jump state starts. The flag's default is 1, so slow motion is on unless the script
    // passes 0.
    mc->specialJumpIndex = ScriptArgs::Int(L, 1);
    mc->specialJumpSlowMotion = ScriptArgs::Int(L, 2, 1) != 0;
    mc->SetState(PlayerComponent::PLAYER_STATE_SPECIAL_JUMP);
    return 0;
}

int EnablePlayerRotate(lua_State* L)
{
    if (PlayerComponent* mc = Mc())
        mc->EnablePlayerRotate(ScriptArgs::Bool(L, 1));
    return 0;
}

int SetMCHeadRotationTarget(lua_State* L)
{
    PlayerAnimationComponent* animation = McAnimation();
    if (animation == nullptr)
        return 0;
    // Zero and negative ids both clear the target, whereas `SetShootTarget` clears it for 0 alone.
    animation->SetHeadRotationTarget(ScriptArgs::Int(L, 1) > 0 ? ScriptArgs::Object(L, 1) : nullptr);
    return 0;
}

int GiveDamageMC(lua_State* L)
{
    if (CGameObject* player = Player())
        ScriptArgs::ScriptedHit(player, ScriptArgs::Int(L, 1), ScriptArgs::Bool(L, 2));
    return 0;
}

int GetPlayerHealth(lua_State* L)
{
    CGameObject* player = Player();
    const bool hasHealth = player != nullptr && player->GetComponent(CHealthComponent::kType) != nullptr;
    // A number is pushed in every case, so scripts can compare it without a nil test. The −1 keeps
    // "no player or no health component" apart from a health of 0.
    lua_pushnumber(L, hasHealth ? player->GetHealth() : -1.0);
    return 1;
}

int EnableDeathCam(lua_State* L)
{
    if (CLevel* level = Level())
        level->EnableDeathCam(ScriptArgs::Bool(L, 1));
    return 0;
}

int SetSlowMotion(lua_State* L)
{
    CBulletTime* bulletTime = CBulletTime::Singleton;
    if (bulletTime == nullptr)
        return 0;
    // Only switches bullet time on or off. How slow it runs is held in `slowFactor`, which
    // `SetMinBulletTimeScale` writes.
    if (ScriptArgs::Bool(L, 1))
        bulletTime->Activate(true);
    else
        bulletTime->Deactivate();
    return 0;
}

int SetMinBulletTimeScale(lua_State* L)
{
    CBulletTime* bulletTime = CBulletTime::Singleton;
    if (bulletTime == nullptr)
        return 0;
    // The scale multiplies every frame's game time during bullet time. Any positive finite scale
    // is taken (above 1 the game runs faster); 0 would freeze game time, so that a script waiting
    // on time never ends the bullet time it started, a negative scale runs timers backwards, and
    // NaN or infinity poison the clock.
    const double given = ScriptArgs::Number(L, 1);
    // The argument is read twice because the float version is already clamped: 1e300 would look
    // like a valid FLT_MAX, and only the double shows that it was out of range.
    const float scale = ScriptArgs::Float(L, 1);
    // Written as a negated "all hold" test so that NaN, for which every comparison is false, is
    // refused too. The last part catches tiny values: 1e-60 is positive as a double but becomes 0
    // as a float.
    if (!(given > 0.0 && given <= static_cast<double>(FLT_MAX) && scale > 0.0f))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "SetMinBulletTimeScale: %g is not a positive time scale, ignored",
                                  static_cast<double>(scale));
        return 0;
    }
    bulletTime->slowFactor = scale;
    return 0;
}

int GetMinBulletTimeScale(lua_State* L)
{
    if (CBulletTime::Singleton == nullptr)
        return 0;
    // Returns the very field the setter writes, so a script can keep the value, change the scale
    // and put it back later.
    lua_pushnumber(L, CBulletTime::Singleton->slowFactor);
    return 1;
}

int StartFootsteps(lua_State* L)
{
    CLevel* level = Level();
    if (CPlayerBaseComponent* base = level != nullptr ? level->GetPlayerBaseComponent() : nullptr)
        base->StartFootsteps(ScriptArgs::Int(L, 1), ScriptArgs::Int(L, 2), ScriptArgs::Int(L, 3));
    return 0;
}

int UnlockAchievement(lua_State* L)
{
    CGameProgress* progress = CGameProgress::Singleton;
    // Trophies are reached through the progress object; until both exist the request is dropped
    // and not remembered.
    CTrophyManager* trophies = progress != nullptr ? progress->GetTrophyManager() : nullptr;
    if (trophies != nullptr)
        trophies->UnlockStoryAchievement(ScriptArgs::Int(L, 1));
    return 0;
}

int PlayMCAnimation(lua_State* L)
{
    // In skip mode no animation is started at all, and the script carries on at once.
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    PlayerAnimationComponent* animation = McAnimation();
    if (name == nullptr || animation == nullptr)
        return 0;
    // The script is not suspended: it runs on while the animation plays. `PlayMCBlockingAnimation`
    // is the variant that can wait for the end.
    animation->SetCommonAnimMotionParam(3);
    animation->StateAnimStop(0);
    animation->CommonAnimStart(name, ScriptArgs::Bool(L, 2), 1.0f, 300);
    return 0;
}

int PlayMCBlockingAnimation(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    PlayerComponent* mc = Mc();
    if (name == nullptr || mc == nullptr)
        return 0;
    // The animation is named before the state change, so that the state finds it when it starts.
    // Mind the argument order: the third goes along with the animation, while the second decides
    // whether the script waits.
    mc->SetCommonAnim(name, ScriptArgs::Bool(L, 3));
    mc->SetState(PlayerComponent::PLAYER_STATE_COMMON_ANIM);
    if (!ScriptArgs::Bool(L, 2))
        return 0;
    // The duration is asked for after the state change, so that it belongs to the animation just
    // requested. Without an animation component the script still yields, with a wait of 0
    // milliseconds.
    PlayerAnimationComponent* animation = McAnimation();
    return WaitMs(L, animation != nullptr ? animation->GetCommonAnimDuration() : 0);
}

} // namespace

// The functions above have internal linkage, so this table is their only way out to scripts. The
// strings are the names scripts call, so changing one breaks the scripts that use it, while the
// C++ name beside it can change freely.
void AddActorScriptFunctions(ScriptFunctionTable& table)
{
    // Enemies and AI.
    table.Add("EnableAI", &EnableAI);
    table.Add("ResetStateAutomat", &ResetStateAutomat);
    table.Add("SetAlertLevel", &SetAlertLevel);
    // Listed among the enemy functions, though it acts on the same weapon manager as
    // `ShowLeftWeapon` and the weapon switches.
    table.Add("UnlimitedAmmoMode", &UnlimitedAmmoMode);
    table.Add("SetShootTarget", &SetShootTarget);
    table.Add("NPCShoot", &NPCShoot);
    table.Add("ShowNPCWeapon", &ShowNPCWeapon);
    table.Add("SetNPCMoveSpeed", &SetNPCMoveSpeed);
    table.Add("ForceNoAim", &ForceNoAim);
    table.Add("DistanceToPlayer", &DistanceToPlayer);
    table.Add("KillAllEnabledEnemies", &KillAllEnabledEnemies);
    table.Add("DespawnEnemies", &DespawnEnemies);
    table.Add("AllSpawnedEnemiesAreDead", &AllSpawnedEnemiesAreDead);
    table.Add("AllEnemiesWereSpawned", &AllEnemiesWereSpawned);
    table.Add("GetNoEnemies", &GetNoEnemies);
    table.Add("SetMaxSpawnedEnemies", &SetMaxSpawnedEnemies);
    table.Add("EnemyShotsWereFired", &EnemyShotsWereFired);
    table.Add("MakeNoise", &MakeNoise);
    // The spelling is part of the script interface and has to match what scripts call.
    table.Add("SetTergetableForPlayer", &SetTergetableForPlayer);

    // The player.
    table.Add("PlayerSetPosition", &PlayerSetPosition);
    table.Add("TeleportPlayerToZone", &TeleportPlayerToZone);
    table.Add("PlayerMoveToSpawnpoint", &PlayerMoveToSpawnpoint);
    table.Add("PlayerLookTo", &PlayerLookTo);
    table.Add("SwitchToWeapon", &SwitchToWeapon);
    table.Add("SwitchToBeretta", &SwitchToBeretta);
    table.Add("SetNoWeaponMode", &SetNoWeaponMode);
    table.Add("SetMCWeaponVisible", &SetMCWeaponVisible);
    table.Add("CarryBag", &CarryBag);
    table.Add("ShowLeftWeapon", &ShowLeftWeapon);
    table.Add("ForceMCToWalk", &ForceMCToWalk);
    table.Add("ForceWalkAnim", &ForceWalkAnim);
    table.Add("ForceMCToAim", &ForceMCToAim);
    table.Add("SetMCAutoRun", &SetMCAutoRun);
    table.Add("SetMCAutoSprint", &SetMCAutoSprint);
    table.Add("SetMCCrouching", &SetMCCrouching);
    table.Add("IsPlayerCrouching", &IsPlayerCrouching);
    table.Add("IsPlayerSprinting", &IsPlayerSprinting);
    table.Add("MCForwardJump", &MCForwardJump);
    table.Add("SetSpecialJumpState", &SetSpecialJumpState);
    table.Add("EnablePlayerRotate", &EnablePlayerRotate);
    table.Add("SetMCHeadRotationTarget", &SetMCHeadRotationTarget);
    table.Add("GiveDamageMC", &GiveDamageMC);
    table.Add("GetPlayerHealth", &GetPlayerHealth);
    table.Add("EnableDeathCam", &EnableDeathCam);
    table.Add("SetSlowMotion", &SetSlowMotion);
    table.Add("SetMinBulletTimeScale", &SetMinBulletTimeScale);
    table.Add("GetMinBulletTimeScale", &GetMinBulletTimeScale);
    table.Add("StartFootsteps", &StartFootsteps);
    table.Add("UnlockAchievement", &UnlockAchievement);
    table.Add("PlayMCAnimation", &PlayMCAnimation);
    table.Add("PlayMCBlockingAnimation", &PlayMCBlockingAnimation);
}
