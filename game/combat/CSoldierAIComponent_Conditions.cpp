/*
 * Answers the numbered conditions of the soldier's automaton and builds the states it runs.
 * SA_CheckCondition turns a condition number into an int taken from the soldier's fields, its
 * motion, weapon and awareness, the pending events or the cover tests; numbers it does not handle
 * go to the base class. Some answers are plain yes or no, others are raw counts, times or script
 * values. A type 2 state takes two steps: SA_CreateStateData reads its record, then SA_CreateState
 * builds an IdleState from it.
 */
#include "game/combat/CSoldierAIComponent.h"

#include "game/actors/CMotionComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IAwareness.h"
#include "game/script/GameObjectState.h"
#include "game/script/StateAutomatStructs.h"

#include <cstdio>

namespace
{

CGameObject* LevelPlayer()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

// The cast is unchecked and relies on the component found under kType being a PlayerComponent.
// Null when there is no level, player or such component.
PlayerComponent* LevelPlayerComponent()
{
    CGameObject* player = LevelPlayer();
    return player != nullptr ? static_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType))
                             : nullptr;
}

bool HasPendingEvent(const std::vector<int>& ids, int id)
{
    for (int pending : ids)
        if (pending == id)
            return true;
    return false;
}

} // namespace

// Without a stream, type 2 is left to the base like the other types.
Structs::SA_State* CSoldierAIComponent::SA_CreateStateData(int type, CMemoryStream* stream)
{
    // The idle state's record has the layout of the object state's.
    if (type == 2 && stream != nullptr)
        return Structs::IdleState::Read(*stream);
    return CStateAutomatComponent::SA_CreateStateData(type, stream);
}

StateAutomat::State* CSoldierAIComponent::SA_CreateState(StateAutomat& automat, const Structs::SA_State& tpl)
{
    if (tpl.type == 2)
    {
        // A type 2 template of another record class fails this cast and yields a null state
        // instead of an IdleState reading the wrong layout.
        const auto* record = dynamic_cast<const Structs::GameObjectState*>(&tpl);
        return record != nullptr ? new IdleState(automat, *record, m_owner) : nullptr;
    }
    return CStateAutomatComponent::SA_CreateState(automat, tpl);
}

void CSoldierAIComponent::SA_OnFocusGain(StateAutomat::State& state)
{
    CStateAutomatComponent::SA_OnFocusGain(state);
}

void CSoldierAIComponent::SA_OnUpdate(StateAutomat::State& state, int elapsedMs)
{
    CStateAutomatComponent::SA_OnUpdate(state, elapsedMs);
}

void CSoldierAIComponent::SA_OnFocusLost(StateAutomat::State& state)
{
    CStateAutomatComponent::SA_OnFocusLost(state);
}

// Must run after the base has queued the event. The first hurt then counts 1 and is examined, the
// second counts 2 and returns, so the first one's answer stays. Called before the base, the second
// hurt would count 1 and overwrite it.
void CSoldierAIComponent::RememberHurt(const void* damage)
{
    // The base has just recorded this event: it is the step's first hurt when it is the only one
    // pending.
    int hurts = 0;
    for (int pending : GetPendingEventIds())
        if (pending == 7)
            ++hurts;
    if (hurts != 1)
        return;
    const auto* record = static_cast<const CDamage*>(damage);
    // Assigned even when false or without a record, which also wipes the answer left from an
    // earlier step.
    firstHurtHead = record != nullptr && record->m_hitPart == 1;
}

