#include "tools/lvc/SampleLevel.h"

#include "tools/lvc/CollisionRecords.h"

namespace lvc
{

using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

namespace
{

GolComponent Fixed(std::int16_t type, const GolBytes& record)
{
    GolComponent component;
    component.type = type;
    component.fixed = true;
    component.record = record;
    return component;
}

} // namespace

GolBytes PlayerRecordBytes()
{
    GolBytes record;
    record.Str("player").Float(1.0f).Float(1.0f).Float(1.0f);
    record.Float(60.0f).Float(80.0f).Float(0.0f).Float(100.0f);
    for (int i = 0; i < 10; ++i)
        record.Float(0.0f);
    record.Int(0).Int(0).Int(0);
    return record;
}

std::vector<std::uint8_t> SampleLibrary()
{
    GolLibraryWriter library;
    library.Add(GolTemplate{kPlayerTemplate, "player", {}, {Fixed(33, PlayerRecordBytes())}});
    library.Add(GolTemplate{kCameraTemplate, "camera", {}, {}});
    library.Add(GolTemplate{kAIControllerTemplate, "ai_controller", {}, {Fixed(22, GolBytes().Int(50))}});
    // The floor's placement comes with each level record; the library keeps a default one.
    GolComponent placement;
    placement.type = 0;
    placement.fixed = false;
    placement.record = HeadBytes(Head());
    library.Add(GolTemplate{kFloorTemplate, "floor", {}, {placement}});
    // Static collision geometry: placement and collision mesh per instance (an empty mesh by default).
    GolComponent collision;
    collision.type = 14;
    collision.fixed = false;
    collision.record = CollisionRecordBytes(CollisionMesh());
    library.Add(GolTemplate{kCollisionTemplate, "collision", {}, {placement, collision}});
    return library.Write();
}

LvcWriter SampleLevel()
{
    LvcWriter level;
    LevelProperties properties;
    properties.name = "sample";
    level.Properties(properties);
    level.Zone(HeadWithId(kSampleZone), "", "", 0.0f, true);
    Head floor = HeadWithId(kSampleFloor);
    floor.scale[0] = 20.0f;
    floor.scale[1] = 20.0f;
    level.Object(kFloorTemplate, HeadBytes(floor));
    // The walkable mesh over the middle of the floor: 4 × 4 cells of 10 units around the origin.
    level.NavMesh(navmesh::Grid(4, 4, 10.0f, 0.0f, -20.0f, -20.0f));
    Head spawn = HeadWithId(kSampleSpawnPoint);
    spawn.position[2] = 1.0f;
    level.SpawnPoint(spawn, true, false, true, "");
    return level;
}

} // namespace lvc
