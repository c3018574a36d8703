#pragma once

#include "game/objects/IHealthServices.h"

/// An easy single-player game with no armour, no cheats, no gore and no death camera (the level's
/// switch is off); the notices, drops and sounds do nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullHealthServices : public IHealthServices
{
public:
    int GetDifficulty() override { return 0; }
    bool IsGodMode() override { return false; }
    bool IsGoreMode() override { return false; }
    bool IsKillCameraOn() override { return true; }
    bool IsMultiplayer() override { return false; }
    bool IsArmorActive() override { return false; }
    void DecreaseArmor(float /*amount*/) override {}
    void OnArmorHit() override {}
    void OnBulletDamage() override {}
    void OnHit() override {}
    void OnDodgeBullet() override {}
    void OnSpKill(bool /*headShot*/, bool /*heavyMelee*/, int /*weaponId*/) override {}
    bool IsDeathCameraEnabled() override { return false; }
    bool IsSniperZoom() override { return false; }
    bool IsWatchingCinematic() override { return false; }
    bool IsPlayerSpecialJump() override { return false; }
    int GetTargetedByCount() override { return 0; }
    bool IsDeathCameraArmed() override { return true; }
    void SetDeathCameraArmed(bool /*armed*/) override {}
    void StartDeathCamera(CGameObject* /*victim*/) override {}
    bool IsBulletTimeActive() override { return false; }
    int GetBulletTimeMaximumCharge() override { return 0; }
    void AddBulletTimeCharge(int /*charge*/) override {}
    void GiveRewardKill(bool /*deathCamera*/, bool /*flag*/) override {}
    bool IsMeleeKill(CGameObject* /*object*/) override { return false; }
    void OnPooledSoldierDied(CGameObject* /*object*/) override {}
    bool IsFriendly(CGameObject* /*object*/) override { return false; }
    void DropBloodDecal(CGameObject* /*object*/) override {}
    void DropBloodStain(CGameObject* /*object*/) override {}
    void DropItems(CGameObject* /*object*/) override {}
    void PlayHurtSound(CGameObject* /*object*/) override {}
    void PlayDieSound(CGameObject* /*object*/) override {}
};
