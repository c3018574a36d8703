/*
 * Runs a soldier's behaviour on top of a state automaton. An update refreshes the threat list
 * before the automaton's step and the timers after it; health, animation, motion and script events
 * arrive in `OnEvent`, broadcasts in `onEvent`. `Load` supplies the settings record and the
 * automaton, `Init` then subscribes and builds the weapons, and `ReInit` clears the blood and
 * per-life flags. The pointers `cover` and `waypoint` decide what a finished motion means, and
 * `automat_enabled` gates several timers and the jump zone check. Deletion broadcasts make the
 * component let go of its waypoint and blood objects.
 */
#include "game/combat/CSoldierAIComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/JumpZoneComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/Capsule.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/EvMakeNoise.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IAIServices.h"
#include "game/objects/IAwareness.h"
#include "game/objects/IEnemySounds.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/ScriptEventData.h"
#include "game/script/CLuaScriptManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

using vitrel::core::vector3df;

// Broadcast ids, received in `onEvent`. Number 35 is attached on the owner object, 36 and 37 on
// the global manager, so they are detached in different places too.
constexpr unsigned int kEventMakeNoise = 35;
constexpr unsigned int kEventObjectDeleted = 36;
constexpr unsigned int kEventWaypointDeleted = 37;

// Component event ids, received in `OnEvent` through the listener lists joined in `Init`. This
// numbering is separate from the broadcast ids above.
constexpr int kEventMotionFinished = 4;
constexpr int kEventAnimation = 5;
constexpr int kEventHurt = 7;
constexpr int kEventDeath = 10;
constexpr int kEventScript = 14;
constexpr int kEventEnabled = 17;
constexpr int kEventDisabled = 18;

constexpr int kEnemySoundsComponent = 46;
constexpr int kPlayerComponent = 33;
// Values of a relation's second field: 2 makes the team an enemy from `Init` on, 1 makes it one
// once `AttackedByTeam` names it.
constexpr int kRelationEnemy = 2;
constexpr int kRelationEnemyWhenAttacked = 1;

/// Squared distances under which a waypoint counts as reached: the player's follow waypoint, any
/// other, and a held cover point.
constexpr int kFollowWaypointReachedSq = 90000;
// The limits are squares of world units: 14400 is 120 units, against 300 for the follow waypoint
// (90000) and 50 for cover (2500).
constexpr int kWaypointReachedSq = 14400;
constexpr int kCoverReachedSq = 2500;
// 140 units, squared.
constexpr int kMeleeHitRangeSq = 19600;

// Filled with the owner's id, the clip and the owner's id again, in that order. The wait and the
// `EnableAI` call run in a script thread of their own, so the automaton comes back on after the
// clip and the game loop is not held up.
const char* const kJumpScript =
    "function jump ()\n\tPlayAnimationWait(%d, \"%s\")\n\tEnableAI(%d, true)\nend\n"
    "StartInNewThread(jump)\n";
// Pasted between quotes in the Lua text above, so the name must hold no quote or backslash.
const char* const kJumpClip = "mc_jump_over_fence_sprint";

// Null for a null object, an empty slot or a component of another class, so callers test the
// result before use.
CMotionComponent* MotionOf(const CGameObject* object)
{
    return object != nullptr ? dynamic_cast<CMotionComponent*>(object->m_motionComponent) : nullptr;
}

NPCAnimationComponent* NpcAnimationOf(const CGameObject* object)
{
    return object != nullptr ? dynamic_cast<NPCAnimationComponent*>(object->m_npcAnimationComponent)
                             : nullptr;
}

CZonesManager* ZonesManager()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetZonesManager() : nullptr;
}

// Null when there is no level or no zones manager, as well as when the lookup itself finds
// nothing.
CWayPointObject* FindWayPoint(int id)
{
    CZonesManager* zones = ZonesManager();
    return zones != nullptr ? zones->FindWayPoint(id) : nullptr;
}

PlayerComponent* LevelPlayerComponent()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    return player != nullptr ? dynamic_cast<PlayerComponent*>(player->GetComponent(kPlayerComponent))
                             : nullptr;
}

/// Every soldier AI of the zones whose activity counter is above 0.
template <class Visit>
void ForEachActiveSoldier(Visit visit)
{
    CZonesManager* zones = ZonesManager();
    if (zones == nullptr)
        return;
    for (CZone* zone : zones->GetZones())
    {
        if (zone == nullptr || zone->GetActiveCount() <= 0)
            continue;
        for (CGameObject* object : zone->GetObjects())
            if (auto* soldier = object != nullptr
                                    ? dynamic_cast<CSoldierAIComponent*>(object->m_soldierAIComponent)
                                    : nullptr)
                visit(*object, *soldier);
    }
}

