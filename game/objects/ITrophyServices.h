#pragma once

/// What the game objects and the combat code below the economy ask of the achievement counters.
/// The shop library installs its implementation at start-up; without one the calls count nothing.
class ITrophyServices
{
public:
    virtual ~ITrophyServices() = default;

    /// Slow motion starts: the counters of one slow-motion run start over.
    virtual void OnBulletTimeStart() = 0;
    /// Slow motion ends: its time is added to the level's statistics.
    virtual void OnBulletTimeEnd() = 0;
    /// Ammunition was picked up; `total` is the category's reserve now.
    virtual void OnAmmoPickup(int total) = 0;
    /// The player fired a shot.
    virtual void OnFire() = 0;
    /// One pellet of the player's shot was launched.
    virtual void OnFirePerPellet() = 0;
    /// The weapon pickup made from library object `templateId` was taken.
    virtual void OnWeaponPickup(int templateId) = 0;
    /// The player tapped a wrong word of an interrogation, or let a useful one go.
    virtual void OnInterrogationMistake() = 0;

    /// The installed trophy services, or null.
    static ITrophyServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(ITrophyServices* services) { s_instance = services; }

private:
    inline static ITrophyServices* s_instance = nullptr;
};
