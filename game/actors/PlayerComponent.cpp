#include "game/actors/PlayerComponent.h"

#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"

#include <cmath>

namespace
{

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

} // namespace

void PlayerComponent::Update(int elapsedMs)
{
    if (aimTimer > 0)
        aimTimer = aimTimer > elapsedMs ? aimTimer - elapsedMs : 0;
}

void PlayerComponent::SetState(int newState)
{
    previousState = state;
    state = newState;
}

void PlayerComponent::StartCinematic(const vitrel::core::vector3d<float>&, float)
{
    if (watchingCinematic)
        return;
    crouching = false;
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get(); bulletTime && bulletTime->IsActive())
        bulletTime->Deactivate();
    watchingCinematic = true;
    SetState(STATE_CINEMATIC);
    ResetControls();
}

void PlayerComponent::EndCinematic()
{
    watchingCinematic = false;
    SetState(STATE_NORMAL);
    ResetControls();
    aimYawOffset = 0.0f;
}

void PlayerComponent::SetAimYawOffset(float offset)
{
    aimYawOffset = offset - 360.0f * std::floor((offset + 180.0f) / 360.0f);
}

float PlayerComponent::GetAimYaw() const
{
    return (m_owner ? m_owner->GetRotation().Z : 0.0f) + aimYawOffset;
}

vitrel::core::vector3d<float> PlayerComponent::GetAimVector() const
{
    const float p = aimPitch * kDegToRad;
    const float y = GetAimYaw() * kDegToRad;
    return vitrel::core::vector3d<float>(-std::cos(p) * std::sin(y), std::cos(p) * std::cos(y), std::sin(p));
}

vitrel::core::vector3d<float> PlayerComponent::GetAimVectorFront() const
{
    const float y = GetAimYaw() * kDegToRad;
    return vitrel::core::vector3d<float>(-std::sin(y), std::cos(y), 0.0f);
}

vitrel::core::vector3d<float> PlayerComponent::GetAimVectorRight() const
{
    const float y = GetAimYaw() * kDegToRad;
    return vitrel::core::vector3d<float>(std::cos(y), std::sin(y), 0.0f);
}
