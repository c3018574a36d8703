#pragma once

class CArmorManager;
class CBulletsManager;

/// What the game objects and the combat code below the shop ask of the saved progress: the
/// economy (unlocks, extended magazines, the special ammunition stocks), the settings and the
/// multiplayer profile's loadout. The shop library installs its implementation at start-up; without
/// one nothing is unlocked, no stock exists and the loadout is empty.
class IShopServices
{
public:
    virtual ~IShopServices() = default;

    /// The economy's special ammunition (premium and explosive rounds; not owned), or null.
    virtual CBulletsManager* GetBulletsManager() { return nullptr; }
    /// The local player's armour of the saved progress (not owned), or null.
    virtual CArmorManager* GetArmorManager() { return nullptr; }
    /// May the player use economy item `item` now (`level` ≤ 0: the level of the player's
    /// experience).
    virtual bool IsItemUnlocked(int /*item*/, int /*level*/) { return false; }
    /// An extended magazine for bullet category `category` is owned (clips double).
    virtual bool IsXMagUnlocked(int /*category*/) { return false; }
    /// The infinite-ammunition setting.
    virtual bool IsInfiniteAmmo() { return false; }
    /// The music and voice (VFX) volume settings, 0 to 1; 0.8 (their default) without settings.
    virtual float GetMusicVolume() { return 0.8f; }
    virtual float GetVFXVolume() { return 0.8f; }
    /// The multiplayer profile's loadout weapon of `slot` (0 primary, 1 secondary); 0 without one.
    virtual int GetMpLoadoutWeapon(int /*slot*/) { return 0; }
    virtual void SetMpLoadoutWeapon(int /*slot*/, int /*weaponId*/) {}

    /// The installed services, or null.
    static IShopServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IShopServices* services) { s_instance = services; }

private:
    inline static IShopServices* s_instance = nullptr;
};
