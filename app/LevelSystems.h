#pragma once

#include "game/level/ILevelSystems.h"

/// The game's side of what the level asks of the libraries above it, installed at start-up: the
/// script host, bullet time, the device's scene and render resources and the camera. The calls
/// into the AI, weapons, pick-ups, HUD and sounds do nothing until those exist in the game.
class LevelSystems : public ILevelSystems
{
public:
    static LevelSystems& Instance();

    CWeaponManager* CreateWeaponManager() override;
    void DestroyWeaponManager(CWeaponManager* weapons) override;
    void EnsureEnemySounds() override;
    void CreateAIController() override;
    void DestroyAIController() override;
    void CreateScriptHost() override;
    void DestroyScriptHost() override;
    void DestroyBulletTime() override;

    vitrel::io::IFileSystem* GetFileSystem() override;
    vitrel::scene::ISceneNode* GetGlobalRoot() override;
    void UpdateScene(float time) override;
    void DrawScene() override;
    void ClearScene() override;
    void ClearActiveCamera() override;
    void SwitchToNormalCamera() override;
    void ReleaseRenderResources() override;

    int UpdateBulletTime(int dt) override;
    void InitScripts() override;
    void UpdateScripts(int bt) override;
    void ClearScriptAnimatedObject() override {}
    void ResetAI() override {}
    void UpdateAI(int) override {}
    void WeaponsOnLevelStart() override {}
    void AddLevelWeapons() override {}
    void UpdateWeapons(int) override {}
    void SetWeaponsPlayer(CGameObject*) override {}
    void DrawCrosshair(int) override {}
    void InitPickups() override {}
    void UpdatePickups(int) override {}
    void ResetPickups() override {}
    void UpdateQuickTap(int) override {}
    void ResetQuickTap() override {}
    void UpdateShaker(int) override {}
    void ResetShaker() override {}
    void UpdateEnemySounds(int) override {}
    void UpdateSounds(int) override {}
    void ResumeSounds() override {}

    CGameCamera* AsGameCamera(CGameObject* object) override;
    CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject*) override { return nullptr; }
    PlayerComponent* GetPlayerComponent(CGameObject*) override { return nullptr; }
    void SetPlayerIndex(PlayerComponent*, int) override {}
    void SetPlayerCamera(PlayerComponent*, CGameCamera*) override {}
    bool IsWatchingCinematic(PlayerComponent*) override { return false; }
    void SetCameraTarget(CGameCamera*, CGameObject*, float, const vitrel::core::vector3d<float>&) override {}

    bool HasHud() override { return false; }
    void HideDialog() override {}
    void HideTextHint() override {}
    void ShowHudAfterRespawn() override {}
    void LeaveSniperMode() override {}
};
