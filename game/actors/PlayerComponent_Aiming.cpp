#include "game/actors/PlayerComponent.h"

#include "game/objects/CGameObject.h"

#include <cmath>

// TEMP_PLACEHOLDER: firing, reloading and weapon changes are being written.

namespace
{

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

} // namespace

void PlayerComponent::SetAimYawOffset(float offset)
{
    aimYawOffset = offset - 360.0f * std::floor((offset + 180.0f) / 360.0f);
}

void PlayerComponent::RotateAimYawOffset(float d) { SetAimYawOffset(aimYawOffset + d); }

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

void PlayerComponent::SetTargetedBy(CGameObject*, bool) {}
int PlayerComponent::GetTargetedByCount() const { return 0; }
void PlayerComponent::UpdateFire() {}
void PlayerComponent::UpdateAutoFireAfterAim() {}
void PlayerComponent::UpdateAutoStandUp(int) {}
void PlayerComponent::UpdateDelayedSMTurnOff(int) {}
void PlayerComponent::ToggleSlowMotion() {}
void PlayerComponent::RequestReloadAnimation(bool) {}
void PlayerComponent::StartReloadAnim() {}
void PlayerComponent::UpdateReloadAnim() {}
void PlayerComponent::StartChangingWeapons() {}
bool PlayerComponent::IsChangingWeapons() const { return false; }
void PlayerComponent::SwitchToWeapon(int, bool) {}
void PlayerComponent::RestoreOldWeapon() {}
void PlayerComponent::SetWeaponVisible(bool) {}
bool PlayerComponent::ShootAnimRunning() const { return false; }
bool PlayerComponent::CurrentWeaponShotgun() { return false; }
void PlayerComponent::OnWeaponSwapEvent() {}
void PlayerComponent::OnShotgunFireEndEvent() {}
void PlayerComponent::OnReloadEndEvent() {}
