#pragma once

#include "engine/core/vector3d.h"

class CArmorManager;
class CGameObject;
class IZone;

/// What the match manager asks of the game above it: the level's zones, pools, replicated
/// objects and spawn points, the avatars of other players, the local player, armour, effects, the
/// kill camera and voice lines. The program installs its implementation at start-up
/// (`APP_InstallMpGameServices`); before that the match manager finds nothing and asks nothing of
/// the game. Main thread only.
class IMpGameServices
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    virtual ~IMpGameServices() = default;

    // The level.
    /// The zone at `index` of the level's zone list; null when there is none.
    virtual IZone* GetZoneByIndex(int /*index*/) = 0;
    /// The index of `zone` in the level's zone list; -1 for null or an unknown zone.
    virtual int GetZoneIndex(const IZone* /*zone*/) = 0;
    /// The level object with replicated or level object id `id`; null when none.
    virtual CGameObject* FindObjectById(int /*id*/) = 0;
    /// Takes an element of template `templateId` from the level's pool, initialises it, places it at
    /// `position` in the zone at `zoneIndex` and registers it as a replicated object: with
    /// `replicatedId` -1 a new id is given and written back, otherwise that id is used. Null (and
    /// nothing changed) when the pool has no element of that template.
    virtual CGameObject* CreateReplicatedObject(int /*templateId*/, int& /*replicatedId*/, int /*zoneIndex*/,
                                                const vector3df& /*position*/) = 0;
    /// The level's replicated objects, in registration order.
    virtual int GetReplicatedObjectCount() = 0;
    /// Replicated object `i`: false when there is none.
    virtual bool GetReplicatedObject(int /*i*/, int& /*templateId*/, int& /*replicatedId*/,
                                     int& /*zoneIndex*/, vector3df& /*position*/) = 0;
    /// A random spawn point of `team`'s spawn points; -1 when the level has none.
    virtual int GetRandomSpawnPoint(int /*team*/) = 0;
    /// A pickup taken: the local player takes `item` as its weapon (`local`), otherwise the item is
    /// removed from the level.
    virtual void TakePickup(CGameObject* /*item*/, bool /*local*/) = 0;

    // Players and avatars.
    /// Respawns the player of `object` at `spawnPoint`: the local player through its player
    /// component (the player camera comes back when it has none), another player's avatar.
    virtual void Respawn(CGameObject* /*object*/, int /*spawnPoint*/, bool /*local*/) = 0;
    /// The avatar of another player: weapon swap to `weaponId`, weapon change, reload, a dive along
    /// (`x`, `y`), a death with death animation `animation`.
    virtual void AvatarSwapWeapon(CGameObject* /*object*/, int /*weaponId*/) = 0;
    virtual void AvatarChangeWeapon(CGameObject* /*object*/) = 0;
    virtual void AvatarReload(CGameObject* /*object*/) = 0;
    virtual void AvatarStartJump(CGameObject* /*object*/, float /*x*/, float /*y*/) = 0;
    /// The weapon id held by the player of `object` (the local player's or an avatar's); -1 without one.
    virtual int GetCurrentWeaponId(CGameObject* /*object*/) = 0;
    /// The avatar of `shooter` fires its current weapon from `start` to `end` (pellets spread by the
    /// weapon), the shot taken at match time `shotTime`, and plays its shooting.
    virtual void AvatarLaunchBullet(CGameObject* /*shooter*/, const vector3df& /*start*/,
                                    const vector3df& /*end*/, bool /*explosive*/, int /*collisionType*/,
                                    int /*shotTime*/) = 0;
    /// The aim pitch of the local player's player component in degrees; 0 without one.
    virtual float GetLocalAimPitch() = 0;
    /// The local player was hurt by `attacker` (a player's object): the local player's HUD turns the
    /// hurt direction toward it; nothing for a null attacker.
    virtual void ShowHurtDirection(CGameObject* attacker) = 0;
    /// The local player died: sniper zoom and sniper mode end and the kill camera turns to
    /// `killer` (`suicide` when the killer is the victim).
    virtual void StartKillCamera(CGameObject* /*killer*/, bool /*suicide*/) = 0;

    // Armour: player index `player`; the local player's armour is the local armour.
    virtual bool IsArmorActive(int /*player*/) = 0;
    virtual float GetArmorAmount(int /*player*/) = 0;
    virtual void ActivateArmor(int /*player*/, int /*kind*/) = 0;
    /// The worn armour of player `player` takes a hit of `amount`.
    virtual void DecreaseArmor(int player, float amount) = 0;
    virtual void DestroyArmor(int /*player*/) = 0;

    // Effects and voices.
    /// Places the effect object `id` at `position`, shows it and restarts its effect; false when
    /// there is no such object or it has no effect component.
    virtual bool PlayEffectObject(int /*id*/, const vector3df& /*position*/) = 0;
    /// Voice lines in the voice set of the speaker's character.
    virtual void PlayHelpSound(CGameObject* /*speaker*/, int /*phrase*/) = 0;
    virtual void PlaySorrowSound(CGameObject* /*speaker*/, const vector3df& /*position*/) = 0;
    virtual void PlayKillSound(CGameObject* /*speaker*/, const vector3df& /*position*/) = 0;
    virtual void StopCurrentTalkSound(CGameObject* /*speaker*/) = 0;

    // Match manager.
    /// The armour manager of a new participant record, and its release.
    virtual CArmorManager* CreateArmorManager() = 0;
    virtual void DeleteArmorManager(CArmorManager* /*armor*/) = 0;
    /// The achievement counters of the local player's kills, deaths and experience, and the kill
    /// reward of an online match.
    virtual void OnXpGained(int /*experience*/) = 0;
    virtual void OnMpKill(bool /*headshot*/) = 0;
    virtual void OnMpDeath() = 0;
    virtual void GiveRewardKill(bool /*deathCamera*/, bool /*multiplayer*/) = 0;
    /// The avatar of another player plays its death with death animation `animation`.
    virtual void AvatarDie(CGameObject* /*object*/, int /*animation*/) = 0;
    /// The HUD shows the armour of kind `kind` equipped (4: none).
    virtual void ShowArmorEquipped(int /*kind*/) = 0;
    /// Stops the shooting sound of the weapon held by `object`.
    virtual void StopShootingSound(CGameObject* /*object*/) = 0;
    /// The waiting-for-players desaturation (post effect 6 at 0.5) starts, or the post effect stops.
    virtual void StartWaitingPostEffect() = 0;
    virtual void StopPostEffect() = 0;
    /// The multiplayer profile's active skill (0 none).
    virtual int GetProfileActiveSkill() = 0;
    /// The local player owns armour of `kind` (0..2).
    virtual bool LocalOwnsArmor(int /*kind*/) = 0;
    /// The local armour is switched off (its amount 0, its kind 4).
    virtual void SwitchOffLocalArmor() = 0;

    /// The installed services, or null before the program installs them.
    static IMpGameServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IMpGameServices* services) { s_instance = services; }

private:
    inline static IMpGameServices* s_instance = nullptr;
};
