/*
 * Turns input and animation motion into the player's facing, walking, falling and obstacle jumps.
 * UpdateFromInput sets the blend weights and turns the body, then ComputeControlVelocity converts
 * the animation's motion into controlVelocity. UpdateVelocity walks with it and, once the ground
 * is gone, hands it over as airVelocity to the airborne state, where UpdateAirborne adds gravity
 * until MoveTo reports ground. Both move through MoveTo, which resolves collisions with the world
 * and other characters and stores groundNormal, which UpdateAutoLeveling reads to level the view.
 */
#include "game/actors/PlayerComponent.h"

#include "game/actors/JumpZoneComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/Capsule.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IPlayerControlServices.h"
#include "game/objects/IWeaponServices.h"
#include "engine/core/vitrelMath.h"
#include "engine/core/wrapDegrees.h"

#include <cfloat>
#include <cmath>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using vector2df = vitrel::core::vector2d<float>;

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
/// How far below the feet a standing player looks for ground.
constexpr float kGroundProbeDepth = 20.0f;
/// Pushes of other characters in one move at most.
constexpr int kMaxPushes = 6;
/// Component event telling a character that the player pushed it aside.
constexpr int kEventPushed = 20;
/// Fall damage at or below this is not applied.
constexpr float kMinFallDamage = 5.0f;
constexpr int kJumpZoneComponentId = 60;
/// The run layers and the sprint layer of the body animation.
constexpr int kRunLayers[] = {4, 5, 6, 7};
constexpr int kSprintLayer = 16;

/// The local match player, only in a multiplayer game.
MpPlayer* LocalMpPlayer()
{
    // The singleton is touched only in a multiplayer game. The result may be null, so callers test
    // it.
    return MpManager::InMultiplayerGame() ? MpManager::Singleton->GetLocalMpPlayer() : nullptr;
}

/// `v` scaled to length 1; the zero vector stays zero.
vector3df Unit(const vector3df& v)
{
    vector3df u = v;
    if (u.getLengthSQ() > 0.0f)
        u.normalize();
    return u;
}

// Zero gives 0 and not 1, so level ground yields a pitch target of exactly 0 in
// UpdateAutoLeveling.
float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

void PlayerComponent::UpdateFromInput(int dt)
{
    CGameObject* owner = m_owner;
    if (tapPressed && interactiveTarget != nullptr)
        if (auto* interactive =
                dynamic_cast<CInteractiveComponent*>(interactiveTarget->m_interactiveComponent))
            interactive->CheckTouchInteract(pressX, pressY, owner);

    CPlayerControl::UpdateFromInput(dt);

    // Move weights. The dive's roll weights and the special jump's have their own code; a common
    // animation stands still.
    if (state == PLAYER_STATE_COMMON_ANIM)
    {
        UpdateMoveIntensity(vector2df(0.0f, 0.0f));
    }
    else if (state == PLAYER_STATE_DIVE)
    {
        // Before the roll, the roll weights follow the dive direction seen from the body.
        if (!diveRolling && owner != nullptr)
        {
            // A dive straight ahead gives (0, 1). One with diveYaw 90 degrees above the body's yaw
            // gives (-1, 0), which is to the left.
            const float a =
                vitrel::core::wrapDegreesSigned(diveYaw - owner->GetRotation().Z) * vitrel::core::DEGTORAD;
            UpdateRollIntensity(vector2df(-std::sin(a), std::cos(a)));
        }
    }
    else if (state != PLAYER_STATE_DIVE && state != PLAYER_STATE_SPECIAL_JUMP)
    {
        // Only the ratio of the two parts matters, since UpdateMoveIntensity divides by their sum.
        // Sprinting with moveX at 25 therefore blends half right and half forward, and autoRun's
        // 50 means forward alone.
        vector2df move(0.0f, 0.0f);
        if (sprinting)
            move = vector2df(moveX, 25.0f);
        else if (ControlActive())
            move = vector2df(moveX, moveY);
        else if (autoRun)
            move = vector2df(0.0f, 50.0f);
        UpdateMoveIntensity(move);
    }

    if (owner == nullptr)
    {
        // Without an owner this only zeroes controlVelocity, so no old speed is left behind.
        ComputeControlVelocity(dt);
        return;
    }

    owner->RotateYaw(timedYawStep);

    // Look input turns the view offset (the body in the dive); the body follows below.
    if (lookTargetPending != 0.0f)
    {
        const float turn = lookTargetYaw - owner->GetRotation().Z;
        if (state == PLAYER_STATE_SPECIAL_JUMP)
        {
            // Outside these conditions the look input is dropped, not saved up, because the
            // pending mark is cleared below in every case.
            if (!specialJumpYawReturning && IsSpecialJumpIndexValid(specialJumpIndex))
            {
                RotateAimYawOffset(turn);
                const float* angles = SPECIAL_JUMPS_ANGLES[specialJumpIndex];
                // Entries 2 and 3 are the lower and upper limit of the view offset for this jump.
                aimYawOffset = std::fmin(std::fmax(aimYawOffset, angles[2]), angles[3]);
            }
        }
        else if (state == PLAYER_STATE_DIVE)
        {
            owner->RotateYaw(turn);
        }
        else
        {
            RotateAimYawOffset(turn);
        }
        lookTargetPending = 0.0f;
    }

    // While moving or aiming the body takes a quarter of the view offset each frame.
    const bool recentre = state != PLAYER_STATE_SPECIAL_JUMP && !(state == PLAYER_STATE_DIVE && diveRolling);
    if (recentre && (ControlMovementActive() || IsAiming() || sprinting || autoRun || autoSprint))
    {
        // What the offset loses the body gains, so the view direction holds while the body catches
        // up: an offset of 40 passes on 10, then 7.5 of the remaining 30, and so on.
        const float g = 0.25f * aimYawOffset;
        RotateAimYawOffset(-g);
        owner->RotateYaw(g);
    }

    aimPitch += timedPitchStep;
    const float target = lookTargetPitch;
    const float step = lookPitchStep;
    // The pitch moves only when the step points toward the target. With pitch 8, step 3 and target
    // 10 it would reach 11, so it is set to 10 and the step is cleared, which ends the motion.
    if (step < 0.0f && aimPitch > target)
    {
        aimPitch += step;
        if (aimPitch <= target)
        {
            aimPitch = target;
            lookPitchStep = 0.0f;
        }
    }
    else if (step > 0.0f && aimPitch < target)
    {
        aimPitch += step;
        if (aimPitch >= target)
        {
            aimPitch = target;
            lookPitchStep = 0.0f;
        }
    }

    // Comes last because it reads the body's yaw, which the turns above have just changed.
    ComputeControlVelocity(dt);
}

