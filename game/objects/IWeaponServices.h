#pragma once

#include "engine/core/vector3d.h"

class CGameObject;

/// What the player and the game objects ask of the local player's arsenal (the weapon manager and
/// its current weapon): ammunition, fire rate and the shooting lock, shots, reloads, weapon
/// changes, visibility and the aim assist's target. The combat library installs its
/// implementation at start-up; without one (or with no current weapon) nothing is loaded, there is
/// no reserve, no weapon type (−1), no target, and the requests do nothing.
class IWeaponServices
{
public:
    virtual ~IWeaponServices() = default;

    // The current weapon.

    /// True when a current weapon exists.
    virtual bool HasCurrentWeapon() { return false; }
    /// The current weapon's type ("WeaponType"; 5 sniper rifle); −1 without one.
    virtual int GetCurrentWeaponType() { return -1; }
    /// The current weapon's id; −1 without one.
    virtual int GetCurrentWeaponID() { return -1; }
    /// The current weapon's template kind (its record's first int); 0 without one.
    virtual int GetCurrentWeaponKind() { return 0; }
    virtual bool CurrentWeaponIsShotgun() { return false; }
    virtual bool CurrentWeaponIsSniper() { return false; }
    /// The weapon template's dual-gun flag.
    virtual bool CurrentWeaponIsAkimbo() { return false; }
    /// The weapon component's right-hand flag (clear after a shot from the left hand).
    virtual bool CurrentWeaponRightHand() { return true; }
    /// The body-animation group of the current weapon; 0 without one.
    virtual int GetWeaponAnimationGroup() { return 0; }
    /// Loaded rounds, reserve rounds and the clip size of the current weapon.
    virtual int GetLoadedAmmo() { return 0; }
    virtual int GetNotLoadedAmmo() { return 0; }
    virtual int GetClipSize() { return 0; }
    /// Milliseconds per shot of the current weapon (with bullet time `bulletTime`).
    virtual int GetCurrentWeaponFireRate(bool /*bulletTime*/) { return 0; }
    /// Milliseconds the weapon manager has counted since its last shot.
    virtual int GetTimeSinceLastShot() { return 0; }
    /// The weapon manager's shooting lock.
    virtual bool IsShootingLocked() { return false; }
    virtual bool IsShooting() { return false; }
    /// The current weapon's reload time, ms.
    virtual int GetWeaponReloadTime() { return 0; }
    /// The player's run-speed factor from the weapon carried (1 without one).
    virtual float GetPlayerRunSpeedFactor() { return 1.0f; }
    /// The object template id of the pickup the current weapon drops; −1 without one.
    virtual int GetCurrentWeaponPickupTemplateId() { return -1; }

    // Firing and reloading.

    /// Fires one shot of the current weapon (spends a round).
    virtual void ShootOnce() {}
    /// Stops shooting; `force` also ends what a continuous weapon is doing.
    virtual void StopShooting(bool /*force*/) {}
    virtual void PlayNoAmmoSound() {}
    virtual void PlayPumpSound() {}
    virtual void RequestWeaponChangeWhenOutOfAmmo() {}
    virtual void RequestReloadWeapon() {}
    /// Moves up to `rounds` (0: a full clip) from the reserve into the current weapon.
    virtual void ReloadCurrentWeapon(int /*rounds*/) {}

    // Weapon changes and visibility.

    /// Swaps to the weapon the manager has chosen (at the "WEAPON_SWAP" animation event).
    virtual void SwitchWeapon() {}
    virtual void RequestSwitchWeaponToType(int /*type*/) {}
    virtual void SetWeaponVisible(bool /*visible*/) {}
    /// Multiplayer start-up weapons.
    virtual void InitMPWeapons(bool /*keepCurrent*/, bool /*refill*/) {}

    // Aim assist.

    /// True while the target acquisition holds a current target.
    virtual bool HasCurrentTarget() { return false; }
    /// True while the aim assist holds a target (auto-levelling waits).
    virtual bool IsAimAssistHoldingTarget() { return false; }
    /// Turns the player toward the nearest enemy (bullet time starting).
    virtual void AutoTurnPlayerToEnemy() {}
    /// True while the aim assist has a target locked (the look then turns slower).
    virtual bool IsTargetLocked() { return false; }
    /// The player aims by hand (a look drag beyond its dead zone).
    virtual void SetManualLook() {}

    /// The installed weapon services, or null.
    static IWeaponServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IWeaponServices* services) { s_instance = services; }

private:
    inline static IWeaponServices* s_instance = nullptr;
};
