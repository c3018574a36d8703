#include "game/combat/CSoldierAIComponent.h"

#include "game/combat/CWeaponComponent.h"

int CSoldierAIComponent::GetCurrentWeaponType() const
{
    return weapon != nullptr ? weapon->GetWeaponType() : -1;
}

bool CSoldierAIComponent::CanSprint() const
{
    return weapon != nullptr && weapon->IsShotgun();
}

void CSoldierAIComponent::SetWeaponVisisble(bool visible)
{
    // TEMP_PLACEHOLDER
    (void)visible;
}

int CSoldierAIComponent::GetWeaponRange() const
{
    // TEMP_PLACEHOLDER
    return 0;
}

int CSoldierAIComponent::GetWeaponHurtKind() const
{
    // TEMP_PLACEHOLDER
    return 0;
}

bool CSoldierAIComponent::ShouldCheckHitFrom(CGameObject* bullet)
{
    // TEMP_PLACEHOLDER
    (void)bullet;
    return true;
}

void CSoldierAIComponent::PushHitTaken(CGameObject* bullet)
{
    // TEMP_PLACEHOLDER
    (void)bullet;
}

void CSoldierAIComponent::DropBloodDecal()
{
    bloodDropTimer = 700;
    bloodDecalLifetime = 2700;
}

void CSoldierAIComponent::DropBloodStain()
{
    bloodDropTimer = 2000;
    bloodDecalLifetime = 0;
}

void CSoldierAIComponent::StopShootSound()
{
    // TEMP_PLACEHOLDER
}

void CSoldierAIComponent::Fire(CGameObject* target, int withAnimation)
{
    // TEMP_PLACEHOLDER
    (void)target;
    (void)withAnimation;
}

void CSoldierAIComponent::InitWeapons() {}                     // TEMP_PLACEHOLDER
void CSoldierAIComponent::ReplaceWeaponsWithRandomWeapons() {} // TEMP_PLACEHOLDER
void CSoldierAIComponent::ReinitWeapons() {}                   // TEMP_PLACEHOLDER
void CSoldierAIComponent::AttachWeaponNode() {}                // TEMP_PLACEHOLDER
void CSoldierAIComponent::SwitchToSecondaryWeapon() {}         // TEMP_PLACEHOLDER
void CSoldierAIComponent::RequestSwitchToSecondaryWeapon() {}  // TEMP_PLACEHOLDER
void CSoldierAIComponent::InitGloves() {}                      // TEMP_PLACEHOLDER
void CSoldierAIComponent::DoDropBloodDecal() {}                // TEMP_PLACEHOLDER
void CSoldierAIComponent::RemoveBloodDecal() {}                // TEMP_PLACEHOLDER
void CSoldierAIComponent::StartBleedingEffect() {}             // TEMP_PLACEHOLDER
void CSoldierAIComponent::UpdateBleedingEffect() {}            // TEMP_PLACEHOLDER
void CSoldierAIComponent::RemoveBleedingEffect() {}            // TEMP_PLACEHOLDER

vitrel::core::vector3d<float> CSoldierAIComponent::GetMuzzlePosition() const
{
    // TEMP_PLACEHOLDER
    return {};
}