// Turns a move vector into blend weights that add up to 1. The vector (30, -10) has the sum 40 and
// gives 0.75 right-backward and 0.25 backward. A zero vector leaves all weights at 0 and returns
// before the division.
void PlayerComponent::UpdateMoveIntensity(vitrel::core::vector2d<float> v)
{
    for (float& weight : moveIntensities)
        weight = 0.0f;
    moveDirectionIndex = 1;
    if (v.X == 0.0f && v.Y == 0.0f)
        return;
    const float sum = std::fabs(v.X) + std::fabs(v.Y);
    const float x = v.X / sum;
    const float y = v.Y / sum;
    // Left-forward, right-forward, left-backward, right-backward, forward, backward.
    if (y >= 0.0f)
    {
        moveIntensities[4] = y;
        moveIntensities[0] = x < 0.0f ? -x : 0.0f;
        moveIntensities[1] = x >= 0.0f ? x : 0.0f;
    }
    else
    {
        moveIntensities[5] = -y;
        moveIntensities[2] = x < 0.0f ? -x : 0.0f;
        moveIntensities[3] = x >= 0.0f ? x : 0.0f;
    }
}

// Rotates the animation's motion from body space into the world and divides it by `dt`. At yaw 90
// a motion of (0, 8, 0) over 16 becomes (-0.5, 0, 0). UpdateVelocity multiplies by its `dt` again,
// so with the same `dt` the player covers the distance the animation moved.
void PlayerComponent::ComputeControlVelocity(int dt)
{
    controlVelocity = vector3df(0.0f, 0.0f, 0.0f);
    // A zero `dt` would divide by zero below; the velocity is already cleared and stays zero.
    if (dt == 0 || m_owner == nullptr)
        return;
    const float theta = m_owner->GetRotation().Z * vitrel::core::DEGTORAD;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const vector3df& m = animMotionDelta;
    const float t = static_cast<float>(dt);
    controlVelocity = vector3df((m.X * c - m.Y * s) / t, (m.Y * c + m.X * s) / t, m.Z / t);
}

