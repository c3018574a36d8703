#pragma once

class CBulletsManager;

/// What the combat code below the economy asks of the player's settings, upgrades and special
/// ammunition. The shop library installs its implementation at start-up; without one there is no
/// special ammunition, no infinite ammunition and no extended magazine.
class IShopServices
{
public:
    virtual ~IShopServices() = default;

    /// The progress's special ammunition (explosive and premium rounds); null without a progress.
    virtual CBulletsManager* GetBulletsManager() { return nullptr; }
    /// The settings' infinite-ammunition flag.
    virtual bool IsInfiniteAmmo() { return false; }
    /// The extended magazine of bullet category `bulletCategory` has been bought.
    virtual bool IsXMagUnlocked(int /*bulletCategory*/) { return false; }

    /// The installed shop services, or null.
    static IShopServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IShopServices* services) { s_instance = services; }

private:
    inline static IShopServices* s_instance = nullptr;
};
