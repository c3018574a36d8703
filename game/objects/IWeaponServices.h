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
    virtual bool HasCurrentWeapon() = 0;
    /// The current weapon's type ("WeaponType"; 5 sniper rifle); −1 without one.
    virtual int GetCurrentWeaponType() = 0;
    /// The current weapon's id; −1 without one.
    virtual int GetCurrentWeaponID() = 0;
    /// The current weapon's template kind (its record's first int); 0 without one.
    virtual int GetCurrentWeaponKind() = 0;
    virtual bool CurrentWeaponIsShotgun() = 0;
    virtual bool CurrentWeaponIsSniper() = 0;
    /// The weapon template's dual-gun flag.
    virtual bool CurrentWeaponIsAkimbo() = 0;
    /// The weapon component's right-hand flag (clear after a shot from the left hand).
    virtual bool CurrentWeaponRightHand() = 0;
    /// The body-animation group of the current weapon; 0 without one.
    virtual int GetWeaponAnimationGroup() = 0;
    /// Loaded rounds, reserve rounds and the clip size of the current weapon.
    virtual int GetLoadedAmmo() = 0;
    virtual int GetNotLoadedAmmo() = 0;
    virtual int GetClipSize() = 0;
    /// Milliseconds per shot of the current weapon (with bullet time `bulletTime`).
    virtual int GetCurrentWeaponFireRate(bool /*bulletTime*/) = 0;
    /// Milliseconds the weapon manager has counted since its last shot.
    virtual int GetTimeSinceLastShot() = 0;
    /// The weapon manager's shooting lock.
    virtual bool IsShootingLocked() = 0;
    virtual bool IsShooting() = 0;
    /// The current weapon's reload time, ms.
    virtual int GetWeaponReloadTime() = 0;
    /// The player's run-speed factor from the weapon carried (1 without one).
    virtual float GetPlayerRunSpeedFactor() = 0;
    /// The object template id of the pickup the current weapon drops; −1 without one.
    virtual int GetCurrentWeaponPickupTemplateId() = 0;

    // Firing and reloading.

    /// Fires one shot of the current weapon (spends a round).
    virtual void ShootOnce() = 0;
    /// Stops shooting; `force` also ends what a continuous weapon is doing.
    virtual void StopShooting(bool /*force*/) = 0;
    virtual void PlayNoAmmoSound() = 0;
    virtual void PlayPumpSound() = 0;
    virtual void RequestWeaponChangeWhenOutOfAmmo() = 0;
    virtual void RequestReloadWeapon() = 0;
    /// Moves up to `rounds` (0: a full clip) from the reserve into the current weapon.
    virtual void ReloadCurrentWeapon(int /*rounds*/) = 0;

    // Weapon changes and visibility.

    /// Swaps to the weapon the manager has chosen (at the "WEAPON_SWAP" animation event).
    virtual void SwitchWeapon() = 0;
    virtual void RequestSwitchWeaponToType(int /*type*/) = 0;
    virtual void SetWeaponVisible(bool /*visible*/) = 0;
    /// Multiplayer start-up weapons.
    virtual void InitMPWeapons(bool /*keepCurrent*/, bool /*refill*/) = 0;

    // Aim assist.

    /// True while the target acquisition holds a current target.
    virtual bool HasCurrentTarget() = 0;
    /// True while the aim assist holds a target (auto-levelling waits).
    virtual bool IsAimAssistHoldingTarget() = 0;
    /// Turns the player toward the nearest enemy (bullet time starting).
    virtual void AutoTurnPlayerToEnemy() = 0;
    /// True while the aim assist has a target locked (the look then turns slower).
    virtual bool IsTargetLocked() = 0;
    /// The player aims by hand (a look drag beyond its dead zone).
    virtual void SetManualLook() = 0;

    /// The installed weapon services, or null.
    static IWeaponServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IWeaponServices* services) { s_instance = services; }

private:
    inline static IWeaponServices* s_instance = nullptr;
};
