#pragma once

#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// What an enemy spawn point spawns, how often and under which conditions.
class CComponentEnemySpawnPoint : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// No spawning while the camera faces the spawn point.
    bool m_checkCameraView = false;
    /// Passed to each spawned soldier sent to a waypoint.
    bool m_forceCover = false;
    /// No spawning while the player is nearer than this, world units.
    int m_minPlayerDistance = 0;
    /// Enemies spawned in all; 0 or less: no limit.
    int m_maxSpawnCount = 0;
    /// Spawned enemies alive at once.
    int m_maxAliveCount = 0;
    /// Object templates (pool ids) of the enemies it may spawn.
    std::vector<int> m_enemyTemplateIds;
    /// Ms of waiting, with a free slot, before each spawn.
    int m_spawnDelay = 0;
    /// Waypoints spawned soldiers are sent to; may be empty.
    std::vector<int> m_waypointIds;
};
