#pragma once

class CGameObject;

/// What the health component asks of the systems above the actors: game settings, the player's
/// armour, trophies, rewards, bullet time, the death camera and the match state. Installed at
/// start-up; without an installation the component behaves as in an easy single-player game
/// with no armour, no cheats and no death camera.
class IHealthServices
{
public:
    virtual ~IHealthServices() = default;

    /// Chosen difficulty: 0 easy, 1 medium, 2 hard, 3 hardcore.
    virtual int GetDifficulty() { return 0; }
    virtual bool IsGodMode() { return false; }
    virtual bool IsGoreMode() { return false; }
    virtual bool IsKillCameraOn() { return true; }
    virtual bool IsMultiplayer() { return false; }
    /// Whether the local player's armour is worn.
    virtual bool IsArmorActive() { return false; }
    virtual void DecreaseArmor(float /*amount*/) {}
    /// Tells the HUD that the armour took a hit.
    virtual void OnArmorHit() {}
    virtual void OnBulletDamage() {}
    /// Achievement counters of the player's shots: a hit, and an enemy bullet that only just missed.
    virtual void OnHit() {}
    virtual void OnDodgeBullet() {}
    virtual void OnSpKill(bool /*headShot*/, bool /*heavyMelee*/, int /*weaponId*/) {}
    /// The level's script switch for death cameras.
    virtual bool IsDeathCameraEnabled() { return false; }
    virtual bool IsSniperZoom() { return false; }
    virtual bool IsWatchingCinematic() { return false; }
    virtual bool IsPlayerSpecialJump() { return false; }
    virtual int GetTargetedByCount() { return 0; }
    virtual bool IsDeathCameraArmed() { return true; }
    virtual void SetDeathCameraArmed(bool /*armed*/) {}
    virtual void StartDeathCamera(CGameObject* /*victim*/) {}
    virtual bool IsBulletTimeActive() { return false; }
    virtual int GetBulletTimeMaximumCharge() { return 0; }
    virtual void AddBulletTimeCharge(int /*charge*/) {}
    virtual void GiveRewardKill(bool /*deathCamera*/, bool /*flag*/) {}
    /// Whether the owner's melee combat component is in a state other than 0.
    virtual bool IsMeleeKill(CGameObject* /*object*/) { return false; }
    /// The owner belongs to a level pool and is a soldier: one live spawned enemy fewer.
    virtual void OnPooledSoldierDied(CGameObject* /*object*/) {}
    /// Whether the player's targetable component calls the object a friend.
    virtual bool IsFriendly(CGameObject* /*object*/) { return false; }
    virtual void DropBloodDecal(CGameObject* /*object*/) {}
    virtual void DropBloodStain(CGameObject* /*object*/) {}
    virtual void DropItems(CGameObject* /*object*/) {}
    virtual void PlayHurtSound(CGameObject* /*object*/) {}
    virtual void PlayDieSound(CGameObject* /*object*/) {}

    static IHealthServices* Get()
    {
        static IHealthServices defaults;
        return s_instance ? s_instance : &defaults;
    }
    /// Installs `services` (not owned; null restores the defaults).
    static void Set(IHealthServices* services) { s_instance = services; }

private:
    inline static IHealthServices* s_instance = nullptr;
};