// With a velocity, MoveTo does the move and finds the ground. Standing still, the ground has to be
// probed separately, or a player whose floor disappears would not start to fall.
void PlayerComponent::UpdateVelocity(int dt)
{
    if (m_owner == nullptr)
        return;
    const vector3df v = controlVelocity;
    bool fall = false;
    if (v.X != 0.0f || v.Y != 0.0f || v.Z != 0.0f)
    {
        fall = MoveTo(m_owner->GetPosition() + v * static_cast<float>(dt));
    }
    else
    {
        CLevel* level = CLevel::GetLevel();
        CCollisionManager* collision = level ? level->GetCollisionManager() : nullptr;
        if (collision == nullptr)
            return;
        const vector3df position = m_owner->GetPosition();
        const float r = m_owner->GetRadius();
        const vector3df radii(r, r, m_owner->GetHeight() * 0.5f);
        vector3df end;
        bool nothingBelow = false;
        collision->CollideEllipsoidWithWorld(position, position - vector3df(0.0f, 0.0f, kGroundProbeDepth),
                                             radii, end, groundNormal, nothingBelow, true, true, false);
        if (nothingBelow)
        {
            // With nothing below there is no surface to take a normal from, so level ground is
            // assumed.
            groundNormal = vector3df(0.0f, 0.0f, 1.0f);
            fall = true;
        }
        else if (groundNormal.Z < maxSlopeCos)
        {
            // Too steep to stand on: slide down along the probe.
            m_owner->SetPosition(end);
        }
        else
        {
            // The probe ends below the feet, but on ground that holds him the player must not
            // follow it down, so `end` is ignored.
            m_owner->ResetOldPosition();
        }
    }
    if (fall)
    {
        // The walking speed carries over into the fall, and it is stored before the state change
        // so that it is ready when the state begins.
        airVelocity = controlVelocity;
        SetState(PLAYER_STATE_AIRBORNE);
    }
}

// Moves with the velocity from the start of the step and adds gravity afterwards, so gravity shows
// from the next update on. Landing is possible only when not rising.
void PlayerComponent::UpdateAirborne(int dt)
{
    if (m_owner == nullptr)
        return;
    const vector3df position = m_owner->GetPosition();
    // The fall is measured from the highest point reached.
    if (position.Z > fallStartHeight)
        fallStartHeight = position.Z;

    const vector3df v = airVelocity;
    const float t = static_cast<float>(dt);
    const vector3df target = position + v * t;
    if (v.Z > 0.0f)
    {
        // The result is ignored on purpose here: ground contact during the rise must not end the
        // jump.
        MoveTo(target);
        // Only the upward part is lost, so the player keeps drifting sideways and gravity starts
        // the descent.
        if (m_owner->GetPosition().Z - position.Z < 0.01f)
            airVelocity.Z = 0.0f; // the head hit a ceiling
        airVelocity += gravityAcceleration * t;
        return;
    }
    if (MoveTo(target))
    {
        airVelocity += gravityAcceleration * t;
        return;
    }

    // The state changes before the damage is dealt, so a state set in response to that damage is
    // not overwritten by this one.
    SetState(PLAYER_STATE_NORMAL);
    const float height = fallStartHeight - m_owner->GetPosition().Z;
    const float minimum = playerTemplate ? playerTemplate->m_values2[1] : FLT_MAX;
    if (playerTemplate && height > minimum && !MpManager::InMultiplayerGame())
    {
        // Damage grows with the square of the height. With a factor of 0.2, a fall of 600 gives 6
        // * 6 * 0.2 = 7.2 and is applied, while 500 gives exactly 5 and is not.
        const float d = height / 100.0f;
        const float amount = d * d * playerTemplate->m_values2[3];
        if (amount > kMinFallDamage)
        {
            CDamage damage;
            damage.m_amount = amount;
            damage.m_damageType = 0;
            damage.m_weaponId = -1;
            damage.m_hitPart = 0;
            damage.m_sourcePosition = vector3df(0.0f, 0.0f, 0.0f);
            damage.m_value1 = -1;
            damage.m_value2 = 1;
            damage.m_attacker = nullptr;
            m_owner->ReceiveDamage(damage);
        }
    }
    // The lowest possible value makes the next fall take its first position as the highest point.
    // Left unreset, the height of this fall would count in the next one.
    fallStartHeight = -FLT_MAX;
}

