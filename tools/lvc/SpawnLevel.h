#pragma once

// Writes a small level for enemy spawning: one zone with enemy spawn points (each with its own
// spawn record) and pools of up to three soldier templates. The soldier objects carry a placement
// and a health record; a test gives them the rest.

#include "tools/gol/EnemySpawnPointRecordWriter.h"
#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <vector>

namespace lvc
{

constexpr std::int32_t kSpawnZone = 1;
/// A spawn point: placement (0) and enemy spawn point (59) records, both per instance.
constexpr std::int32_t kSpawnPointTemplate = 20400;
/// The soldier templates, each with a placement (0) and a health (17) record.
constexpr std::int32_t kSpawnSoldierTemplates[3] = {20401, 20402, 20403};

struct SpawnPointPlacement
{
    std::int32_t id = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    /// Degrees about Z.
    float yaw = 0.0f;
    testsupport::EnemySpawnPointRecord record;
};

struct SpawnLevelSetup
{
    std::vector<SpawnPointPlacement> spawnPoints;
    /// Soldiers made for each template of `kSpawnSoldierTemplates`, in order; 0: no pool for it.
    std::int32_t soldierPools[3] = {1, 1, 1};
    float soldierHealth = 100.0f;
};

/// The library: the spawn point and the three soldier templates.
std::vector<std::uint8_t> SpawnLibrary(const SpawnLevelSetup& setup);
/// The level: properties, the soldier pools, the zone and the spawn points.
LvcWriter SpawnLevel(const SpawnLevelSetup& setup);

} // namespace lvc
