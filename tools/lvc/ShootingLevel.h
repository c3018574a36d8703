#pragma once

// Writes a small shooting range: one zone with a floor, standing dummies (a health record and a
// targetable record of the caller's choosing) and a pool of bullet objects. Z is up; the floor
// lies at z = 0 over [−2000, 2000] × [−2000, 4000].

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <vector>

namespace lvc
{

constexpr std::int32_t kShootingZone = 1;
/// A dummy: placement, health (17) and targetable (18) records.
constexpr std::int32_t kDummyTemplate = 20300;
/// A bullet object: its bullet record (26).
constexpr std::int32_t kShootingBulletTemplate = 20301;
constexpr std::int32_t kShootingFloorId = 10;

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
    /// The floor's surface type.
    std::uint8_t floorType = 1;
};

/// The range's object library ("gol.bin"): the dummy, the bullet and the static collision object.
std::vector<std::uint8_t> ShootingLibrary(const ShootingRange& range);
/// The range: properties, the bullet pool, the zone with the floor and the dummies.
LvcWriter ShootingLevel(const ShootingRange& range);

} // namespace lvc
