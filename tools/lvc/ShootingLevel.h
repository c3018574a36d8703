#pragma once

// Writes a small shooting range: one zone with a floor, standing dummies (a health record and a
// targetable record of the caller's choosing) and a pool of bullet objects. Z is up; the floor
// lies at z = 0 over [−2000, 2000] × [−2000, 4000].

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lvc
{

constexpr std::int32_t kShootingZone = 1;
/// A dummy: placement, health (17) and targetable (18) records.
constexpr std::int32_t kDummyTemplate = 20300;
/// A bullet object: its bullet record (26).
constexpr std::int32_t kShootingBulletTemplate = 20301;
/// A projectile object: its projectile record (28).
constexpr std::int32_t kShootingProjectileTemplate = 20302;
/// The effect object spawned where a projectile dies: its effect record (71).
constexpr std::int32_t kShootingDeathEffectTemplate = 20303;
/// The trail effect a projectile carries (its effect record, 71).
constexpr std::int32_t kShootingTrailTemplate = 9044;
constexpr std::int32_t kShootingFloorId = 10;
/// The pooled blood decal and bleeding effect soldiers take (decal record 31, effect record 71).
constexpr std::int32_t kShootingBloodDecalTemplate = 9091;
constexpr std::int32_t kShootingBleedingTemplate = 13510;

struct ShootingDummy
{
    std::int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct ShootingRange
{
    /// The dummies' targetable record (component 18).
    GolBytes targetable;
    /// The bullet objects' record (component 26).
    GolBytes bullet;
    float maxHealth = 1000.0f;
    std::vector<ShootingDummy> dummies;
    /// Bullet objects made at level start, and the most the pool may hold.
    std::int32_t bulletPool = 8;
    /// The projectile objects' record (component 28); empty: no projectile template or pool.
    GolBytes projectile;
    std::int32_t projectilePool = 2;
    /// The effect name of the death effect template; empty: no such template or pool.
    std::string deathEffect;
    /// The effect name of the trail template; empty: no such template or pool.
    std::string trailEffect;
    /// The floor's surface type.
    std::uint8_t floorType = 1;
    /// Weapon objects of the library: template id and weapon record (component 30).
    std::vector<std::pair<std::int32_t, GolBytes>> weapons;
    /// The blood decal's record (component 31); empty: no such template or pool.
    GolBytes bloodDecal;
    /// The effect name of the bleeding effect template; empty: no such template or pool.
    std::string bleedingEffect;
    /// Waypoints of the range's zone.
    std::vector<WayPointRecord> waypoints;
    /// Whether the library holds the local player's template (13580: a health record of
    /// `playerHealth` and the player's settings record) and the camera's, which the level makes
    /// when it starts.
    bool player = false;
    float playerHealth = 100.0f;
};

/// The range's object library ("gol.bin"): the dummy, the bullet, the static collision object, and
/// the projectile, the death effect, the trail, the weapons, the blood decal, the bleeding effect and
/// the player and camera when the range has them.
std::vector<std::uint8_t> ShootingLibrary(const ShootingRange& range);
/// The range: properties, the pools (bullets, then projectiles, death effects and trails when present), the
/// zone with the floor and the dummies.
LvcWriter ShootingLevel(const ShootingRange& range);

} // namespace lvc
