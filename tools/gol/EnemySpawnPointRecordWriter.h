/*
 * Flattens one spawn point's settings into big-endian bytes with no field tags, so a value is
 * known only by its position.
 */
#pragma once

// Writes enemy spawn point records (component 59) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

// Both id lists may stay empty; each then writes just a zero count, and the defaults give 26
// bytes.
struct EnemySpawnPointRecord
{
    bool checkCameraView = false;
    bool forceCover = false;
    std::int32_t minPlayerDistance = 0;
    /// 0 or less: no limit.
    std::int32_t maxSpawnCount = 0;
    std::int32_t maxAliveCount = 1;
    std::vector<std::int32_t> enemyTemplateIds;
    std::int32_t spawnDelay = 0;
    std::vector<std::int32_t> waypointIds;

    GolBytes Write() const
    {
        GolBytes out;
        out.Flag(checkCameraView).Flag(forceCover).Int(minPlayerDistance).Int(maxSpawnCount);
        out.Int(maxAliveCount).Count(static_cast<std::int32_t>(enemyTemplateIds.size()));
        for (std::int32_t id : enemyTemplateIds)
            out.Int(id);
        // The delay follows the template ids, so its offset moves: byte 18 with no templates, byte
        // 26 with two.
        out.Int(spawnDelay).Count(static_cast<std::int32_t>(waypointIds.size()));
        for (std::int32_t id : waypointIds)
            out.Int(id);
        return out;
    }
};

} // namespace testsupport
