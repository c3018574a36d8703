#pragma once

// The demo level's shapes, shared by its visible meshes and its collision: the rooms' floors and
// walls, and the boxes of the props. Every wall piece runs clockwise round its room as seen from
// above, so that its facing side (right of its direction) looks into the room.

#include "tools/vdae/GameData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demodata
{

/// A vertical wall from (x0, y0) to (x1, y1) between heights z0 and z1.
struct WallPiece
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float z0 = 0.0f;
    float z1 = 0.0f;
};

/// The walls of the room in grid column `column` (0 room A, 1 room B), with the doorway left open
/// in the wall the two rooms share.
std::vector<WallPiece> RoomWalls(int column);

/// An opaque box mesh over [min, max].
testsupport::ColouredMesh BoxMesh(const std::string& id, const float min[3], const float max[3],
                                  const float colour[4]);

/// The scene files of the location archives: the two rooms, the sky, the door, the barrel and the
/// menu level's room.
std::vector<std::uint8_t> RoomScene(int column);
std::vector<std::uint8_t> SkyScene(const float upper[4], const float lower[4]);
std::vector<std::uint8_t> DoorScene();
std::vector<std::uint8_t> BarrelScene();
std::vector<std::uint8_t> MenuRoomScene();

} // namespace demodata
