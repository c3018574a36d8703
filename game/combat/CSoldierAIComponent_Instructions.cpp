/*
 * Carries out the numbered instructions the soldier's automaton gives: shooting, walking and
 * running, strafes and jumps, cover, reloading and posture. Several only set a field that the
 * soldier's conditions read back, which lets one state leave a signal for a later one. Moves that
 * pursue the target record its position with the chase flag, while moves to a waypoint or a cover
 * clear both first. Unhandled numbers go to the base class.
 */
#include "game/combat/CSoldierAIComponent.h"

#include "engine/core/vector3d.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IAwareness.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/RimLight.h"

#include <cstdio>
#include <cstdlib>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// Clearing the chase also forgets where the pursued target stood.
void ClearChase(CMotionComponent* motion)
{
    motion->chase = false;
    motion->chaseTargetPosition = vector3df(0.0f, 0.0f, 0.0f);
}

} // namespace

// The parameter has its own meaning in each instruction. A missing motion, target or animation
// skips the part that needs it, but the flags and the cover may still change.
void CSoldierAIComponent::SA_ProcessScriptInstruction(int instruction, int parameter)
{
    auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
    IAwareness* awareness = Awareness();
    CGameObject* target = awareness != nullptr ? awareness->GetCurrentTarget() : nullptr;
    auto* animation =
        static_cast<NPCAnimationComponent*>(m_owner->GetComponent(NPCAnimationComponent::kType));
    switch (instruction)
    {
    case 1:
        m_owner->Enable(false);
        // The decal and the effect are pool elements of their own, so they are removed separately
        // from disabling the soldier.
        RemoveBloodDecal();
        RemoveBleedingEffect();
        return;
    case 10:
        if (target != nullptr)
            Fire(target, parameter);
        return;
    case 11:
        // Shoots without a target even when awareness has one, whereas instruction 10 does nothing
        // without one.
        Fire(nullptr, 0);
        return;
    case 12:
        timeSinceMark = 0;
        return;
    case 13:
        if (animation != nullptr)
            animation->PlayAnimation("some bite anim", 300, false);
        return;
    case 14:
        // Only 1 sets this flag and any other value clears it; instruction 16 sets its flag for
        // any value but 0.
        scriptFlag = parameter == 1;
        return;
    case 15:
        if (!actionSound.empty())
            if (ISoundServices* sounds = ISoundServices::Get())
                sounds->Play(actionSound.c_str(), m_owner->GetPosition(), 0, false);
        return;
    case 16:
        scriptFlag2 = parameter != 0;
        return;
    case 17:
        if (motion != nullptr)
            motion->relaxed = parameter == 0;
        return;
    case 18:
        if (motion != nullptr)
            motion->applyRootRotation = parameter != 0;
        return;
    case 19:
        if (animation != nullptr && weapon != nullptr)
            animation->StartHurtAnim(weapon->GetAnimationGroup());
        return;
    case 20:
    case 21:
        // Returns before the shared end of the case, so without a waypoint the current cover is
        // kept.
        if (waypoint == nullptr)
            return;
        if (motion != nullptr)
        {
            ClearChase(motion);
            const vector3df point = waypoint->m_position;
            if (instruction == 20)
            {
                // The path is asked for in the waypoint's zone, which need not be the soldier's.
                motion->StartWalkToPositionUsingNavMesh(point, waypoint->GetZone());
            }
            else
            {
                motion->StartRunToPositionUsingNavMesh(point, waypoint->GetZone());
                motion->sprint = parameter == 1;
                motion->LookAtYaw(point, 360.0f);
            }
        }
        // Kept outside the motion test, so the choice is remembered even without a motion. A walk
        // leaves the earlier value alone.
        if (instruction == 21)
            waypointSprint = parameter == 1;
        LeaveCurrentCover();
        return;
    case 22:
    case 23:
        ApproachTarget(instruction == 23);
        return;
    case 24:
    case 25:
        // Raised whichever side is taken and even without a motion. Among these instructions only
        // 26 with parameter 0 lowers it, and condition 52 reads it.
        strafing = true;
        if (motion != nullptr)
        {
            if (parameter == 2)
                motion->closeStrafe = true;
            if (instruction == 24)
                motion->StartStrafeLeft(parameter);
            else
                motion->StartStrafeRight(parameter);
        }
        LeaveCurrentCover();
        return;
    case 26:
        strafing = parameter != 0;
        return;
    case 27:
        timeAimedAt = 0;
        return;
    case 28:
    case 29:
        if (target != nullptr && motion != nullptr)
        {
            if (instruction == 28)
                motion->JumpLeft();
            else
                motion->JumpRight();
        }
        // The cover is given up even if no jump started. The forward jump of instruction 30 keeps
        // it.
        LeaveCurrentCover();
        return;
    case 30:
        if (target != nullptr && motion != nullptr)
            motion->JumpForward();
        return;
    case 33:
    {
        CCoverPoint* before = cover;
        ChooseCover();
        // Compares the pointers because ChooseCover also returns true when it picks the same point
        // again. In that case coverChanged is false and no new run starts.
        coverChanged = cover != before;
        if (coverChanged && cover != nullptr && motion != nullptr)
        {
            ClearChase(motion);
            motion->coverApproachMode = parameter;
            motion->StartRunToPositionUsingNavMesh(cover->position, m_owner->GetZone());
            motion->LookAtYaw(cover->position, 360.0f);
        }
        return;
    }
    case 34:
        LeaveCurrentCover();
        return;
    case 35:
    {
        vector3df point;
        GetNewPosition(point, parameter == 2);
        if (motion == nullptr)
            return;
        // The path leads to the new point either way; with a target, the chase flag and the
        // target's position are still recorded.
        if (target != nullptr)
        {
            motion->chase = true;
            motion->chaseTargetPosition = target->GetPosition();
        }
        else
        {
            ClearChase(motion);
        }
        // Parameter 0 walks the long step, 2 walks the short one, and any other value runs the
        // long one.
        if (parameter == 0 || parameter == 2)
            motion->StartWalkToPositionUsingNavMesh(point, m_owner->GetZone());
        else
            motion->StartRunToPositionUsingNavMesh(point, m_owner->GetZone());
        return;
    }
    case 36:
        if (weapon != nullptr)
        {
            // The ammunition is set as the clip starts, without waiting for its end, and also when
            // no clip is found for the weapon.
            weapon->SetAmmo(weapon->GetClipSize());
            StartTorsoClip(ShootClipName(2));
        }
        return;
    case 37:
        RequestSwitchToSecondaryWeapon();
        return;
    case 38:
        return;
    case 39:
        scriptMarker = parameter;
        return;
    case 40:
        idleAnimations = parameter == 1;
        return;
    case 41:
        scriptMarker = 0;
        if (awareness != nullptr)
            awareness->SetCurrentTarget(nullptr);
        ScaleRimlightIntensity(m_owner->GetSceneNode(), 0.5f);
        return;
    case 44:
        // Answers only the request that matches the new posture: with parameter 1 a pending
        // standRequested stays set for condition 62.
        if (parameter == 1)
        {
            crouchRequested = false;
            crouched = true;
        }
        else
        {
            standRequested = false;
            crouched = false;
        }
        return;
    default:
        CStateAutomatComponent::SA_ProcessScriptInstruction(instruction, parameter);
        return;
    }
}