// Truncation does not change a test against a whole-number limit: 2499.9 becomes 2499 and is below
// 2500, 2500.7 becomes 2500 and is not. The squared distance has to fit an int, which holds up to
// about 46,340 units.
int TruncatedDistanceSq(const vector3df& a, const vector3df& b)
{
    return static_cast<int>(a.getDistanceFromSQ(b));
}

} // namespace

// The global subscriptions last as long as the component and are undone in the destructor; the
// noise subscription on the owner waits for `Init`.
CSoldierAIComponent::CSoldierAIComponent(CGameObject* owner) : CStateAutomatComponent(owner)
{
    // `Update` puts at most one entry in the list, the player, so refilling it needs no further
    // allocation.
    threats.reserve(1);
    if (GlobalEventManager::Singleton != nullptr)
    {
        GlobalEventManager::Singleton->attach(kEventWaypointDeleted, this);
        GlobalEventManager::Singleton->attach(kEventObjectDeleted, this);
    }
}

CSoldierAIComponent::~CSoldierAIComponent()
{
    // The blood objects are removed here when the owner has no pool or is already gone; for a
    // pooled owner the destructor leaves them alone.
    if (m_owner == nullptr || m_owner->GetPool() == nullptr)
    {
        RemoveBleedingEffect();
        RemoveBloodDecal();
    }
    // The affector is reference counted: this gives back the reference taken by `new` in `Load`,
    // and it must not be deleted directly.
    if (bleedingSizeAffector != nullptr)
        bleedingSizeAffector->drop();
    delete primaryWeapon;
    delete secondaryWeapon;
    for (vitrel::scene::ISceneNode* glove : {leftGlove, rightGlove})
        if (glove != nullptr)
        {
            // `remove` takes the glove out of the scene graph, and `drop` then releases the
            // reference held here. Reversing the two could leave `remove` working on a freed node.
            glove->remove();
            glove->drop();
        }
    // The manager keeps raw pointers to its receivers, so both subscriptions must end before this
    // object does.
    if (GlobalEventManager::Singleton != nullptr)
    {
        GlobalEventManager::Singleton->detach(kEventWaypointDeleted, this);
        GlobalEventManager::Singleton->detach(kEventObjectDeleted, this);
    }
    if (listensToOwner && m_owner != nullptr)
        m_owner->detach(kEventMakeNoise, this);
    // The record may be the template's, which other soldiers can share; it is freed just when this
    // component owns it.
    if (ownsSettings)
        delete settings;
}

// Tries the stream first. A record that does not read is logged, and if that leaves no record at
// all, a second call without a stream takes the template's.
void CSoldierAIComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, m_template, settings, ownsSettings))
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "soldier AI %d: its record does not read; the template's is used",
                                  m_owner != nullptr ? m_owner->GetId() : -1);
    if (settings == nullptr)
        LoadOwnedComponentRecord(nullptr, m_template, settings, ownsSettings);
    // Returning here skips loading and enabling the automaton and leaves `settings` null, which is
    // why the other methods test it before use.
    if (settings == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "soldier AI %d: no soldier record; the soldier stays idle",
                                  m_owner != nullptr ? m_owner->GetId() : -1);
        return;
    }
    // The automaton has to be loaded before `EnableAutomat` below may switch it on.
    CStateAutomatComponent::Load(std::string(settings->m_automaton.c_str()));
    reservedA = reservedB = settings->m_value1;
    soldierKind = settings->m_startState;
    EnableAutomat(settings->m_automatonOn);
    // The null test keeps the existing affector when `Load` runs again; replacing it would lose a
    // reference.
    if (bleedingSizeAffector == nullptr)
        bleedingSizeAffector = new CFpsParticleSizeAffector(100.0f, 100.0f, 0, 0.0f, 1.0f);
}

