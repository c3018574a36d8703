#pragma once

#include "engine/core/vector3d.h"

class CGameCamera;
class CGameObject;
class IComponent;
class CLevel;
class CPlayerBaseComponent;
class CWeaponManager;
class PickupManager;
class PlayerComponent;

namespace vitrel
{
namespace io
{
class IFileSystem;
} // namespace io
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// What the level asks of the game's libraries above it that no service interface of the game
/// objects covers: the singletons it makes and frees with itself (script host, AI controller,
/// weapon manager), the scene it draws, the AI, weapons, pick-ups, the quick-tap minigame, the
/// camera shaker, enemy sounds and the player's set-up. Bullet time, the scripts' frame, the
/// sounds, the HUD and the player's cinematic state go through the game objects' service
/// interfaces. The game installs one implementation at start-up; without one the level runs
/// alone (nothing drawn, no player set-up), which is what its own tests and tools use.
class ILevelSystems
{
public:
    virtual ~ILevelSystems() = default;

    // ---- Made with the level, freed with it ----

    /// A new weapon manager for `level`, owned by the level (freed with `DestroyWeaponManager`).
    virtual CWeaponManager* CreateWeaponManager() = 0;
    /// Gives back the weapons' loaded ammunition, then frees the manager.
    virtual void DestroyWeaponManager(CWeaponManager* weapons) = 0;
    /// A new pickup manager, owned by the level (freed with `DestroyPickupManager`).
    virtual PickupManager* CreatePickupManager() = 0;
    virtual void DestroyPickupManager(PickupManager* /*pickups*/) = 0;
    /// Makes sure the enemy-sounds singleton exists.
    virtual void EnsureEnemySounds() = 0;
    /// The AI controller singleton from the AI template of library object 13502, the script host
    /// singleton (`Init` is separate).
    virtual void CreateAIController() = 0;
    virtual void DestroyAIController() = 0;
    /// A new AI group with this id at the AI controller (a group record of the level file);
    /// nothing without a controller.
    virtual void CreateAIGroup(int /*groupId*/) = 0;
    virtual void CreateScriptHost() = 0;
    /// Deletes the script host; its threads may wait on objects, so this comes before the zones.
    virtual void DestroyScriptHost() = 0;

    // ---- Scene ----

    /// The file system the object library reads "gol.bin" through.
    virtual vitrel::io::IFileSystem* GetFileSystem() = 0;
    /// The game scene manager's global root, under which nodes without a zone hang.
    virtual vitrel::scene::ISceneNode* GetGlobalRoot() = 0;
    /// The scene manager's `update` with `time` (ms) and false.
    virtual void UpdateScene(float time) = 0;
    /// Draws the scene from the root.
    virtual void DrawScene() = 0;
    /// Clears the scene manager.
    virtual void ClearScene() = 0;
    /// Sets the active camera to none.
    virtual void ClearActiveCamera() = 0;
    virtual void SwitchToNormalCamera() = 0;
    /// Unused material instances, the renderer collection, texture place-holders and all textures
    /// released. The driver forgets a material that goes with them by itself, and the next draw
    /// commits its own, so no default material is bound first.
    virtual void ReleaseRenderResources() = 0;

    // ---- Per frame and lifecycle calls ----

    /// The script functions' animated object back to none.
    virtual void ClearScriptAnimatedObject() = 0;
    virtual void ResetAI() = 0;
    virtual void UpdateAI(int dt) = 0;
    virtual void WeaponsOnLevelStart() = 0;
    /// The stored weapons of the saved progress given to the level.
    virtual void AddLevelWeapons() = 0;
    virtual void UpdateWeapons(int bt) = 0;
    virtual void SetWeaponsPlayer(CGameObject* player) = 0;
    virtual void DrawCrosshair(int alpha) = 0;
    virtual void InitPickups() = 0;
    virtual void UpdatePickups(int bt) = 0;
    virtual void ResetPickups() = 0;
    virtual void UpdateQuickTap(int bt) = 0;
    virtual void ResetQuickTap() = 0;
    virtual void UpdateShaker(int bt) = 0;
    virtual void ResetShaker() = 0;
    virtual void UpdateEnemySounds(int bt) = 0;

    // ---- Player and camera ----

    /// The game camera that `object` is (made from the camera template), or null.
    virtual CGameCamera* AsGameCamera(CGameObject* object) = 0;
    /// The player's base component (type 29) of `player`, null without one.
    virtual CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject* player) = 0;
    /// The player component (type 33) of `player`, null without one.
    virtual PlayerComponent* GetPlayerComponent(CGameObject* player) = 0;
    /// Sets the component's player index (it spawns at the player start spawn point).
    virtual void SetPlayerIndex(PlayerComponent* component, int index) = 0;
    /// A match's local player: the component takes the player index and its first spawn point id.
    virtual void SetMatchPlayer(PlayerComponent* /*component*/, int /*index*/, int /*spawnPoint*/) = 0;
    /// Another match player's avatar: its remote player component (type 34) takes the player index
    /// (as its player and its voice index) and its first spawn point id; nothing without one.
    virtual void SetRemotePlayer(CGameObject* /*avatar*/, int /*index*/, int /*spawnPoint*/) = 0;
    /// The player component follows with `camera`.
    virtual void SetPlayerCamera(PlayerComponent* component, CGameCamera* camera) = 0;
    /// `CGameCamera::setTarget` (player, 0, the player's height, up).
    virtual void SetCameraTarget(CGameCamera* camera, CGameObject* player, float height,
                                 const vitrel::core::vector3d<float>& up) = 0;

    // ---- Cinematics and the level's flow ----

    /// `PickupManager::SetBillboardsVisible`.
    virtual void SetPickupBillboardsVisible(bool /*visible*/) = 0;
    /// `CWeaponManager::StopShooting`.
    virtual void StopShooting() = 0;
    /// The shooting sound of `object`'s soldier AI (component 45) stops; nothing without one.
    virtual void StopShootSound(CGameObject* /*object*/) = 0;
    /// Switches `object`'s state automaton on or off; nothing without one.
    virtual void EnableAutomat(CGameObject* /*object*/, bool /*enable*/) = 0;
    /// The camera's field of view back to its normal value (`CGameCamera::FOV`, speed 170).
    virtual void RestoreCameraFov(CGameCamera* /*camera*/) = 0;

    // ---- Props ----

    /// `CEffectComponent::Restart(false)` of an effect component (71).
    virtual void RestartEffect(IComponent* /*effect*/) = 0;
    /// `CDecalComponent::Activate` of a decal component (31).
    virtual void ActivateDecal(IComponent* /*decal*/) = 0;
    /// `CItemsDroppableComponent::DropItems` of `object`'s droppable-items component (55).
    virtual void DropItems(CGameObject* /*object*/) = 0;
    /// `CTrophyManager::OnObjectDestroyed`: one more prop destroyed.
    virtual void OnObjectDestroyed() = 0;

    /// The installed systems, or null.
    static ILevelSystems* Get() { return s_instance; }
    /// Installs `systems` (not owned; null removes them).
    static void Set(ILevelSystems* systems) { s_instance = systems; }

private:
    inline static ILevelSystems* s_instance = nullptr;
};
