#pragma once

#include "game/objects/IWeaponServices.h"

/// An arsenal without a current weapon: nothing loaded, no reserve, weapon type and id -1, no
/// target, a run-speed factor of 1, and the requests do nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullWeaponServices : public IWeaponServices
{
public:
    bool HasCurrentWeapon() override { return false; }
    int GetCurrentWeaponType() override { return -1; }
    int GetCurrentWeaponID() override { return -1; }
    int GetCurrentWeaponKind() override { return 0; }
    bool CurrentWeaponIsShotgun() override { return false; }
    bool CurrentWeaponIsSniper() override { return false; }
    bool CurrentWeaponIsAkimbo() override { return false; }
    bool CurrentWeaponRightHand() override { return true; }
    int GetWeaponAnimationGroup() override { return 0; }
    int GetLoadedAmmo() override { return 0; }
    int GetNotLoadedAmmo() override { return 0; }
    int GetClipSize() override { return 0; }
    int GetCurrentWeaponFireRate(bool /*bulletTime*/) override { return 0; }
    int GetTimeSinceLastShot() override { return 0; }
    bool IsShootingLocked() override { return false; }
    bool IsShooting() override { return false; }
    int GetWeaponReloadTime() override { return 0; }
    float GetPlayerRunSpeedFactor() override { return 1.0f; }
    int GetCurrentWeaponPickupTemplateId() override { return -1; }
    void ShootOnce() override {}
    void StopShooting(bool /*force*/) override {}
    void PlayNoAmmoSound() override {}
    void PlayPumpSound() override {}
    void RequestWeaponChangeWhenOutOfAmmo() override {}
    void RequestReloadWeapon() override {}
    void ReloadCurrentWeapon(int /*rounds*/) override {}
    void SwitchWeapon() override {}
    void RequestSwitchWeaponToType(int /*type*/) override {}
    void SetWeaponVisible(bool /*visible*/) override {}
    void InitMPWeapons(bool /*keepCurrent*/, bool /*refill*/) override {}
    bool HasCurrentTarget() override { return false; }
    bool IsAimAssistHoldingTarget() override { return false; }
    void AutoTurnPlayerToEnemy() override {}
    bool IsTargetLocked() override { return false; }
    void SetManualLook() override {}
};
