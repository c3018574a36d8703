#pragma once

// Writes levels of rooms on a grid: every room a zone whose extent a marker object gives (a node of
// the unit box scaled to the room), every pair of neighbouring rooms joined by a doorway portal in
// the middle of their common wall. Z is up; room (column c, row r) spans
// [c·size, (c+1)·size] × [r·size, (r+1)·size] × [0, height].

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <vector>

namespace lvc
{

/// The marker template of the room library; its scene file is `kRoomMarkerScene`.
constexpr std::int32_t kRoomMarkerTemplate = 20200;
constexpr const char* kRoomMarkerScene = "room_marker.box";

struct RoomGrid
{
    int columns = 2;
    int rows = 1;
    float size = 1000.0f;
    float height = 400.0f;
    float doorWidth = 200.0f;
    float doorHeight = 300.0f;
    /// Zone ids start here (room c + r·columns gets first + c + r·columns).
    std::int32_t firstZoneId = 1;
    /// Portal ids start here, in the order the portals are written.
    std::int32_t firstPortalId = 1000;
    /// Object ids of the markers start here.
    std::int32_t firstMarkerId = 5000;
};

/// The door template (placement and a door record naming `doorPortal`).
constexpr std::int32_t kRoomDoorTemplate = 20001;

/// The object library ("gol.bin") holding the room marker and a door in portal `doorPortal`.
std::vector<std::uint8_t> RoomLibrary(std::int32_t doorPortal = 1000);
/// The head of a marker object that spans the room (unit box scaled by half the room's extent).
Head RoomMarker(const RoomGrid& grid, int column, int row, std::int32_t id);
/// The head of the doorway portal between (column, row) and the room east of it (+x).
Head EastDoorway(const RoomGrid& grid, int column, int row, std::int32_t id);
/// The head of the doorway portal between (column, row) and the room north of it (+y).
Head NorthDoorway(const RoomGrid& grid, int column, int row, std::int32_t id);
std::int32_t RoomZoneId(const RoomGrid& grid, int column, int row);
/// The level: every room's zone followed by its marker, then the portals: for each room in zone
/// order, its east doorway, then its north doorway (where those neighbours exist).
LvcWriter RoomLevel(const RoomGrid& grid);

} // namespace lvc