// Needs an owner, and expects `Load` to have run: without a record the soldier gets team 0, no
// enemies and an empty action sound.
void CSoldierAIComponent::Init()
{
    if (auto* health = dynamic_cast<IHealthListeners*>(m_owner->m_healthComponent))
    {
        health->GetHurtListeners().AddComponent(this);
        health->GetDeathListeners().AddComponent(this);
    }
    if (NPCAnimationComponent* npc = NpcAnimationOf(m_owner))
    {
        npc->GetFinishedListeners().AddComponent(this);
        npc->GetMotionListeners().AddComponent(this);
        npc->GetEventListeners().AddComponent(this);
    }
    if (CMotionComponent* motion = MotionOf(m_owner))
        motion->GetListeners().AddComponent(this);
    m_owner->GetListeners().AddComponent(this);
    // The flag keeps a second `Init` from attaching twice and tells the destructor whether there
    // is something to detach.
    if (!listensToOwner)
    {
        m_owner->attach(kEventMakeNoise, this);
        listensToOwner = true;
    }

    threats.clear();
    actionSound = settings != nullptr ? settings->m_name2.c_str() : "";
    // Between 3000 and 6000 ms for a non-negative random number: 4500 % 3001 is 1499, which gives
    // 4499 ms.
    talkCountdown = getRand() % 3001 + 3000;
    stranded = false;
    team = settings != nullptr ? settings->m_team : 0;
    // Rebuilt from the record, so enemies made by earlier attacks are forgotten. Given the
    // relations (3, 2) and (4, 1), the list starts with team 3, and team 4 joins after an attack.
    enemyTeams.clear();
    if (settings != nullptr)
        for (const CContainerRelations& relation : settings->m_relations)
            if (relation.m_value2 == kRelationEnemy)
                enemyTeams.push_back(relation.m_value1);

    // Weapons come first: `ReInit` refreshes them and reads the weapon in hand to place an akimbo
    // pair.
    InitWeapons();
    ReInit();

    vitrel::scene::ISceneNode* root = m_owner->GetSceneNode();
    // Each bone is looked up by its name in the model and stays null when there is no scene node,
    // so users of these pointers must allow for null.
    headNode = root != nullptr ? root->getSceneNodeFromUID("Bip01_Head-node") : nullptr;
    neckNode = root != nullptr ? root->getSceneNodeFromUID("Bip01_Neck-node") : nullptr;
    spineNode = root != nullptr ? root->getSceneNodeFromUID("Bip01_Spine1-node") : nullptr;
}

// Prepares the soldier for a new life without touching the subscriptions, team or enemy list,
// which belong to `Init`.
void CSoldierAIComponent::ReInit()
{
    ReinitWeapons();
    InitGloves();
    vitrel::scene::ISceneNode* root = m_owner->GetSceneNode();
    secondWeaponNode = root != nullptr ? root->getSceneNodeFromUID("Bip01_Prop2-node") : nullptr;
    // The left gun of an akimbo pair is hung under the second prop bone and so moves with that
    // hand. A model without the bone or a weapon without a left node is left as it is.
    if (weapon != nullptr && secondWeaponNode != nullptr && weapon->IsAkimbo() &&
        weapon->leftWeaponNode != nullptr)
        secondWeaponNode->addChild(weapon->leftWeaponNode);
    scriptMarker = 0;
    hitByExplosive = false;
    noBleeding = false;
    // The blood objects go together with their timers. A timer left above 0 would let `Update`
    // drop or remove blood on behalf of the previous life.
    RemoveBleedingEffect();
    RemoveBloodDecal();
    bloodDropTimer = 0;
    bloodDecalLifetime = 0;
    bleedingTimer = 0;
}

// Puts the automaton and its working flags back to their starting state, while weapons, blood and
// enemy teams stay as they are.
void CSoldierAIComponent::ResetComponent()
{
    CStateAutomatComponent::ResetComponent();
    crouchRequested = standRequested = crouched = idleAnimations = false;
    timeAimedAt = 0;
    // The cover point keeps its reservation: only the pointer goes.
    cover = nullptr;
    timeInCover = 0;
    inCover = false;
    timeSinceMark = 0;
    heardNoise = waypointSprint = heardShot = meleeFightNotice = strafing = scriptFlag2 = false;
    waypoint = nullptr;
    // Sets the flag directly instead of calling `EnableAutomat`, so a reset neither starts a run
    // nor stops a motion.
    automat_enabled = settings != nullptr && settings->m_automatonOn;
}

// Caches the cast for use in each update. The cast is repeated when the owner's slot holds a
// different pointer than last time, and a failed cast is remembered as null as well.
CMotionComponent* CSoldierAIComponent::OwnerMotion()
{
    IComponent* slot = m_owner != nullptr ? m_owner->m_motionComponent : nullptr;
    if (slot != ownerMotionFrom)
    {
        ownerMotionFrom = slot;
        ownerMotion = dynamic_cast<CMotionComponent*>(slot);
    }
    return ownerMotion;
}

// Works like `OwnerMotion`, with a cache of its own for the animation slot.
NPCAnimationComponent* CSoldierAIComponent::OwnerNpcAnimation()
{
    IComponent* slot = m_owner != nullptr ? m_owner->m_npcAnimationComponent : nullptr;
    if (slot != ownerNpcAnimationFrom)
    {
        ownerNpcAnimationFrom = slot;
        ownerNpcAnimation = dynamic_cast<NPCAnimationComponent*>(slot);
    }
    return ownerNpcAnimation;
}