// Moves the player as far toward `target` as collisions allow and returns whether he has no ground
// below. Without a collision manager he goes straight to `target`, unless characters stand in the
// way, and counts as grounded.
bool PlayerComponent::MoveTo(const vitrel::core::vector3d<float>& target)
{
    if (m_owner == nullptr)
        return false;
    CLevel* level = CLevel::GetLevel();
    CCollisionManager* collision = level ? level->GetCollisionManager() : nullptr;
    const vector3df position = m_owner->GetPosition();
    const float r = m_owner->GetRadius();
    const vector3df radii(r, r, m_owner->GetHeight() * 0.5f);

    vector3df reached = target;
    bool falling = false;
    if (collision != nullptr)
        collision->CollideEllipsoidWithWorld(position, target, radii, reached, groundNormal, falling, true,
                                             true, false);

    // A slide that would carry the player backwards keeps him where he is.
    const vector3df wanted = target - position;
    vector3df moved = reached - position;
    // Lengths of 1 or less are left out, since their direction says little. Steep moves, with a
    // vertical share of 0.4 or more, are exempt, so falls and jumps may still be deflected.
    if (wanted.getLength() > 1.0f && moved.getLength() > 1.0f)
    {
        const vector3df d = Unit(wanted);
        if (std::fabs(d.Z) < 0.4f && d.dotProduct(Unit(moved)) < -0.01f)
        {
            reached = position;
            moved = vector3df(0.0f, 0.0f, 0.0f);
        }
    }

    // Other characters in the way are pushed aside: the player stops beside the first one his
    // path meets, and the path to there is checked again.
    CZone* zone = dynamic_cast<CZone*>(m_owner->GetZone());
    int pushes = 0;
    // Stepping beside one character can put the player into another, so the shortened path is
    // tested again until nobody is hit. The cap ends the loop when characters stand too close
    // together to find a free place.
    while (zone != nullptr && pushes < kMaxPushes)
    {
        const Capsule path(position, reached, r);
        const float movedLength = moved.getLength();
        const vector3df direction = Unit(moved);
        CGameObject* pushed = nullptr;
        const std::vector<CGameObject*>& objects = zone->GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            CGameObject* other = objects[i];
            if (other == m_owner || !other->HasActorsCollision() || other->IsDead() || !other->IsVisible())
                continue;
            const vector3df toOther = other->GetPosition() - position;
            // When the movement or the distance is 1 or less this test is skipped, so a character
            // overlapping a standing player is still pushed.
            if (toOther.getLength() > 1.0f && movedLength > 1.0f &&
                Unit(toOther).dotProduct(direction) < 0.0f)
                continue; // behind the movement
            const float otherRadius = other->GetRadius();
            vector3df axisPoint;
            vector3df contact;
            if (!path.TestSphereIntersection(Sphere(other->GetPosition(), otherRadius), axisPoint, contact))
                continue;
            vector3df away = contact - other->GetPosition();
            away.Z = 0.0f;
            away = Unit(away);
            const float z = reached.Z;
            // The extra unit leaves a gap, so that the two do not touch on the next pass: radii of
            // 30 and 25 put the centres 56 apart. The height is kept from the path, because the
            // push acts on the ground plane only.
            reached = other->GetPosition() + away * (r + otherRadius + 1.0f);
            reached.Z = z;
            moved = reached - position;
            pushed = other;
            break;
        }
        if (pushed == nullptr)
            break;
        pushed->OnEvent(kEventPushed, nullptr);
        ++pushes;
    }
    if (pushes > 0)
    {
        // The place beside a character was chosen without looking at walls, so the world check
        // runs once more from the start position. It also renews `falling` and groundNormal for
        // the place finally reached. With noclip the sidestep is discarded, though the characters
        // have already received their event.
        if (CLevel::s_bNoClip)
            reached = target;
        else if (collision != nullptr)
            collision->CollideEllipsoidWithWorld(position, reached, radii, reached, groundNormal, falling,
                                                 true, true, false);
    }

    // Runs while the owner is still at the old position; the new one is set right after.
    CheckObjectsCollision(reached);
    m_owner->SetPosition(reached);

    // Ground steeper than the limit counts as the limit's slope in the same direction.
    if (groundNormal.Z < maxSlopeCos)
    {
        vector3df across(groundNormal.X, groundNormal.Y, 0.0f);
        if (across.getLengthSQ() > 0.0f)
        {
            across.normalize();
            const float a = maxSlopeAngle * vitrel::core::DEGTORAD;
            // With a limit of 45 degrees, a steeper slope is stored as 0.707 along the ground and
            // 0.707 up. A normal without a sideways part has no direction to keep and stays as it
            // is.
            groundNormal = across * std::sin(a) + vector3df(0.0f, 0.0f, std::cos(a));
        }
    }
    return falling;
}

