#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demodata/level/LevelFiles.h"
#include "tools/demodata/level/LevelGeometry.h"
#include "tools/demodata/level/LevelRecords.h"
#include "tools/demodata/level/MultiplayerLevel.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/DoorInteractiveLightRecords.h"
#include "tools/lvc/RoomLevel.h"
#include "tools/lvc/TriggerRecords.h"

namespace demodata
{

namespace
{

using lvc::GolBytes;
using lvc::Head;

/// Surface type of every floor and wall (rock).
constexpr std::uint8_t kSurface = 1;
/// Turns about Z (degrees) of objects facing east (+X) and west (−X): an object faces its +Y.
constexpr float kFacingEast = -90.0f;
constexpr float kFacingWest = 90.0f;

Head At(std::int32_t id, float x, float y, float z, float yaw = 0.0f)
{
    Head head = lvc::HeadWithId(id);
    head.position[0] = x;
    head.position[1] = y;
    head.position[2] = z;
    head.rotation[2] = yaw;
    return head;
}

/// An object whose level record is its placement only.
void Place(lvc::LvcWriter& level, std::int32_t templateId, const Head& head)
{
    level.Object(templateId, lvc::HeadBytes(head));
}

void Scenery(lvc::LvcWriter& level, std::int32_t id, const char* scene)
{
    GolBytes record = lvc::HeadBytes(lvc::HeadWithId(id));
    record.Append(MeshRecord(scene));
    level.Object(kSceneryTemplate, record);
}

void Collision(lvc::LvcWriter& level, std::int32_t id, const lvc::CollisionMesh& mesh)
{
    GolBytes record = lvc::HeadBytes(lvc::HeadWithId(id));
    record.Append(lvc::CollisionRecordBytes(mesh));
    level.Object(kCollisionTemplate, record);
}

/// The floor and walls of room `column`, in world space.
lvc::CollisionMesh RoomCollision(int column)
{
    const float x0 = static_cast<float>(column) * kRoomSize;
    lvc::CollisionMesh mesh;
    mesh.Floor(x0, 0.0f, x0 + kRoomSize, kRoomSize, 0.0f, kSurface);
    for (const WallPiece& wall : RoomWalls(column))
        mesh.Wall(wall.x0, wall.y0, wall.x1, wall.y1, wall.z0, wall.z1, kSurface);
    return mesh;
}

void Light(lvc::LvcWriter& level, std::int32_t id, float x, float y, std::uint8_t r, std::uint8_t g,
           std::uint8_t b)
{
    lvc::LightRecord light;
    light.red = r;
    light.green = g;
    light.blue = b;
    light.nearDistance = 200.0f;
    light.farDistance = 900.0f;
    GolBytes record = lvc::HeadBytes(At(id, x, y, kWallHeight - 50.0f));
    record.Append(lvc::LightRecordBytes(light));
    level.Object(kLightTemplate, record);
}

/// A volume trigger standing on the floor at (x, y): `sizeX` × `sizeY` × `height`, run once, or
/// for as long as the level runs when `once` is false.
void Trigger(lvc::LvcWriter& level, std::int32_t id, float x, float y, float sizeX, float sizeY, float height,
             const std::string& script, bool once = true)
{
    lvc::TriggerRecord trigger;
    trigger.objectId = id;
    trigger.position[0] = x;
    trigger.position[1] = y;
    trigger.scale[0] = sizeX;
    trigger.scale[1] = sizeY;
    trigger.scale[2] = height;
    trigger.actionCount = once ? 1 : 0;
    trigger.script = script;
    level.Object(kTriggerTemplate, lvc::TriggerRecordBytes(trigger));
}

lvc::RoomGrid Grid()
{
    lvc::RoomGrid grid;
    grid.columns = 2;
    grid.rows = 1;
    grid.size = kRoomSize;
    grid.height = kWallHeight;
    grid.doorWidth = kDoorwayHigh - kDoorwayLow;
    grid.doorHeight = kDoorwayHeight;
    grid.firstZoneId = kRoomAZone;
    grid.firstPortalId = kDoorPortal;
    return grid;
}

} // namespace

lvc::LvcWriter MissionLevel(const MissionScripts& scripts, const std::string& name, const int fog[3])
{
    static const int kDayFog[3] = {150, 170, 200};
    if (fog == nullptr)
        fog = kDayFog;
    lvc::LvcWriter level;
    lvc::LevelProperties properties;
    properties.name = name;
    for (int i = 0; i < 3; ++i)
        properties.fog[i] = static_cast<std::uint8_t>(fog[i]);
    properties.fogStart = 2000.0f;
    properties.fogEnd = 6000.0f;
    properties.fadeNear = 3000.0f;
    properties.fadeFar = 6000.0f;
    properties.startingWeapons = {kPistolTemplate, kRifleTemplate};
    properties.startingAmmunition = {{kPistolBulletCategory, 36}, {kRifleBulletCategory, 60}};
    level.Properties(properties);
    // The bullets and the effect objects the game takes from pools: without a pool of its
    // template an effect is never shown. The boxes of rounds are what killed soldiers drop.
    level.Pools({lvc::PoolEntry{kBulletTemplate, 16, 32}, lvc::PoolEntry{kMuzzleFlashTemplate, 2, 4},
                 lvc::PoolEntry{kBloodTemplate, 4, 8}, lvc::PoolEntry{kBarrelExplosionTemplate, 1, 1},
                 lvc::PoolEntry{kPistolAmmoTemplate, 2, 2}});
    level.SkyBox(kSkyScene, true, kSkyBoxId);

    // Room A: the start, the ammunition, the barrel and the hint by the door.
    level.Zone(lvc::HeadWithId(kRoomAZone));
    level.NavMesh(navmesh::Grid(10, 10, kRoomSize / 10.0f, 0.0f, 0.0f, 0.0f));
    Scenery(level, kRoomASceneryId, kRoomAScene);
    Collision(level, kRoomACollisionId, RoomCollision(0));
    // Both face the door (+X); the checkpoint stands just short of the hint trigger.
    // The start's script holds the handlers of both.
    level.SpawnPoint(At(kStartSpawnPoint, 250.0f, 500.0f, 0.0f, kFacingEast), true, false, true,
                     scripts.start);
    level.SpawnPoint(At(kCheckpointSpawnPoint, 600.0f, 500.0f, 0.0f, kFacingEast), false);
    Place(level, kPistolAmmoTemplate, At(kPistolAmmoId, 500.0f, 200.0f, 0.0f));
    lvc::CollisionMesh barrelShape;
    barrelShape.Box(lvc::Point{-kBarrelRadius, -kBarrelRadius, 0.0f},
                    lvc::Point{kBarrelRadius, kBarrelRadius, kBarrelHeight}, kSurface);
    GolBytes barrel = lvc::HeadBytes(At(kBarrelId, 700.0f, 800.0f, 0.0f));
    barrel.Append(lvc::CollisionRecordBytes(barrelShape));
    level.Object(kBarrelTemplate, barrel);
    Light(level, kRoomALightId, 500.0f, 500.0f, 255, 240, 210);
    Trigger(level, kHintTriggerId, 800.0f, 500.0f, 200.0f, 400.0f, 200.0f, scripts.hint);

    // Room B, the yard: two soldiers, the second on a patrol loop in the south-east corner (off
    // the way from the door to the exit), a civilian, the rifle and the exit.
    level.Zone(lvc::HeadWithId(kRoomBZone));
    level.NavMesh(navmesh::Grid(10, 10, kRoomSize / 10.0f, 0.0f, kRoomSize, 0.0f));
    Scenery(level, kRoomBSceneryId, kRoomBScene);
    Collision(level, kRoomBCollisionId, RoomCollision(1));
    const float patrol[4][2] = {{1600.0f, 750.0f}, {1900.0f, 750.0f}, {1900.0f, 900.0f}, {1600.0f, 900.0f}};
    for (int i = 0; i < 4; ++i)
        level.WayPoint(kFirstWaypoint + i, true, patrol[i][0], patrol[i][1], 0.0f,
                       kFirstWaypoint + (i + 1) % 4);
    Place(level, kSoldierATemplate, At(kSoldierAId, 1500.0f, 300.0f, 0.0f, kFacingWest));
    Place(level, kSoldierBTemplate, At(kSoldierBId, 1700.0f, 750.0f, 0.0f, kFacingWest));
    Place(level, kCivilianTemplate, At(kCivilianId, 1850.0f, 150.0f, 0.0f, kFacingWest));
    Place(level, kRiflePickupTemplate, At(kRiflePickupId, 1200.0f, 850.0f, 0.0f));
    Place(level, kRifleAmmoTemplate, At(kRifleAmmoId, 1250.0f, 150.0f, 0.0f));
    Light(level, kRoomBLightId, 1500.0f, 500.0f, 255, 220, 180);
    // The objective is attained within its radius, which switches the radar's marker off. The
    // radius lies inside the exit trigger's box, so the marker stays on until the player stands in
    // the exit: a wider one would take the marker away a step short of the exit.
    GolBytes objective = lvc::HeadBytes(At(kObjectiveId, 1850.0f, 500.0f, 0.0f));
    objective.Append(lvc::PlayerObjectiveRecordBytes(false, 0, kObjectiveRadius));
    level.Object(kObjectiveTemplate, objective);
    // The exit asks, each time, whether the yard is cleared: it stays armed until it is.
    Trigger(level, kExitTriggerId, kExitCentreX, 500.0f, kExitSizeX, kExitSizeY, 200.0f, scripts.exit, false);

    // The doorway between the rooms and the door in it (a door belongs to both its zones).
    level.Portal(lvc::EastDoorway(Grid(), 0, 0, kDoorPortal), kRoomAZone, kRoomBZone, kDoorwayHeight,
                 kDoorwayHigh - kDoorwayLow);
    lvc::DoorRecord door;
    door.portalId = kDoorPortal;
    door.openClip = kDoorOpenClip;
    door.closeClip = kDoorCloseClip;
    door.openSound = "sfx_door_open";
    door.closeSound = "sfx_door_close";
    // The panel's collision, in the space of the panel's node at the hinge: it follows the panel,
    // so it shuts the doorway while the door is closed and swings out of the way as it opens. The
    // door's linked collision objects are meant for an open leaf's shape, and the door switches
    // them off while it is closed, so they cannot be what holds a closed door shut.
    lvc::CollisionMesh panel;
    panel.isStatic = false;
    panel.Box(lvc::Point{-5.0f, 0.0f, 0.0f}, lvc::Point{5.0f, kDoorwayHigh - kDoorwayLow, kDoorwayHeight},
              kSurface);
    GolBytes doorRecord = lvc::HeadBytes(At(kDoorId, kRoomSize, 500.0f, 0.0f));
    doorRecord.Append(lvc::CollisionRecordBytes(panel));
    doorRecord.Append(lvc::DoorRecordBytes(door));
    level.Object(kDoorTemplate, doorRecord);
    return level;
}

lvc::LvcWriter MultiplayerLevel()
{
    lvc::LvcWriter level;
    lvc::LevelProperties properties;
    properties.name = "MP_03_pu_mission";
    const std::uint8_t fog[3] = {150, 170, 200};
    for (int i = 0; i < 3; ++i)
        properties.fog[i] = fog[i];
    properties.fogStart = 2000.0f;
    properties.fogEnd = 6000.0f;
    properties.fadeNear = 3000.0f;
    properties.fadeFar = 6000.0f;
    properties.startingWeapons = {kPistolTemplate, kRifleTemplate};
    properties.startingAmmunition = {{kPistolBulletCategory, 36}, {kRifleBulletCategory, 60}};
    level.Properties(properties);
    // The rounds and the flash of every shot come from pools.
    // A dead player's primary weapon is left lying from the pool of its pickups.
    level.Pools({lvc::PoolEntry{kBulletTemplate, 16, 32}, lvc::PoolEntry{kMuzzleFlashTemplate, 2, 4},
                 lvc::PoolEntry{kBloodTemplate, 4, 8}, lvc::PoolEntry{kMatchPrimaryPickupTemplate, 2, 12}});
    level.SkyBox(kSkyScene, true, kSkyBoxId);

    // One team's spawn points down each room, a row 250 from the far wall, all facing the open
    // doorway between the rooms.
    for (int column = 0; column < 2; ++column)
    {
        const std::int32_t zone = column == 0 ? kRoomAZone : kRoomBZone;
        level.Zone(lvc::HeadWithId(zone));
        Scenery(level, column == 0 ? kRoomASceneryId : kRoomBSceneryId,
                column == 0 ? kRoomAScene : kRoomBScene);
        Collision(level, column == 0 ? kRoomACollisionId : kRoomBCollisionId, RoomCollision(column));
        Light(level, column == 0 ? kRoomALightId : kRoomBLightId,
              kRoomSize * (static_cast<float>(column) + 0.5f), 500.0f, 255, 235, 200);
        const bool cops = column == 0;
        const float x = cops ? 250.0f : 2.0f * kRoomSize - 250.0f;
        for (int i = 0; i < kTeamSpawnPoints; ++i)
        {
            const float y = 150.0f + 140.0f * static_cast<float>(i);
            level.SpawnPoint(At((cops ? kFirstCopsSpawnPoint : kFirstGangSpawnPoint) + i, x, y, 0.0f,
                                cops ? kFacingEast : kFacingWest),
                             false, cops);
        }
    }
    level.Portal(lvc::EastDoorway(Grid(), 0, 0, kDoorPortal), kRoomAZone, kRoomBZone, kDoorwayHeight,
                 kDoorwayHigh - kDoorwayLow);
    return level;
}

lvc::LvcWriter MenuLevel()
{
    lvc::LvcWriter level;
    lvc::LevelProperties properties;
    properties.name = "main_menu";
    level.Properties(properties);
    level.SkyBox(kMenuSkyScene, true, kSkyBoxId);
    level.Zone(lvc::HeadWithId(kRoomAZone));
    Scenery(level, kRoomASceneryId, kMenuRoomScene);
    level.SpawnPoint(At(kStartSpawnPoint, 0.0f, 0.0f, 0.0f), true);
    return level;
}

} // namespace demodata
