/*
 * Generates a grid of box-shaped rooms as a level, along with the object library its markers refer
 * to. RoomLevel makes two passes, first zones with their markers, then portals, and takes ids and
 * placements from the small helpers, which depend only on the grid and the room's indices. Library
 * and level meet through the template constants and the door's portal id, so the portal passed to
 * RoomLibrary has to be one that the level writes.
 */
#include "tools/lvc/RoomLevel.h"

namespace lvc
{

using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

std::vector<std::uint8_t> RoomLibrary(std::int32_t doorPortal)
{
    GolComponent placement;
    placement.type = 0;
    // The placement is the one component here not marked fixed, and the marker objects in
    // RoomLevel supply exactly such head bytes as their instance data.
    placement.fixed = false;
    placement.record = HeadBytes(Head());
    GolComponent mesh;
    mesh.type = 1;
    mesh.fixed = true;
    // Scene file, five material flags, no batch entries.
    mesh.record =
        GolBytes().Str(kRoomMarkerScene).Flag(false).Flag(false).Flag(false).Flag(false).Flag(false).Str("");
    GolComponent door;
    door.type = 43;
    door.fixed = true;
    // Portal, four animation names, opened, locked, enabled, closes by itself, two sounds, two
    // linked collision objects.
    door.record = GolBytes().Int(doorPortal).Str("open").Str("close").Str("").Str("");
    door.record.Flag(false).Flag(false).Flag(true).Flag(false).Str("").Str("").Int(-1).Int(-1);
    GolLibraryWriter library;
    library.Add(GolTemplate{kRoomMarkerTemplate, "room_marker", {}, {placement, mesh}});
    library.Add(GolTemplate{kRoomDoorTemplate, "door", {}, {placement, door}});
    return library.Write();
}

std::int32_t RoomZoneId(const RoomGrid& grid, int column, int row)
{
    // Row by row: with three columns and first id 1, room (2, 1) gets 1 + 2 + 3 = 6. The column is
    // not checked; column 3 of row 0 would give 4, the id of room (0, 1), so callers test for a
    // neighbour first.
    return grid.firstZoneId + column + row * grid.columns;
}

Head RoomMarker(const RoomGrid& grid, int column, int row, std::int32_t id)
{
    Head head = HeadWithId(id);
    // With the default sizes room (1, 0) is centred on (1500, 500, 200) and scaled by (500, 500,
    // 200), which spans x from 1000 to 2000 and z from 0 to 400.
    head.position[0] = (static_cast<float>(column) + 0.5f) * grid.size;
    head.position[1] = (static_cast<float>(row) + 0.5f) * grid.size;
    head.position[2] = grid.height * 0.5f;
    head.scale[0] = grid.size * 0.5f;
    head.scale[1] = grid.size * 0.5f;
    head.scale[2] = grid.height * 0.5f;
    return head;
}

Head EastDoorway(const RoomGrid& grid, int column, int row, std::int32_t id)
{
    // Turned 90 degrees about Y: the rectangle's width runs along -Z and its height along +Y, its
    // normal along -X.
    Head head = HeadWithId(id);
    // The shared wall lies on the room's far x side. Half the door height as z puts the lower edge
    // on the floor: for room (0, 0) the centre is (1000, 500, 150).
    head.position[0] = static_cast<float>(column + 1) * grid.size;
    head.position[1] = (static_cast<float>(row) + 0.5f) * grid.size;
    head.position[2] = grid.doorHeight * 0.5f;
    head.rotation[1] = 90.0f;
    return head;
}

Head NorthDoorway(const RoomGrid& grid, int column, int row, std::int32_t id)
{
    // Turned 90 degrees about X: the rectangle's width runs along +X and its height along +Z.
    Head head = HeadWithId(id);
    head.position[0] = (static_cast<float>(column) + 0.5f) * grid.size;
    // Here the shared wall is the far y side, and the door is centred along x instead.
    head.position[1] = static_cast<float>(row + 1) * grid.size;
    head.position[2] = grid.doorHeight * 0.5f;
    head.rotation[0] = 90.0f;
    return head;
}

LvcWriter RoomLevel(const RoomGrid& grid)
{
    LvcWriter level;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
        {
            level.Zone(HeadWithId(RoomZoneId(grid, column, row)));
            // Same offset as the zone id, so with the defaults room (1, 0) has zone 2 and marker
            // 5001.
            const std::int32_t marker = grid.firstMarkerId + column + row * grid.columns;
            level.Object(kRoomMarkerTemplate, HeadBytes(RoomMarker(grid, column, row, marker)));
        }
    // Advances only when a portal is written, so ids have no gaps. A 2 × 2 grid gives room (0, 0)
    // 1000 east and 1001 north, room (1, 0) 1002 north and room (0, 1) 1003 east.
    std::int32_t portal = grid.firstPortalId;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
        {
            const std::int32_t zone = RoomZoneId(grid, column, row);
            // Height is passed as the width and width as the height because the turned rectangle's
            // width runs vertically; the default door is thus 300 by 200 here. The north doorway
            // keeps the plain order.
            if (column + 1 < grid.columns)
                level.Portal(EastDoorway(grid, column, row, portal++), zone,
                             RoomZoneId(grid, column + 1, row), grid.doorHeight, grid.doorWidth);
            if (row + 1 < grid.rows)
                level.Portal(NorthDoorway(grid, column, row, portal++), zone,
                             RoomZoneId(grid, column, row + 1), grid.doorWidth, grid.doorHeight);
        }
    return level;
}

} // namespace lvc
