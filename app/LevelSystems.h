#pragma once

#include "game/level/ILevelSystems.h"

/// The game's side of what the level asks of the libraries above it, installed at start-up: the
/// script host, the AI controller, the weapon manager, the device's scene and render resources and
/// the camera, the quick-tap minigame, the camera shaker and the enemy voices.
class LevelSystems : public ILevelSystems
{
public:
    static LevelSystems& Instance();

    CWeaponManager* CreateWeaponManager() override;
    void DestroyWeaponManager(CWeaponManager* weapons) override;
    void EnsureEnemySounds() override;
    void CreateAIController() override;
    void DestroyAIController() override;
    void CreateAIGroup(int groupId) override;
    void CreateScriptHost() override;
    void DestroyScriptHost() override;

    vitrel::io::IFileSystem* GetFileSystem() override;
    vitrel::scene::ISceneNode* GetGlobalRoot() override;
    void UpdateScene(float time) override;
    void DrawScene() override;
    void ClearScene() override;
    void ClearActiveCamera() override;
    void SwitchToNormalCamera() override;
    void ReleaseRenderResources() override;

    void ClearScriptAnimatedObject() override;
    void EnableAutomat(CGameObject* object, bool enable) override;
    void ResetAI() override;
    void UpdateAI(int dt) override;
    void WeaponsOnLevelStart() override;
    void AddLevelWeapons() override;
    void UpdateWeapons(int bt) override;
    void SetWeaponsPlayer(CGameObject* player) override;
    void StopShooting() override;
    void DrawCrosshair(int alpha) override;
    PickupManager* CreatePickupManager() override;
    void DestroyPickupManager(PickupManager* pickups) override;
    void InitPickups() override;
    void UpdatePickups(int bt) override;
    void ResetPickups() override;
    void SetPickupBillboardsVisible(bool visible) override;
    void UpdateQuickTap(int bt) override;
    void ResetQuickTap() override;
    void UpdateShaker(int bt) override;
    void ResetShaker() override;
    void UpdateEnemySounds(int bt) override;

    CGameCamera* AsGameCamera(CGameObject* object) override;
    CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject* player) override;
    PlayerComponent* GetPlayerComponent(CGameObject* player) override;
    void SetPlayerIndex(PlayerComponent* component, int index) override;
    void SetMatchPlayer(PlayerComponent* component, int index, int spawnPoint) override;
    void SetRemotePlayer(CGameObject* avatar, int index, int spawnPoint) override;
    void SetPlayerCamera(PlayerComponent* component, CGameCamera* camera) override;
    void SetCameraTarget(CGameCamera* camera, CGameObject* player, float height,
                         const vitrel::core::vector3d<float>& up) override;

    void RestoreCameraFov(CGameCamera* camera) override;
    void RestartEffect(IComponent* effect) override;
    void ActivateDecal(IComponent* decal) override;
    void DropItems(CGameObject* object) override;
    void OnObjectDestroyed() override;
    void StopShootSound(CGameObject* object) override;
};

/// Installs the level's systems, its flow through the game's states, progress and menus, and
/// the level string pack's lookups, over the shell services already installed.
void APP_InstallLevelSystems();

/// Empties the state stack and starts loading `levelFile` (the stack owns the new state).
void APP_StartLevel(const char* levelFile);