void CSoldierAIComponent::Update(int elapsedMs)
{
    // 1. A pooled soldier without a usable waypoint is stranded.
    const CZone* waypointZone = waypoint != nullptr ? waypoint->GetZone() : nullptr;
    // Recomputed in each update and false for an owner without a pool. A waypoint is unusable when
    // it is missing, disabled or in a zone whose activity counter is not above 0; one without a
    // zone still counts as usable.
    stranded =
        m_owner->GetPool() != nullptr && (waypoint == nullptr || !waypoint->IsEnabled() ||
                                          (waypointZone != nullptr && waypointZone->GetActiveCount() <= 0));

    // 2. A body that has come to rest leaves its blood at once.
    CMotionComponent* motion = OwnerMotion();
    NPCAnimationComponent* npc = OwnerNpcAnimation();
    // Needs the body landed or sliding and its clip finished. The null test on the decal keeps
    // this from repeating while one lies there.
    if (bloodDecal == nullptr && m_owner->IsDead() && motion != nullptr &&
        (motion->dyingPhase == CMotionComponent::DYING_LANDED ||
         motion->dyingPhase == CMotionComponent::DYING_SLIDING) &&
        npc != nullptr && npc->IsCurrentAnimFinished())
    {
        DoDropBloodDecal();
        // Clearing both timers cancels a drop that was still pending and keeps the countdown below
        // from removing this decal.
        bloodDropTimer = 0;
        bloodDecalLifetime = 0;
    }

    // 3. Blood and bleeding countdowns.
    if (bloodDropTimer > 0)
    {
        // The countdown may overshoot: 20 ms left minus a 33 ms step is -13, which triggers the
        // drop and is then set to 0 so that it fires once.
        bloodDropTimer -= elapsedMs;
        if (bloodDropTimer <= 0)
        {
            DoDropBloodDecal();
            bloodDropTimer = 0;
        }
    }
    if (bloodDecalLifetime > 0)
    {
        bloodDecalLifetime -= elapsedMs;
        if (bloodDecalLifetime <= 0)
        {
            RemoveBloodDecal();
            bloodDecalLifetime = 0;
        }
    }
    if (bleedingTimer > 0)
    {
        // The effect is updated before the time is taken off, so it still gets its update in the
        // step in which it ends.
        UpdateBleedingEffect();
        bleedingTimer -= elapsedMs;
        if (bleedingTimer <= 0)
            RemoveBleedingEffect();
    }

    // 4. A looping shoot sound outlives no shoot animation.
    if (weapon != nullptr && npc != nullptr && !npc->ShootAnimRunning() && weapon->ShootSoundLoops())
        weapon->StopPlayingShootSound(false);

    // 5. The player is the one threat to cover.
    threats.clear();
    // Refilled from the level in each update, before the automaton's step reads it, so no pointer
    // to a former player is carried over.
    if (CLevel* level = CLevel::GetLevel())
        if (level->GetPlayer() != nullptr)
            threats.push_back(level->GetPlayer());

    // 6. The automaton's step.
    CStateAutomatComponent::Update(elapsedMs);

    // 7. Standing idles of the idle kind.
    if (idleAnimations && soldierKind == 6 && npc != nullptr && npc->IsCurrentAnimFinished())
        npc->PlayAnimation(NPC_IDLE_STANDING_ANIM_NAMES[random(0, 2)], 180, false);

    // 8. Hits leave the bookkeeping after 50 ms.
    const int now = CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetPlayTime() : 0;
    // Stopping at the first recent entry relies on hits being stored oldest first. The test is
    // strict: a hit exactly `kHitMemoryMs` old stays for this update.
    while (!hitsTaken.empty() && now - hitsTaken.front().second > kHitMemoryMs)
        hitsTaken.pop_front();

    // 9. Time since death.
    timeDead = m_owner->IsDead() ? timeDead + elapsedMs : 0;

    // 10. Timers that run with the automaton.
    if (automat_enabled)
    {
        // These timers stand still while the automaton is off. They advance after its step, so a
        // step sees the values of the update before.
        if (inCover)
            timeInCover += elapsedMs;
        UpdateTalk(elapsedMs);
        timeSinceMark += elapsedMs;
        CLevel* level = CLevel::GetLevel();
        CWeaponManager* manager = level != nullptr ? level->GetWeaponManager() : nullptr;
        // Counts how long the weapon manager has had its lock on this soldier without a break; one
        // update without the lock starts it again from 0.
        if (manager != nullptr && manager->lockedTarget.object == m_owner)
            timeAimedAt += elapsedMs;
        else
            timeAimedAt = 0;
    }

    // 11. The weapon in hand follows the hand; jump zones on the way.
    AttachWeaponNode();
    // The flag is read again here because this check can itself switch the automaton off through
    // `CheckJumpZones`.
    if (automat_enabled)
        CheckJumpZones();
}

