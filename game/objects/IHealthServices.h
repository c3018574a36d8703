#pragma once

class CGameObject;

/// What the health component asks of the systems above the actors: game settings, the player's
/// armour, trophies, rewards, bullet time, the death camera and the match state. The program
/// installs its implementation at start-up (`APP_InstallHealthServices`); before that the
/// component treats the game as an easy single-player one and tells nobody.
class IHealthServices
{
public:
    virtual ~IHealthServices() = default;

    /// Chosen difficulty: 0 easy, 1 medium, 2 hard, 3 hardcore.
    virtual int GetDifficulty() = 0;
    virtual bool IsGodMode() = 0;
    virtual bool IsGoreMode() = 0;
    virtual bool IsKillCameraOn() = 0;
    virtual bool IsMultiplayer() = 0;
    /// Whether the local player's armour is worn.
    virtual bool IsArmorActive() = 0;
    virtual void DecreaseArmor(float /*amount*/) = 0;
    /// Tells the HUD that the armour took a hit.
    virtual void OnArmorHit() = 0;
    virtual void OnBulletDamage() = 0;
    /// Achievement counters of the player's shots: a hit, and an enemy bullet that only just missed.
    virtual void OnHit() = 0;
    virtual void OnDodgeBullet() = 0;
    virtual void OnSpKill(bool /*headShot*/, bool /*heavyMelee*/, int /*weaponId*/) = 0;
    /// The level's script switch for death cameras.
    virtual bool IsDeathCameraEnabled() = 0;
    virtual bool IsSniperZoom() = 0;
    virtual bool IsWatchingCinematic() = 0;
    virtual bool IsPlayerSpecialJump() = 0;
    virtual int GetTargetedByCount() = 0;
    virtual bool IsDeathCameraArmed() = 0;
    virtual void SetDeathCameraArmed(bool /*armed*/) = 0;
    virtual void StartDeathCamera(CGameObject* /*victim*/) = 0;
    virtual bool IsBulletTimeActive() = 0;
    virtual int GetBulletTimeMaximumCharge() = 0;
    virtual void AddBulletTimeCharge(int /*charge*/) = 0;
    virtual void GiveRewardKill(bool /*deathCamera*/, bool /*flag*/) = 0;
    /// Whether the owner's melee combat component is in a state other than 0.
    virtual bool IsMeleeKill(CGameObject* /*object*/) = 0;
    /// The owner belongs to a level pool and is a soldier: one live spawned enemy fewer.
    virtual void OnPooledSoldierDied(CGameObject* /*object*/) = 0;
    /// Whether the player's targetable component calls the object a friend.
    virtual bool IsFriendly(CGameObject* /*object*/) = 0;
    virtual void DropBloodDecal(CGameObject* /*object*/) = 0;
    virtual void DropBloodStain(CGameObject* /*object*/) = 0;
    virtual void DropItems(CGameObject* /*object*/) = 0;
    virtual void PlayHurtSound(CGameObject* /*object*/) = 0;
    virtual void PlayDieSound(CGameObject* /*object*/) = 0;

    /// The installed services, or null before the program installs them.
    static IHealthServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IHealthServices* services) { s_instance = services; }

private:
    inline static IHealthServices* s_instance = nullptr;
};
