/*
 * Builds an enemy spawning level and its object library from one SpawnLevelSetup. The library
 * always holds the spawn point and all soldier templates, whereas the level pools just the
 * soldiers asked for and places each spawn point with its own record. The two are tied together by
 * the template ids and by the order of the spawn point's components.
 */
#include "tools/lvc/SpawnLevel.h"

#include "tools/gol/HealthRecordWriter.h"

namespace lvc
{

using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

std::vector<std::uint8_t> SpawnLibrary(const SpawnLevelSetup& setup)
{
    GolLibraryWriter library;
    GolComponent placement;
    placement.type = 0;
    placement.fixed = false;
    placement.record = HeadBytes(Head());
    GolComponent spawn;
    spawn.type = 59;
    spawn.fixed = false;
    // A default record; each point placed by SpawnLevel brings its own.
    spawn.record = testsupport::EnemySpawnPointRecord().Write();
    library.Add(GolTemplate{kSpawnPointTemplate, "enemy_spawn_point", {}, {placement, spawn}});
    GolComponent health;
    health.type = 17;
    health.fixed = true;
    health.record = testsupport::HealthRecord(setup.soldierHealth);
    // All soldier templates share one health record, and each is added even if its pool is 0.
    for (std::int32_t templateId : kSpawnSoldierTemplates)
        library.Add(GolTemplate{templateId, "soldier", {}, {placement, health}});
    return library.Write();
}

LvcWriter SpawnLevel(const SpawnLevelSetup& setup)
{
    LvcWriter level;
    LevelProperties properties;
    properties.name = "spawn";
    level.Properties(properties);
    std::vector<PoolEntry> pools;
    // Index i pairs a count with its template: {1, 0, 2} gives a pool of one 20401 and a pool of
    // two 20403, with no entry for 20402.
    for (int i = 0; i < 3; ++i)
        if (setup.soldierPools[i] > 0)
            pools.push_back(
                PoolEntry{kSpawnSoldierTemplates[i], setup.soldierPools[i], setup.soldierPools[i]});
    level.Pools(pools);
    level.Zone(HeadWithId(kSpawnZone), "", "", 0.0f, true);
    for (const SpawnPointPlacement& point : setup.spawnPoints)
    {
        Head head = HeadWithId(point.id);
        for (int axis = 0; axis < 3; ++axis)
            head.position[axis] = point.position[axis];
        head.rotation[2] = point.yaw;
        // Head first, then spawn record, matching the template's component order.
        GolBytes instance = HeadBytes(head);
        instance.Append(point.record.Write());
        level.Object(kSpawnPointTemplate, instance);
    }
    return level;
}

} // namespace lvc