// The goal is the target's position minus d times range. With the soldier at (0, 0), a visible
// target at (500, 0) and a melee range of 100, d is (1, 0) and the goal is (400, 0).
void CSoldierAIComponent::ApproachTarget(bool run)
{
    IAwareness* awareness = Awareness();
    CGameObject* target = awareness != nullptr ? awareness->GetCurrentTarget() : nullptr;
    auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
    if (target == nullptr || motion == nullptr)
    {
        // The cover is released even though no move starts.
        LeaveCurrentCover();
        return;
    }
    vector3df d = target->GetPosition() - m_owner->GetPosition();
    // awareness cannot be null here, since a target was obtained from it.
    float range = awareness->GetMeleeRange();
    if (awareness->IsTargetVisible())
    {
        // A soldier exactly on the target keeps a zero d, so the goal is the target's own
        // position.
        if (d.getLength() != 0.0f)
            d.normalize();
    }
    else
    {
        // Out of sight the soldier goes for a spot beside the target rather than straight at it.
        range = 1.7f * awareness->GetMeleeRange();
        // The coin toss picks the side. With a melee range of 100 and a unit side vector, the spot
        // is 170 units to the left or right.
        d = target->GetSide();
        if ((std::rand() & 1) != 0)
            d = -d;
    }
    // For an owner with component 9 the goal moves to the opposite side of the target: in the
    // visible example a walk aims at (600, 0) and a run at (505, 0).
    if (m_owner->GetComponent(9) != nullptr)
    {
        d = -d;
        if (run)
            range = 5.0f;
    }
    motion->chase = true;
    motion->chaseTargetPosition = target->GetPosition();
    const vector3df point = target->GetPosition() - d * range;
    if (run)
        motion->StartRunToPositionUsingNavMesh(point, target->GetZone());
    else
        motion->StartWalkToPositionUsingNavMesh(point, target->GetZone());
    CLevel* level = CLevel::GetLevel();
    // Only the player is locked on to; other targets are just approached.
    if (level != nullptr && target == level->GetPlayer())
        motion->LockTarget(target);
    LeaveCurrentCover();
}

// The short form narrows only the angle, the distance stays 300. A draw of 10 turns the backward
// direction by 10 in the short form and by 40 in the long one, to either side with even odds. The
// added 30 keeps the long step off the straight line back.
void CSoldierAIComponent::GetNewPosition(vector3df& point, bool isShort)
{
    const int k = isShort ? random(15) : random(30);
    const int sign = random(100) <= 49 ? 1 : -1;
    const int angle = sign * (k + (isShort ? 0 : 30));
    vector3df back = -m_owner->GetFront();
    back.rotateXYBy(static_cast<double>(angle));
    point = m_owner->GetPosition() + back * 300.0f;
    INavigationServices* navigation = INavigationServices::Get();
    vector3df onMesh;
    // Without navigation services or a mesh point, the raw point stays as computed and may lie off
    // the mesh.
    if (navigation != nullptr && navigation->GetClosestPointOnMesh(m_owner->GetZone(), point, onMesh))
        point = onMesh;
}

const char* CSoldierAIComponent::ShootClipName(int offset) const
{
    // Without a weapon the group becomes -1, which the range test below turns into the logged null
    // result.
    const int group = weapon != nullptr ? weapon->GetAnimationGroup() : -1;
    if (group < 0 || group >= kMoveAnimSetCount)
    {
        std::printf("CSoldierAIComponent: object %d: weapon animation group %d has no soldier clips\n",
                    m_owner->GetId(), group);
        return nullptr;
    }
    // The table holds three clips for each group, so group 2 with offset 2 reads entry 8. The
    // offset is not checked and must be 0, 1 or 2.
    return NPC_SHOOT_ANIM_NAMES[3 * group + offset];
}

// Accepts a null name, so the result of ShootClipName can be passed in directly.
void CSoldierAIComponent::StartTorsoClip(const char* name)
{
    auto* animation =
        static_cast<NPCAnimationComponent*>(m_owner->GetComponent(NPCAnimationComponent::kType));
    if (animation != nullptr && name != nullptr)
        animation->TorsoAnimStart(name, false, 1.0f, 300);
}
