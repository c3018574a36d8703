#include "game/actors/PlayerComponent.h"

#include "game/objects/CGameObject.h"

// TEMP_PLACEHOLDER: movement, falling and collision are being written.

void PlayerComponent::UpdateFromInput(int dt) { CPlayerControl::UpdateFromInput(dt); }
void PlayerComponent::UpdateMoveIntensity(vitrel::core::vector2d<float>) {}
void PlayerComponent::ComputeControlVelocity(int) {}
void PlayerComponent::UpdateVelocity(int) {}
void PlayerComponent::UpdateAirborne(int) {}
bool PlayerComponent::MoveTo(const vitrel::core::vector3d<float>&) { return false; }
void PlayerComponent::UpdateAutoLeveling(int) {}
void PlayerComponent::CheckJumpZones() {}
void PlayerComponent::ObstacleJump(vitrel::core::vector3d<float>, bool) {}
void PlayerComponent::UpdateRunAnim(float) {}
void PlayerComponent::UpdateSprintAnim(float) {}

vitrel::core::vector3d<float> PlayerComponent::GetPlayerPosition() const
{
    return m_owner ? m_owner->GetPosition() : vitrel::core::vector3d<float>();
}

float PlayerComponent::GetPlayerHeight() const { return m_owner ? m_owner->GetHeight() : 0.0f; }