// The base class gets the event first, then hurts are remembered, then death is handled. The rest
// is for living soldiers, so the order of these blocks matters.
void CSoldierAIComponent::OnEvent(int eventId, const void* data)
{
    CStateAutomatComponent::OnEvent(eventId, data);
    // Stands before the health test so that the hit that kills is remembered too.
    if (eventId == 7)
        RememberHurt(data);
    // Death has to be handled before the health test below, which would otherwise swallow it,
    // since a dead owner has no health left.
    if (eventId == kEventDeath)
    {
        if (IAIServices* ai = IAIServices::Get())
            ai->UnregisterEnemy(m_owner);
        RemoveBloodDecal();
        StartBleedingEffect();
        return;
    }
    if (m_owner->GetHealth() <= 0.0f)
        return;
    switch (eventId)
    {
    // A cover point takes precedence: while `cover` is set, a finished motion is measured against
    // it and the waypoint does not advance.
    case kEventMotionFinished:
        if (cover != nullptr)
        {
            // A motion can also end short of its goal. Stopping 60 units away gives 3600, which is
            // not below 2500, so the soldier is not yet in cover.
            if (TruncatedDistanceSq(m_owner->GetPosition(), cover->position) < kCoverReachedSq)
            {
                inCover = true;
                if (CMotionComponent* motion = MotionOf(m_owner))
                {
                    IAwareness* awareness = IAwareness::Of(m_owner);
                    // Without an awareness component, or without a current target, this passes
                    // null as the target.
                    motion->LockTarget(awareness != nullptr ? awareness->GetCurrentTarget() : nullptr);
                }
                timeInCover = 0;
            }
        }
        else if (waypoint != nullptr)
            AdvanceWaypoint();
        break;
    case kEventAnimation:
    {
        // The event data is the address of a string pointer, not the string itself, hence the
        // extra dereference.
        const char* name = data != nullptr ? *static_cast<const char* const*>(data) : nullptr;
        if (name == nullptr)
            break;
        if (std::strcmp(name, "WEAPON_SWAP") == 0)
        {
            // The switch must come first: the move animations below are taken from the group of
            // the weapon now in hand.
            SwitchToSecondaryWeapon();
            if (NPCAnimationComponent* npc = NpcAnimationOf(m_owner))
                if (weapon != nullptr)
                    npc->SetMoveAnimations(weapon->GetAnimationGroup());
        }
        else if (std::strcmp(name, "MELEE_HIT") == 0)
            MeleeHit();
        break;
    }
    // The attacker's team may become an enemy, and fellow soldiers of this team are told as well.
    case kEventHurt:
    {
        const auto* damage = static_cast<const CDamage*>(data);
        if (damage != nullptr && damage->m_attacker != nullptr)
            AttackedByTeam(damage->m_attacker->GetTeam(), true);
        break;
    }
    case kEventScript:
    {
        const auto* event = static_cast<const SScriptEventData*>(data);
        if (event == nullptr || event->name == nullptr)
            break;
        if (std::strcmp(event->name, "setWaypoint") == 0)
        {
            // The first argument must be a number. An unknown id keeps the present waypoint, and a
            // found one changes just the pointer; no run is started here.
            if (event->argumentCount > 0 && event->arguments != nullptr && !event->arguments[0].isText)
                if (CWayPointObject* found = FindWayPoint(event->arguments[0].number))
                    waypoint = found;
        }
        else if (std::strcmp(event->name, "Crouch") == 0)
            crouchRequested = true;
        else if (std::strcmp(event->name, "Stand") == 0)
            standRequested = true;
        break;
    }
    // Registration needs a visible owner, whereas disabling unregisters whether it is visible or
    // not.
    case kEventEnabled:
        if (m_owner->IsVisible())
            if (IAIServices* ai = IAIServices::Get())
                ai->RegisterEnemy(m_owner);
        break;
    case kEventDisabled:
        if (IAIServices* ai = IAIServices::Get())
            ai->UnregisterEnemy(m_owner);
        break;
    default:
        break;
    }
}

// Called when a motion has finished; `waypoint` must not be null. Moves on to the next waypoint of
// the chain if the current one was really reached.
void CSoldierAIComponent::AdvanceWaypoint()
{
    PlayerComponent* player = LevelPlayerComponent();
    const bool follow = player != nullptr && player->followWaypoint == waypoint;
    // The follow waypoint has the wider limit: at 200 units the square is 40000, which counts as
    // reached for it (90000) but not for another waypoint (14400).
    const int reachedSq = follow ? kFollowWaypointReachedSq : kWaypointReachedSq;
    if (TruncatedDistanceSq(m_owner->GetPosition(), waypoint->m_position) >= reachedSq)
        return;
    CWayPointObject* next = waypoint->GetNext();
    // End of the chain: the waypoint and the sprint flag are cleared together, so a later route
    // does not inherit the sprint.
    if (next == nullptr)
    {
        waypoint = nullptr;
        waypointSprint = false;
        return;
    }
    waypoint = next;
    CMotionComponent* motion = MotionOf(m_owner);
    if (motion == nullptr)
        return;
    // The chase state is cleared and the sprint flag set before the run starts, so the new run
    // does not begin with the old chase.
    motion->chase = false;
    motion->chaseTargetPosition = vector3df(0.0f, 0.0f, 0.0f);
    motion->sprint = waypointSprint;
    motion->StartRunToPositionUsingNavMesh(waypoint->m_position, waypoint->GetZone());
    motion->LookAtYaw(waypoint->m_position, 360.0f);
}

