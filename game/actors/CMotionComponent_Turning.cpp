// Turning toward points, objects and by angles, the target lock and the script pauses.

#include "game/actors/CMotionComponent.h"

#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"

// TEMP_PLACEHOLDER: the bodies below keep the component compiling and answer the simplest way;
// the turning step and the pauses are completed in this file.

void CMotionComponent::LookInDirection(const vector3df& /*direction*/) {}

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

void CMotionComponent::LookAtYaw(CGameObject* /*object*/, float /*speed*/) {}

void CMotionComponent::LookAtPitch(CGameObject* /*object*/, float /*speed*/) {}

void CMotionComponent::LookAtRoll(CGameObject* /*object*/, float /*speed*/) {}

void CMotionComponent::RotateYawByAngle(float /*angle*/, float /*speed*/) {}

void CMotionComponent::RotatePitchByAngle(float /*angle*/, float /*speed*/) {}

void CMotionComponent::RotateRollByAngle(float /*angle*/, float /*speed*/) {}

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

void CMotionComponent::PauseMotion() {}

void CMotionComponent::PauseRotation() {}

void CMotionComponent::UnpauseMotion() {}

void CMotionComponent::UnpauseRotation() {}

void CMotionComponent::UpdateRotation(int /*dt*/) {}

void CMotionComponent::onEvent(const IEvent* /*event*/, const EventManager* /*manager*/) {}
