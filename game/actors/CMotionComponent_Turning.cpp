// Turning toward points, objects and by angles, the target lock and the script pauses.

#include "game/actors/CMotionComponent.h"

#include "game/actors/CAnimationComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/ISoldierAI.h"

#include <cmath>

namespace
{

/// Global event: an object is about to be deleted by a zone unload (data: the object).
constexpr unsigned int kEventObjectDeleted = 36;
constexpr double kRadToDeg = 57.29577951308232;
/// The clip a paused character loops, and the blend into it (and back out on resume).
constexpr const char* kPauseClip = "idle";
constexpr int kPauseBlendMs = 180;
constexpr int kTowardFlags = CMotionComponent::ROTATE_YAW_TO_TARGET |
                             CMotionComponent::ROTATE_PITCH_TO_TARGET |
                             CMotionComponent::ROTATE_ROLL_TO_TARGET;

float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

/// Turns `object` about the axis of rotation flag `flag`.
void Rotate(CGameObject& object, int flag, float degrees)
{
    if ((flag & (CMotionComponent::ROTATE_YAW_TO_TARGET | CMotionComponent::ROTATE_YAW_BY_ANGLE)) != 0)
        object.RotateYaw(degrees);
    else if ((flag & (CMotionComponent::ROTATE_PITCH_TO_TARGET | CMotionComponent::ROTATE_PITCH_BY_ANGLE)) !=
             0)
        object.RotatePitch(degrees);
    else
        object.RotateRoll(degrees);
}

float Atan2Degrees(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kRadToDeg);
}

} // namespace

// ---- Turning at once and at a rate ----

void CMotionComponent::LookInDirection(const vector3df& v)
{
    if (m_owner == nullptr)
        return;
    // The heading of (x, y) from +X toward +Y in [0, 360); straight along ±Y when x is 0.
    float heading;
    if (v.X == 0.0f)
        heading = v.Y >= 0.0f ? 90.0f : 270.0f;
    else
    {
        heading = Atan2Degrees(v.Y, v.X);
        if (heading < 0.0f)
            heading += 360.0f;
    }
    m_owner->SetRotation(vector3df(0.0f, 0.0f, heading - 90.0f));
}

void CMotionComponent::LookAt(const vector3df& point)
{
    if (m_owner != nullptr)
        LookInDirection(point - m_owner->GetPosition());
}

void CMotionComponent::LookAtYaw(const vector3df& point, float speed)
{
    if (speed == 0.0f)
    {
        LookAt(point);
        return;
    }
    lookPoint = point;
    turnRate = speed;
    rotationFlags |= ROTATE_YAW_TO_TARGET;
}

void CMotionComponent::lookAtObject(CGameObject* object, float speed, int flag)
{
    if (object == nullptr)
        return;
    if (speed == 0.0f)
    {
        LookAt(object->GetPosition());
        return;
    }
    lookTarget = object;
    turnRate = speed;
    rotationFlags |= flag;
}

void CMotionComponent::LookAtYaw(CGameObject* object, float speed)
{
    lookAtObject(object, speed, ROTATE_YAW_TO_TARGET);
}

void CMotionComponent::LookAtPitch(CGameObject* object, float speed)
{
    lookAtObject(object, speed, ROTATE_PITCH_TO_TARGET);
}

void CMotionComponent::LookAtRoll(CGameObject* object, float speed)
{
    lookAtObject(object, speed, ROTATE_ROLL_TO_TARGET);
}

void CMotionComponent::RotateYawByAngle(float angle, float speed)
{
    rotateByAngle(angle, speed, yawAngle, yawLeft, ROTATE_YAW_BY_ANGLE);
}

void CMotionComponent::RotatePitchByAngle(float angle, float speed)
{
    rotateByAngle(angle, speed, pitchAngle, pitchLeft, ROTATE_PITCH_BY_ANGLE);
}

void CMotionComponent::RotateRollByAngle(float angle, float speed)
{
    rotateByAngle(angle, speed, rollAngle, rollLeft, ROTATE_ROLL_BY_ANGLE);
}

void CMotionComponent::rotateByAngle(float angle, float speed, float& requested, float& left, int flag)
{
    if (angle == 0.0f || speed == 0.0f)
        return;
    turnRate = speed;
    requested = angle;
    left = std::fabs(angle);
    rotationFlags |= flag;
}

void CMotionComponent::LockTarget(CGameObject* object)
{
    lookTarget = object;
    lockTarget = true;
}

void CMotionComponent::ReleaseTarget()
{
    lookTarget = nullptr;
    lockTarget = false;
}

bool CMotionComponent::IsAllRotationsFinished() const
{
    return rotationFlags == 0;
}

bool CMotionComponent::IsAllMotionsFinished() const
{
    return state == STATE_IDLE;
}

bool CMotionComponent::IsMotionFinished(const CMotionComponent* component)
{
    return component == nullptr || component->IsAllMotionsFinished();
}

bool CMotionComponent::IsRotationFinished(const CMotionComponent* component)
{
    return component == nullptr || component->IsAllRotationsFinished();
}

