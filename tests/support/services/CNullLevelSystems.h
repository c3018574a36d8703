#pragma once

#include "game/level/ILevelSystems.h"

/// A level that runs alone: no weapon or pickup manager, no AI or script host, no scene or
/// camera, nothing drawn, no player set-up, and the per-frame calls do nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullLevelSystems : public ILevelSystems
{
public:
    CWeaponManager* CreateWeaponManager() override { return nullptr; }
    void DestroyWeaponManager(CWeaponManager* /*weapons*/) override {}
    PickupManager* CreatePickupManager() override { return nullptr; }
    void DestroyPickupManager(PickupManager* /*pickups*/) override {}
    void EnsureEnemySounds() override {}
    void CreateAIController() override {}
    void DestroyAIController() override {}
    void CreateAIGroup(int /*groupId*/) override {}
    void CreateScriptHost() override {}
    void DestroyScriptHost() override {}
    vitrel::io::IFileSystem* GetFileSystem() override { return nullptr; }
    vitrel::scene::ISceneNode* GetGlobalRoot() override { return nullptr; }
    void UpdateScene(float /*time*/) override {}
    void DrawScene() override {}
    void ClearScene() override {}
    void ClearActiveCamera() override {}
    void SwitchToNormalCamera() override {}
    void ReleaseRenderResources() override {}
    void ClearScriptAnimatedObject() override {}
    void ResetAI() override {}
    void UpdateAI(int /*dt*/) override {}
    void WeaponsOnLevelStart() override {}
    void AddLevelWeapons() override {}
    void UpdateWeapons(int /*bt*/) override {}
    void SetWeaponsPlayer(CGameObject* /*player*/) override {}
    void DrawCrosshair(int /*alpha*/) override {}
    void InitPickups() override {}
    void UpdatePickups(int /*bt*/) override {}
    void ResetPickups() override {}
    void UpdateQuickTap(int /*bt*/) override {}
    void ResetQuickTap() override {}
    void UpdateShaker(int /*bt*/) override {}
    void ResetShaker() override {}
    void UpdateEnemySounds(int /*bt*/) override {}
    CGameCamera* AsGameCamera(CGameObject* /*object*/) override { return nullptr; }
    CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject* /*player*/) override { return nullptr; }
    PlayerComponent* GetPlayerComponent(CGameObject* /*player*/) override { return nullptr; }
    void SetPlayerIndex(PlayerComponent* /*component*/, int /*index*/) override {}
    void SetMatchPlayer(PlayerComponent* /*component*/, int /*index*/, int /*spawnPoint*/) override {}
    void SetRemotePlayer(CGameObject* /*avatar*/, int /*index*/, int /*spawnPoint*/) override {}
    void SetPlayerCamera(PlayerComponent* /*component*/, CGameCamera* /*camera*/) override {}
    void SetCameraTarget(CGameCamera* /*camera*/, CGameObject* /*player*/, float /*height*/,
                         const vitrel::core::vector3d<float>& /*up*/) override
    {
    }
    void SetPickupBillboardsVisible(bool /*visible*/) override {}
    void StopShooting() override {}
    void StopShootSound(CGameObject* /*object*/) override {}
    void EnableAutomat(CGameObject* /*object*/, bool /*enable*/) override {}
    void RestoreCameraFov(CGameCamera* /*camera*/) override {}
    void RestartEffect(IComponent* /*effect*/) override {}
    void ActivateDecal(IComponent* /*decal*/) override {}
    void DropItems(CGameObject* /*object*/) override {}
    void OnObjectDestroyed() override {}
};
