#pragma once

#include "game/mp/IMpGameServices.h"

/// The game above the match manager as an empty level answers: no zones, objects, spawn points,
/// avatars or armour, no weapon (-1), and every request does nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullMpGameServices : public IMpGameServices
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    IZone* GetZoneByIndex(int /*index*/) override { return nullptr; }
    int GetZoneIndex(const IZone* /*zone*/) override { return -1; }
    CGameObject* FindObjectById(int /*id*/) override { return nullptr; }
    CGameObject* CreateReplicatedObject(int /*templateId*/, int& /*replicatedId*/, int /*zoneIndex*/,
                                        const vector3df& /*position*/) override
    {
        return nullptr;
    }
    int GetReplicatedObjectCount() override { return 0; }
    bool GetReplicatedObject(int /*i*/, int& /*templateId*/, int& /*replicatedId*/, int& /*zoneIndex*/,
                             vector3df& /*position*/) override
    {
        return false;
    }
    int GetRandomSpawnPoint(int /*team*/) override { return -1; }
    void TakePickup(CGameObject* /*item*/, bool /*local*/) override {}
    void Respawn(CGameObject* /*object*/, int /*spawnPoint*/, bool /*local*/) override {}
    void AvatarSwapWeapon(CGameObject* /*object*/, int /*weaponId*/) override {}
    void AvatarChangeWeapon(CGameObject* /*object*/) override {}
    void AvatarReload(CGameObject* /*object*/) override {}
    void AvatarStartJump(CGameObject* /*object*/, float /*x*/, float /*y*/) override {}
    int GetCurrentWeaponId(CGameObject* /*object*/) override { return -1; }
    void AvatarLaunchBullet(CGameObject* /*shooter*/, const vector3df& /*start*/, const vector3df& /*end*/,
                            bool /*explosive*/, int /*collisionType*/, int /*shotTime*/) override
    {
    }
    float GetLocalAimPitch() override { return 0.0f; }
    void ShowHurtDirection(CGameObject* /*attacker*/) override {}
    void StartKillCamera(CGameObject* /*killer*/, bool /*suicide*/) override {}
    bool IsArmorActive(int /*player*/) override { return false; }
    float GetArmorAmount(int /*player*/) override { return 0.0f; }
    void ActivateArmor(int /*player*/, int /*kind*/) override {}
    void DecreaseArmor(int /*player*/, float /*amount*/) override {}
    void DestroyArmor(int /*player*/) override {}
    bool PlayEffectObject(int /*id*/, const vector3df& /*position*/) override { return false; }
    void PlayHelpSound(CGameObject* /*speaker*/, int /*phrase*/) override {}
    void PlaySorrowSound(CGameObject* /*speaker*/, const vector3df& /*position*/) override {}
    void PlayKillSound(CGameObject* /*speaker*/, const vector3df& /*position*/) override {}
    void StopCurrentTalkSound(CGameObject* /*speaker*/) override {}
    CArmorManager* CreateArmorManager() override { return nullptr; }
    void DeleteArmorManager(CArmorManager* /*armor*/) override {}
    void OnXpGained(int /*experience*/) override {}
    void OnMpKill(bool /*headshot*/) override {}
    void OnMpDeath() override {}
    void GiveRewardKill(bool /*deathCamera*/, bool /*multiplayer*/) override {}
    void AvatarDie(CGameObject* /*object*/, int /*animation*/) override {}
    void ShowArmorEquipped(int /*kind*/) override {}
    void StopShootingSound(CGameObject* /*object*/) override {}
    void StartWaitingPostEffect() override {}
    void StopPostEffect() override {}
    int GetProfileActiveSkill() override { return 0; }
    bool LocalOwnsArmor(int /*kind*/) override { return false; }
    void SwitchOffLocalArmor() override {}
};