// ---- The turning step ----

void CMotionComponent::UpdateRotation(int dt)
{
    if (m_owner == nullptr)
        return;
    // A dead body turns only while it is thrown by an explosion.
    if (m_owner->IsDead())
    {
        const ISoldierAI* soldier = soldierAI();
        if (soldier == nullptr || !soldier->IsHitByExplosive())
            return;
    }
    if (turnRate == 0.0f)
        return;
    if (lockTarget)
    {
        lookTarget = awarenessTarget();
        rotationFlags |= ROTATE_YAW_TO_TARGET;
    }
    if (rotationFlags != 0)
        rotationStatus |= 1;
    else
        rotationStatus &= ~1;

    const vector3df aim = lookTarget != nullptr ? lookTarget->GetPosition() : lookPoint;
    const float step = static_cast<float>(dt) * turnRate / 1000.0f;

    turnByAngleStep(step, yawAngle, yawLeft, ROTATE_YAW_BY_ANGLE);
    turnByAngleStep(step, pitchAngle, pitchLeft, ROTATE_PITCH_BY_ANGLE);
    turnByAngleStep(step, rollAngle, rollLeft, ROTATE_ROLL_BY_ANGLE);

    if ((rotationFlags & kTowardFlags) == 0)
        return;
    // The three angles to the aim point are taken from the axes as they stand before this frame's
    // turns toward it.
    const vector3df d = aim - m_owner->GetPosition();
    const vector3df r = m_owner->GetSide();
    const vector3df f = m_owner->GetFront();
    const vector3df u = m_owner->GetUp();
    const float yaw = Atan2Degrees(f.X * d.Y - f.Y * d.X, f.X * d.X + f.Y * d.Y);
    const float pitch = Atan2Degrees(u.Y * d.Y - u.Z * d.Z, u.Z * d.Y + u.Y * d.Z);
    const float roll = Atan2Degrees(r.Z * d.X - r.X * d.Z, r.X * d.X + r.Z * d.Z);
    turnTowardStep(step, yaw, ROTATE_YAW_TO_TARGET);
    turnTowardStep(step, pitch, ROTATE_PITCH_TO_TARGET);
    turnTowardStep(step, roll, ROTATE_ROLL_TO_TARGET);
}

void CMotionComponent::turnByAngleStep(float step, float& requested, float& left, int flag)
{
    if ((rotationFlags & flag) == 0)
        return;
    left -= step;
    if (left > 0.0f)
    {
        Rotate(*m_owner, flag, step * Sign(requested));
        return;
    }
    // The last partial step is not turned: the total falls short of the request by up to a step.
    rotationFlags &= ~flag;
    left = 0.0f;
    requested = 0.0f;
}

void CMotionComponent::turnTowardStep(float step, float angle, int flag)
{
    if ((rotationFlags & flag) == 0)
        return;
    if (std::fabs(angle) <= step)
    {
        Rotate(*m_owner, flag, angle);
        rotationFlags &= ~flag;
        return;
    }
    Rotate(*m_owner, flag, step * Sign(angle));
}

void CMotionComponent::onEvent(const IEvent* event, const EventManager*)
{
    if (event == nullptr || event->m_id != kEventObjectDeleted)
        return;
    const auto* deleted = static_cast<const EvGenericParam*>(event);
    if (lookTarget == nullptr || deleted->m_param != lookTarget)
        return;
    // The object is gone: so is the turn toward it. A lock takes the awareness target again on
    // the next turning step.
    lookTarget = nullptr;
    rotationFlags &= ~kTowardFlags;
}

// ---- Script pauses ----

void CMotionComponent::PauseMotion()
{
    if (motionPaused)
        return;
    motionPaused = true;
    pauseAnimation();
}

void CMotionComponent::PauseRotation()
{
    if (rotationPaused)
        return;
    rotationPaused = true;
    pauseAnimation();
}

void CMotionComponent::UnpauseMotion()
{
    if (!motionPaused)
        return;
    motionPaused = false;
    resumeAnimation();
}

void CMotionComponent::UnpauseRotation()
{
    if (!rotationPaused)
        return;
    rotationPaused = false;
    resumeAnimation();
}

void CMotionComponent::pauseAnimation()
{
    NPCAnimationComponent* animation = npcAnimation();
    if (animation == nullptr)
        return;
    // With both pauses on, the second must not remember the idle clip the first started.
    if (rememberedClip < 0)
        rememberedClip = animation->commonClipId;
    animation->PlayAnimation(kPauseClip, kPauseBlendMs, true);
}

void CMotionComponent::resumeAnimation()
{
    if (rememberedClip < 0 || m_owner == nullptr)
        return;
    if (auto* generic = dynamic_cast<CAnimationComponent*>(m_owner->m_animationComponent))
    {
        generic->PlayAnimation(rememberedClip, 0);
        generic->SetCurrentLoop(true);
    }
    else if (NPCAnimationComponent* animation = npcAnimation())
        animation->PlayAnimation(rememberedClip, kPauseBlendMs, true, 1.0f);
    rememberedClip = -1;
}