// Component, target and cover pointers can each be null, and the cases that use them test first,
// so a missing part reads as 0.
int CSoldierAIComponent::SA_CheckCondition(const StateAutomat::State& state, int condition)
{
    IAwareness* awareness = Awareness();
    CMotionComponent* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
    CGameObject* target = awareness != nullptr ? awareness->GetCurrentTarget() : nullptr;
    switch (condition)
    {
    case 34:
        return CheckFriendlyFire();
    case 39:
        return waypoint != nullptr;
    case 40:
        return settings != nullptr && settings->m_waypointRun;
    case 41:
        // Without a weapon in hand there is no clip to be empty.
        return weapon != nullptr && weapon->clipAmmo <= 0;
    case 42:
    {
        auto* animation =
            static_cast<NPCAnimationComponent*>(m_owner->GetComponent(NPCAnimationComponent::kType));
        // A soldier without an NPC animation component counts as not shooting, so visibility alone
        // decides.
        const bool shooting = animation != nullptr && animation->ShootAnimRunning();
        return !shooting && awareness != nullptr && awareness->IsTargetVisible();
    }
    case 43:
        return 0;
    case 44:
    {
        // Reading the flag uses it up: a second check of 44 is true only while the player's shoot
        // animation runs or after a new shot is heard.
        if (heardShot)
        {
            heardShot = false;
            return 1;
        }
        PlayerComponent* player = LevelPlayerComponent();
        return player != nullptr && player->ShootAnimRunning();
    }
    case 45:
        return meleeFightNotice;
    case 46:
        // Hands back the accumulated time itself, as 73 and 78 do, not a yes or no.
        return timeAimedAt;
    case 47:
        return GetMood();
    case 48:
        return motion != nullptr && !motion->targetOutOfRange;
    case 49:
        // 19600 is 140 squared, which spares a square root. The test is strict, so a target at
        // exactly 140 units fails.
        return target != nullptr &&
               m_owner->GetPosition().getDistanceFromSQ(target->GetPosition()) < 19600.0f;
    case 50:
        return motion != nullptr && motion->moveWithoutAim;
    // The same test with a wider ring: 90000 is 300 squared.
    case 51:
        return target != nullptr &&
               m_owner->GetPosition().getDistanceFromSQ(target->GetPosition()) < 90000.0f;
    case 52:
        return strafing;
    case 53:
        return scriptFlag2;
    case 54:
        return 0;
    case 55:
        return stranded;
    case 56:
        return HasPendingEvent(GetPendingEventIds(), 7);
    case 57:
        // firstHurtHead keeps its value after the hurt events are gone, so the pending test is
        // needed to keep an old head hit from answering.
        return HasPendingEvent(GetPendingEventIds(), 7) && firstHurtHead;
    case 58:
        return GetHitsTaken();
    case 61:
        return crouched;
    case 62:
        return standRequested;
    case 63:
        return crouchRequested;
    case 65:
        return soldierKind;
    case 66:
        return motion != nullptr && motion->lastMoveFailed;
    case 67:
        // The null test must come first, because the cover helpers dereference the point.
        return cover != nullptr && CheckCanJumpToCover(cover);
    case 68:
        return cover != nullptr && IsNearCover(cover);
    case 69:
        return cover != nullptr;
    case 70:
        return scriptMarker;
    case 71:
        return heardNoise;
    case 72:
    {
        PlayerComponent* player = LevelPlayerComponent();
        return player != nullptr && player->IsHeadButtTarget(m_owner);
    }
    case 73:
        return timeSinceMark;
    case 74:
        return scriptFlag;
    case 75:
        return settings != nullptr && settings->m_forceCover;
    case 76:
        return coverChanged;
    case 77:
        return inCover;
    case 78:
        return timeInCover;
    case 79:
        return cover != nullptr && (cover->flags & 0x1) != 0;
    case 80:
        return cover != nullptr && (cover->flags & 0x4) != 0;
    case 82:
        // 0 means either an unsafe cover or none at all; condition 69 tells the two apart.
        return cover != nullptr && CheckCoverIsSafe(cover);
    case 106:
        return motion != nullptr && motion->state != 0;
    case 222:
        return idleAnimations;
    default:
        // Numbers handled above never reach the base, so a case added here takes over any base
        // condition with the same number.
        return CStateAutomatComponent::SA_CheckCondition(state, condition);
    }
}