// Called at the clip's MELEE_HIT event, so range is judged at the moment of the blow: a target
// that has stepped 140 units or more away is missed.
void CSoldierAIComponent::MeleeHit()
{
    IAwareness* awareness = IAwareness::Of(m_owner);
    CGameObject* target = awareness != nullptr ? awareness->GetCurrentTarget() : nullptr;
    if (target == nullptr ||
        m_owner->GetPosition().getDistanceFromSQ(target->GetPosition()) >= kMeleeHitRangeSq)
        return;
    CDamage damage;
    damage.m_amount = 0.0f;
    damage.m_damageType = 0;
    damage.m_weaponId = -1;
    damage.m_hitPart = 0;
    damage.m_sourcePosition = vector3df(0.0f, 0.0f, 0.0f);
    damage.m_attackerIndex = 30;
    damage.m_value1 = -1;
    damage.m_value2 = 1;
    // Naming the attacker lets the receiver find the team that struck it, as the hurt case in
    // `OnEvent` does.
    damage.m_attacker = m_owner;
    damage.m_flags[0] = false;
    damage.m_flags[1] = true;
    damage.m_flags[2] = false;
    target->ReceiveDamage(damage);
}

// Writes the base class's block first, then this one. Order and types must match `SaveLoad`
// exactly, because the stream carries no field names.
void CSoldierAIComponent::SaveSave(CMemoryStream* stream)
{
    CStateAutomatComponent::SaveSave(stream);
    stream->WriteInt(reservedA);
    stream->WriteInt(reservedB);
    stream->WriteBool(crouchRequested);
    stream->WriteBool(standRequested);
    stream->WriteBool(crouched);
    stream->WriteBool(idleAnimations);
    // Pointers are stored as ids, with 0 for none. A cover point is known by the id of its object,
    // so one without an object is saved as none.
    stream->WriteInt(cover != nullptr && cover->object != nullptr ? cover->object->GetId() : 0);
    stream->WriteInt(waypoint != nullptr ? waypoint->m_id : 0);
    stream->WriteInt(timeInCover);
    stream->WriteBool(inCover);
    stream->WriteBool(coverChanged);
    stream->WriteInt(scriptMarker);
    stream->WriteInt(soldierKind);
    stream->WriteBool(scriptFlag);
    stream->WriteBool(heardShot);
    stream->WriteBool(meleeFightNotice);
    stream->WriteInt(talkCountdown);
    stream->WriteInt(timeSinceMark);
    stream->WriteBool(heardNoise);
}

void CSoldierAIComponent::SaveLoad(CMemoryStream* stream)
{
    CStateAutomatComponent::SaveLoad(stream);
    reservedA = stream->ReadInt();
    reservedB = stream->ReadInt();
    crouchRequested = stream->ReadBool();
    standRequested = stream->ReadBool();
    crouched = stream->ReadBool();
    idleAnimations = stream->ReadBool();
    // Both ids are read now and resolved after the last field, which keeps the reads in the order
    // of the writes.
    const int coverObjectId = stream->ReadInt();
    const int waypointId = stream->ReadInt();
    timeInCover = stream->ReadInt();
    inCover = stream->ReadBool();
    coverChanged = stream->ReadBool();
    scriptMarker = stream->ReadInt();
    soldierKind = stream->ReadInt();
    scriptFlag = stream->ReadBool();
    heardShot = stream->ReadBool();
    meleeFightNotice = stream->ReadBool();
    talkCountdown = stream->ReadInt();
    timeSinceMark = stream->ReadInt();
    heardNoise = stream->ReadBool();
    // A short block is logged and loading still carries on with the values that were read.
    if (stream->HasError())
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "soldier AI %d: checkpoint block cut short",
                                  m_owner->GetId());

    // The reservation of the cover point is not restored, only the pointer.
    cover = nullptr;
    // Searches the owner's current zone alone, so the owner must already be in its zone; without a
    // match the cover stays null.
    if (coverObjectId != 0)
        if (const auto* zone = dynamic_cast<const CZone*>(m_owner->GetZone()))
            for (CCoverPoint* point : zone->GetCoverPoints())
                if (point != nullptr && point->object != nullptr && point->object->GetId() == coverObjectId)
                {
                    cover = point;
                    break;
                }
    waypoint = waypointId != 0 ? FindWayPoint(waypointId) : nullptr;
}