// Brings the view back to the slope of the ground once lookIdleTime has passed the level's limit.
// While the setting is off, the sniper zoom is on or aim assist holds a target, the method returns
// before counting, so that time does not add up.
void PlayerComponent::UpdateAutoLeveling(int dt)
{
    if (m_owner == nullptr)
        return;
    IPlayerControlServices* settings = IPlayerControlServices::Get();
    if (settings != nullptr && !settings->IsAutoLevelOn())
        return;
    CLevel* level = CLevel::GetLevel();
    if (level != nullptr && level->IsSniperZoomed())
        return;
    IWeaponServices* weapons = IWeaponServices::Get();
    if (weapons != nullptr && weapons->IsAimAssistHoldingTarget())
        return;

    lookIdleTime += dt;
    if (static_cast<float>(lookIdleTime) <= CLevel::consts.autoLevelTime)
        return;

    // The direction ahead along the ground; the pitch tilts its level projection onto it.
    const vector3df ahead = groundNormal.crossProduct(m_owner->GetSide());
    const float target =
        Sign(ahead.Z) *
        std::atan2(std::fabs(ahead.Y) * std::fabs(ahead.Z), ahead.X * ahead.X + ahead.Y * ahead.Y) *
        kRadToDeg;
    autoLevelPitch = target;
    // The value handed over grows with the present tilt: 61 at a pitch of 20, and 1 when already
    // level.
    PitchTo(target, static_cast<int>(1.0f + 3.0f * std::fabs(aimPitch)));
    // Until the pitch is within 10 degrees the timer stays above its limit, so each update aims
    // again at the current ground. Once close, the full wait starts over.
    if (std::fabs(target - aimPitch) < 10.0f)
        lookIdleTime = 0;
}

// Starts at most one jump per call: the first jump zone that accepts the player ends the search.
// Only the zone he stands in is searched, without the linked zones CheckInteract includes.
void PlayerComponent::CheckJumpZones()
{
    if (m_owner == nullptr)
        return;
    CZone* zone = dynamic_cast<CZone*>(m_owner->GetZone());
    if (zone == nullptr)
        return;
    const std::vector<CGameObject*>& objects = zone->GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        CGameObject* object = objects[i];
        if (object->GetTemplateId() != kJumpZoneTemplateId)
            continue;
        auto* jumpZone = dynamic_cast<CJumpZoneComponent*>(object->GetComponent(kJumpZoneComponentId));
        if (jumpZone == nullptr)
            continue;
        vector3df offset(0.0f, 0.0f, 0.0f);
        bool fromSprint = IsSprinting();
        if (!jumpZone->CheckTarget(m_owner, controlVelocity * 1000.0f, offset, fromSprint))
            continue;
        ObstacleJump(offset, fromSprint);
        // The death camera doubles as the cinematic view of the jump.
        if (jumpZone->CheckCinematicCamera() && camera != nullptr)
            camera->StartDeathCamera(m_owner);
        return;
    }
}

void PlayerComponent::ObstacleJump(vitrel::core::vector3d<float> offset, bool fromSprint)
{
    // Both values are stored before SetState, so they are in place when the new state begins.
    obstacleJumpOffset = offset;
    obstacleJumpFromSprint = fromSprint;
    SetState(PLAYER_STATE_FENCE_JUMP);
}

// Multiplies the weapon's speed factor, `f` and, in multiplayer, the local player's run factor:
// 0.9, 1 and 1.2 give 1.08. The run layers share one speed, so blended directions keep step.
// Without weapon services the factor counts as 1.
void PlayerComponent::UpdateRunAnim(float f)
{
    IWeaponServices* weapons = IWeaponServices::Get();
    float speed = (weapons ? weapons->GetPlayerRunSpeedFactor() : 1.0f) * f;
    if (MpPlayer* local = LocalMpPlayer())
        speed *= local->GetRunAnimFactor();
    if (animation != nullptr)
        for (int layer : kRunLayers)
            animation->StateAnimSetSpeed(layer, speed);
}

// Works like UpdateRunAnim, but with the player's sprint factor and for the single sprint layer.
void PlayerComponent::UpdateSprintAnim(float f)
{
    IWeaponServices* weapons = IWeaponServices::Get();
    float speed = (weapons ? weapons->GetPlayerRunSpeedFactor() : 1.0f) * f;
    if (MpPlayer* local = LocalMpPlayer())
        speed *= local->GetSprintAnimFactor();
    if (animation != nullptr)
        animation->StateAnimSetSpeed(kSprintLayer, speed);
}

vitrel::core::vector3d<float> PlayerComponent::GetPlayerPosition() const
{
    return m_owner ? m_owner->GetPosition() : vitrel::core::vector3d<float>();
}

float PlayerComponent::GetPlayerHeight() const
{
    // Without an owner the height is 0, so a caller cannot tell that case from a body without
    // height.
    return m_owner ? m_owner->GetHeight() : 0.0f;
}