// Going from off to on with a waypoint resumes the run toward it; enabling an automaton that is
// already on does not restart the run. Disabling stops the motion, even when the automaton was off
// before.
void CSoldierAIComponent::EnableAutomat(bool enable)
{
    CMotionComponent* motion = MotionOf(m_owner);
    if (!automat_enabled && enable && waypoint != nullptr)
    {
        if (motion != nullptr)
            motion->StartRunToPositionUsingNavMesh(waypoint->m_position, waypoint->GetZone());
        automat_enabled = true;
        return;
    }
    automat_enabled = enable;
    if (!enable && motion != nullptr)
        motion->StopMotion(false);
}

// Receives the global deletion broadcasts and the owner's noise event; ids not listed are ignored.
void CSoldierAIComponent::onEvent(const IEvent* event, const EventManager* manager)
{
    if (event == nullptr)
        return;
    switch (event->m_id)
    {
    case kEventWaypointDeleted:
        // The null test matters when both sides are null: the pointers would then match and stop a
        // soldier that had no waypoint.
        if (static_cast<const EvGenericParam*>(event)->m_param == waypoint && waypoint != nullptr)
        {
            waypoint = nullptr;
            if (CMotionComponent* motion = MotionOf(m_owner))
                motion->StopMotion(false);
        }
        break;
    case kEventObjectDeleted:
    {
        const void* gone = static_cast<const EvGenericParam*>(event)->m_param;
        // A null parameter would equal an unset blood pointer and cause a removal for nothing.
        if (gone == nullptr)
            break;
        if (gone == bleedingEffect)
            RemoveBleedingEffect();
        if (gone == bloodDecal)
            RemoveBloodDecal();
        break;
    }
    case kEventMakeNoise:
    {
        const auto* noise = static_cast<const EvMakeNoise*>(event);
        // Heard strictly inside the radius: with a radius of 500, a soldier at 499 units hears it
        // and one at exactly 500 does not. A noise out of range does not clear a flag already set.
        if (m_owner->GetPosition().getDistanceFrom(noise->m_position) < static_cast<float>(noise->m_radius))
            heardNoise = true;
        break;
    }
    default:
        break;
    }
}

// Looks in the list filled by `Init` and extended by `AttackedByTeam`, so the answer can change
// from no to yes during a fight.
bool CSoldierAIComponent::IsEnemy(int otherTeam) const
{
    return std::find(enemyTeams.begin(), enemyTeams.end(), otherTeam) != enemyTeams.end();
}

int CSoldierAIComponent::GetMood() const
{
    return settings != nullptr ? settings->m_mood : 0;
}

bool CSoldierAIComponent::CanFall() const
{
    return settings != nullptr && settings->m_canFall;
}

// Reaches the soldiers of active zones whatever their team, visible or dead, and leaves out the
// owner itself.
void CSoldierAIComponent::NotifyAllForMeleeFight(bool notice)
{
    ForEachActiveSoldier(
        [&](CGameObject& object, CSoldierAIComponent& soldier)
        {
            if (&object != m_owner)
                soldier.meleeFightNotice = notice;
        });
}

// An existing enemy ends the call at once, so repeated hits are passed on no further and add no
// duplicates.
void CSoldierAIComponent::AttackedByTeam(int otherTeam, bool propagate)
{
    if (IsEnemy(otherTeam))
        return;
    // Comrades are called with `propagate` false; passing it on would have soldiers calling each
    // other back and forth. Each one then judges by its own relations, so comrades may end up with
    // different enemies.
    if (propagate)
        ForEachActiveSoldier(
            [&](CGameObject& object, CSoldierAIComponent& soldier)
            {
                if (&object != m_owner && object.IsVisible() && !object.IsDead() && soldier.team == team)
                    soldier.AttackedByTeam(otherTeam, false);
            });
    if (settings == nullptr)
        return;
    // With the relation (4, 1), a hit from team 4 adds 4 to the list. The break keeps a relation
    // listed twice from adding it twice.
    for (const CContainerRelations& relation : settings->m_relations)
        if (relation.m_value1 == otherTeam && relation.m_value2 == kRelationEnemyWhenAttacked)
        {
            enemyTeams.push_back(otherTeam);
            break;
        }
}

void CSoldierAIComponent::UpdateTalk(int elapsedMs)
{
    // Time is taken off just when the remainder covers the whole step, so the countdown does not
    // fall below 0.
    if (talkCountdown >= elapsedMs)
    {
        talkCountdown -= elapsedMs;
        return;
    }
    if (m_owner->IsDead())
        return;
    // Talking needs a living owner and a target in view; a soldier without awareness stays silent.
    IAwareness* awareness = IAwareness::Of(m_owner);
    if (awareness == nullptr || !awareness->IsTargetInView())
        return;
    if (const auto* sounds = dynamic_cast<const IEnemySounds*>(m_owner->GetComponent(kEnemySoundsComponent)))
        sounds->PlayTalkSound();
}

// A positive id selects that waypoint; 0 or less selects the one the player component names as its
// follow waypoint.
void CSoldierAIComponent::StarRunningToWaypoint(int id)
{
    CMotionComponent* motion = MotionOf(m_owner);
    if (id > 0)
    {
        if (CWayPointObject* found = FindWayPoint(id))
        {
            waypoint = found;
            if (motion != nullptr)
            {
                motion->chase = false;
                motion->chaseTargetPosition = vector3df(0.0f, 0.0f, 0.0f);
                motion->StartRunToPositionUsingNavMesh(found->m_position, found->GetZone());
                motion->LookAtYaw(found->m_position, 360.0f);
            }
            if (settings != nullptr)
                settings->m_waypointRun = true;
        }
    }
    else
    {
        PlayerComponent* player = LevelPlayerComponent();
        if (player != nullptr && player->followWaypoint != nullptr)
        {
            waypoint = player->followWaypoint;
            IAwareness* awareness = IAwareness::Of(m_owner);
            const float shortBy = awareness != nullptr ? awareness->GetMeleeRange() : 0.0f;
            vector3df direction = waypoint->m_position - m_owner->GetPosition();
            // Two equal positions give a zero vector, which is left unnormalised; the goal below
            // is then the waypoint itself.
            if (direction.getLengthSQ() > 0.0f)
                direction.normalize();
            if (motion != nullptr)
            {
                // The goal lies short of the waypoint by the melee range, on the soldier's side:
                // from x = 0 toward x = 1000 with a range of 150 it is x = 850.
                motion->StartRunToPositionUsingNavMesh(waypoint->m_position - direction * shortBy,
                                                       waypoint->GetZone());
                motion->LookAtYaw(waypoint->m_position, 360.0f);
            }
            if (settings != nullptr)
                settings->m_waypointRun = true;
        }
    }
    // Any waypoint held at this point, new or kept from before, ends the idles and the stay in
    // cover. Cover has to be left because a finished motion is checked against it before the
    // waypoint.
    if (waypoint != nullptr)
    {
        idleAnimations = false;
        LeaveCurrentCover();
    }
}

void CSoldierAIComponent::SetForceCover(bool force)
{
    if (settings != nullptr)
        settings->m_forceCover = force;
}

// Looks for a jump zone in the owner's zone that accepts its movement, and hands the soldier over
// to a script for the jump.
void CSoldierAIComponent::CheckJumpZones()
{
    auto* zone = dynamic_cast<CZone*>(m_owner->GetZone());
    if (zone == nullptr)
        return;
    // At least 1 ms, so the velocity below is not divided by zero when no game time has passed.
    const int frameMs =
        std::max(1, CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetTimeDelta() : 1);
    // Units per second: 5 units moved in 20 ms give 5 * 1000 / 20 = 250.
    const vector3df velocity =
        (m_owner->GetPosition() - m_owner->GetPreviousPosition()) * 1000.0f / static_cast<float>(frameMs);
    for (CGameObject* object : zone->GetObjects())
    {
        // The template id is compared first, so the component lookup and cast are made for jump
        // zones alone.
        if (object == nullptr || object->GetTemplateId() != kJumpZoneTemplateId)
            continue;
        auto* jumpZone = dynamic_cast<CJumpZoneComponent*>(object->GetComponent(CJumpZoneComponent::kType));
        vector3df direction;
        bool sprint = false;
        if (jumpZone == nullptr || !jumpZone->CheckTarget(m_owner, velocity, direction, sprint))
            continue;
        // Stops the motion and the automaton before the clip plays. While it is off, `Update`
        // skips this check, so the same zone does not start a second jump.
        EnableAutomat(false);
        // The capsule has equal ends and so is a sphere of radius 1 around the waypoint. A
        // waypoint inside the jump zone is given up; kept, it would draw the soldier back into the
        // zone when the automaton is enabled again.
        if (waypoint != nullptr &&
            jumpZone->CheckIntersection(Capsule(waypoint->m_position, waypoint->m_position, 1.0f)))
            waypoint = nullptr;
        char script[256];
        // The arguments follow the placeholders of `kJumpScript`; `snprintf` cuts off text beyond
        // the buffer, so a longer script or clip name needs a larger one.
        std::snprintf(script, sizeof(script), kJumpScript, m_owner->GetId(), kJumpClip, m_owner->GetId());
        if (CLuaScriptManager::Singleton != nullptr)
            CLuaScriptManager::Singleton->LoadFromString(script);
        // The first zone that accepts the soldier ends the search, so one update starts at most
        // one jump.
        return;
    }
}
