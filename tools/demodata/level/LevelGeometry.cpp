#include "tools/demodata/level/LevelGeometry.h"

#include "tools/demodata/level/DemoLevelLayout.h"

namespace demodata
{

namespace
{

using testsupport::ColouredMesh;

/// Appends the quad p0 p1 p2 p3 (x, y, z each) to `mesh` as two triangles.
void AddQuad(ColouredMesh& mesh, const float p0[3], const float p1[3], const float p2[3], const float p3[3])
{
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size() / 3);
    for (const float* p : {p0, p1, p2, p3})
        mesh.positions.insert(mesh.positions.end(), {p[0], p[1], p[2]});
    mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

ColouredMesh Coloured(const std::string& id, const float colour[4])
{
    ColouredMesh mesh;
    mesh.id = id;
    for (int i = 0; i < 4; ++i)
        mesh.colour[i] = colour[i];
    return mesh;
}

/// A horizontal rectangle [x0, x1] × [y0, y1] at height z, drawn in the walls' colour.
struct FlatPiece
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float z = 0.0f;
};

/// The room scene of a rectangle [x0, x1] × [y0, y1]: the floor, the given walls and the given
/// flat pieces of wall (a lintel's underside).
std::vector<std::uint8_t> RoomOf(const std::string& id, float x0, float y0, float x1, float y1,
                                 const std::vector<WallPiece>& walls, const std::vector<FlatPiece>& flats,
                                 const float floorColour[4], const float wallColour[4],
                                 std::vector<ColouredMesh> extra = {})
{
    ColouredMesh floor = Coloured(id + "_floor", floorColour);
    const float a[3] = {x0, y0, 0.0f};
    const float b[3] = {x1, y0, 0.0f};
    const float c[3] = {x1, y1, 0.0f};
    const float d[3] = {x0, y1, 0.0f};
    AddQuad(floor, a, b, c, d);
    ColouredMesh wallMesh = Coloured(id + "_walls", wallColour);
    for (const WallPiece& wall : walls)
    {
        const float p0[3] = {wall.x0, wall.y0, wall.z0};
        const float p1[3] = {wall.x1, wall.y1, wall.z0};
        const float p2[3] = {wall.x1, wall.y1, wall.z1};
        const float p3[3] = {wall.x0, wall.y0, wall.z1};
        AddQuad(wallMesh, p0, p1, p2, p3);
    }
    for (const FlatPiece& flat : flats)
    {
        const float p0[3] = {flat.x0, flat.y0, flat.z};
        const float p1[3] = {flat.x0, flat.y1, flat.z};
        const float p2[3] = {flat.x1, flat.y1, flat.z};
        const float p3[3] = {flat.x1, flat.y0, flat.z};
        AddQuad(wallMesh, p0, p1, p2, p3);
    }
    std::vector<ColouredMesh> meshes = {floor, wallMesh};
    for (ColouredMesh& mesh : extra)
        meshes.push_back(std::move(mesh));
    return testsupport::buildColouredScene(meshes);
}

/// The way out at the yard's far end: a dark gate in the east wall behind the exit, standing a
/// little in front of the wall's face so that the two never share a plane.
ColouredMesh ExitGate()
{
    const float dark[4] = {0.08f, 0.07f, 0.06f, 1.0f};
    ColouredMesh gate = Coloured("room_b_gate", dark);
    const float x = 2.0f * kRoomSize - 1.0f;
    const float p0[3] = {x, kGateHigh, 0.0f};
    const float p1[3] = {x, kGateLow, 0.0f};
    const float p2[3] = {x, kGateLow, kGateHeight};
    const float p3[3] = {x, kGateHigh, kGateHeight};
    AddQuad(gate, p0, p1, p2, p3);
    return gate;
}

} // namespace

std::vector<WallPiece> RoomWalls(int column)
{
    const float x0 = static_cast<float>(column) * kRoomSize;
    const float x1 = x0 + kRoomSize;
    const float top = kWallHeight;
    std::vector<WallPiece> walls;
    // West wall, running north; room B's holds the doorway.
    if (column == 1)
    {
        walls.push_back({x0, 0.0f, x0, kDoorwayLow, 0.0f, top});
        walls.push_back({x0, kDoorwayLow, x0, kDoorwayHigh, kDoorwayHeight, top});
        walls.push_back({x0, kDoorwayHigh, x0, kRoomSize, 0.0f, top});
    }
    else
    {
        walls.push_back({x0, 0.0f, x0, kRoomSize, 0.0f, top});
    }
    // North wall, running east.
    walls.push_back({x0, kRoomSize, x1, kRoomSize, 0.0f, top});
    // East wall, running south; room A's holds the doorway.
    if (column == 0)
    {
        walls.push_back({x1, kRoomSize, x1, kDoorwayHigh, 0.0f, top});
        walls.push_back({x1, kDoorwayHigh, x1, kDoorwayLow, kDoorwayHeight, top});
        walls.push_back({x1, kDoorwayLow, x1, 0.0f, 0.0f, top});
    }
    else
    {
        walls.push_back({x1, kRoomSize, x1, 0.0f, 0.0f, top});
    }
    // South wall, running west.
    walls.push_back({x1, 0.0f, x0, 0.0f, 0.0f, top});
    return walls;
}

ColouredMesh BoxMesh(const std::string& id, const float min[3], const float max[3], const float colour[4])
{
    ColouredMesh mesh = Coloured(id, colour);
    for (int corner = 0; corner < 8; ++corner)
    {
        mesh.positions.push_back((corner & 1) ? max[0] : min[0]);
        mesh.positions.push_back((corner & 2) ? max[1] : min[1]);
        mesh.positions.push_back((corner & 4) ? max[2] : min[2]);
    }
    // Corner i has x from bit 0, y from bit 1, z from bit 2; each face is two triangles.
    const std::uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces)
        mesh.indices.insert(mesh.indices.end(), {face[0], face[1], face[2], face[0], face[2], face[3]});
    return mesh;
}

std::vector<std::uint8_t> RoomScene(int column)
{
    // Room A: a grey concrete hall with sand walls; room B: a green yard with brick walls.
    static const float kFloors[2][4] = {{0.45f, 0.45f, 0.48f, 1.0f}, {0.30f, 0.50f, 0.28f, 1.0f}};
    static const float kWalls[2][4] = {{0.76f, 0.70f, 0.58f, 1.0f}, {0.60f, 0.30f, 0.25f, 1.0f}};
    const float x0 = static_cast<float>(column) * kRoomSize;
    // The two rooms share the wall at x = kRoomSize, each drawing its own face of it. Drawn in one
    // plane the two faces fight for depth (stripes of both colours), so each face stands half a
    // wall's thickness into its own room, and the yard closes the doorway's sides and lintel across
    // the thickness.
    std::vector<WallPiece> walls = RoomWalls(column);
    const float shift = column == 0 ? -kSharedWallHalfThickness : kSharedWallHalfThickness;
    for (WallPiece& wall : walls)
    {
        if (wall.x0 == kRoomSize && wall.x1 == kRoomSize)
        {
            wall.x0 += shift;
            wall.x1 += shift;
        }
    }
    std::vector<FlatPiece> flats;
    if (column == 1)
    {
        const float west = kRoomSize - kSharedWallHalfThickness;
        const float east = kRoomSize + kSharedWallHalfThickness;
        walls.push_back({west, kDoorwayLow, east, kDoorwayLow, 0.0f, kDoorwayHeight});
        walls.push_back({east, kDoorwayHigh, west, kDoorwayHigh, 0.0f, kDoorwayHeight});
        flats.push_back({west, kDoorwayLow, east, kDoorwayHigh, kDoorwayHeight});
    }
    std::vector<ColouredMesh> extra;
    if (column == 1)
        extra.push_back(ExitGate());
    return RoomOf(column == 0 ? "room_a" : "room_b", x0, 0.0f, x0 + kRoomSize, kRoomSize, walls, flats,
                  kFloors[column], kWalls[column], std::move(extra));
}

std::vector<std::uint8_t> SkyScene(const float upper[4], const float lower[4])
{
    // A cube round the eye: the sides and the top in the sky's colour, the bottom in the ground's.
    // The sky is drawn first without the depth test, so its size only has to lie inside the far
    // plane.
    const float h = 300.0f;
    ColouredMesh sky = Coloured("sky", upper);
    const float c[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                           {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    AddQuad(sky, c[0], c[1], c[5], c[4]);
    AddQuad(sky, c[1], c[2], c[6], c[5]);
    AddQuad(sky, c[2], c[3], c[7], c[6]);
    AddQuad(sky, c[3], c[0], c[4], c[7]);
    AddQuad(sky, c[4], c[5], c[6], c[7]);
    ColouredMesh ground = Coloured("ground", lower);
    AddQuad(ground, c[0], c[3], c[2], c[1]);
    return testsupport::buildColouredScene({sky, ground});
}

std::vector<std::uint8_t> DoorScene()
{
    // The door's origin is the middle of its bottom edge, in the doorway's plane. Its panel hangs
    // on a node at the hinge (the −Y edge), which the clips turn by a quarter about Z: "open"
    // swings it into the yard (+X), "close" brings it back. The node is the "collision-node" that
    // the door object's collision follows, so the panel blocks the doorway only while it is shut.
    const float width = kDoorwayHigh - kDoorwayLow;
    const float min[3] = {-5.0f, 0.0f, 0.0f};
    const float max[3] = {5.0f, width, kDoorwayHeight};
    const float brown[4] = {0.45f, 0.28f, 0.12f, 1.0f};
    ColouredMesh panel = BoxMesh(kDoorPanel, min, max, brown);
    panel.nodePosition[1] = -width * 0.5f;

    const float half = 0.70710678f; // sin and cos of 45 degrees
    testsupport::VdaeAnimation swing;
    swing.id = std::string(kDoorPanel) + "-node-rotation";
    swing.target = std::string(kDoorPanel) + "-node";
    swing.type = 5;
    swing.components = 4;
    swing.msKeys({0, kDoorClipMs, kDoorClipMs + 1, 2 * kDoorClipMs + 1});
    swing.values(std::vector<float>{0, 0, 0, 1, 0, 0, -half, half, 0, 0, -half, half, 0, 0, 0, 1});
    testsupport::VdaeAnimationLibrary animations;
    animations.animations.push_back(swing);
    animations.defaultClip = {"", 0, 2 * kDoorClipMs + 1};
    animations.clips = {{kDoorOpenClip, 0, kDoorClipMs},
                        {kDoorCloseClip, kDoorClipMs + 1, 2 * kDoorClipMs + 1}};
    return testsupport::buildColouredScene({panel}, animations);
}

std::vector<std::uint8_t> BarrelScene()
{
    // The barrel stands still in "idle"; "destroy" tips it over its +X foot edge onto its side.
    const float min[3] = {-kBarrelRadius, -kBarrelRadius, 0.0f};
    const float max[3] = {kBarrelRadius, kBarrelRadius, kBarrelHeight};
    const float red[4] = {0.75f, 0.12f, 0.08f, 1.0f};
    ColouredMesh body = BoxMesh("barrel", min, max, red);
    // The node sits on the foot edge the barrel falls over; the body hangs back from it.
    body.nodePosition[0] = kBarrelRadius;
    for (std::size_t i = 0; i < body.positions.size(); i += 3)
        body.positions[i] -= kBarrelRadius;

    const float half = 0.70710678f; // sin and cos of 45 degrees
    testsupport::VdaeAnimation fall;
    fall.id = "barrel-node-rotation";
    fall.target = "barrel-node";
    fall.type = 5;
    fall.components = 4;
    // A quarter turn about +Y takes +Z to +X.
    fall.msKeys({0, kBarrelIdleMs, kBarrelIdleMs + 1, kBarrelIdleMs + 1 + kBarrelFallMs});
    fall.values(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, half, 0, half});
    testsupport::VdaeAnimationLibrary animations;
    animations.animations.push_back(fall);
    animations.defaultClip = {"", 0, kBarrelIdleMs + 1 + kBarrelFallMs};
    animations.clips = {{kBarrelIdleClip, 0, kBarrelIdleMs},
                        {kBarrelDestroyClip, kBarrelIdleMs + 1, kBarrelIdleMs + 1 + kBarrelFallMs}};
    return testsupport::buildColouredScene({body}, animations);
}

std::vector<std::uint8_t> MenuRoomScene()
{
    // The backdrop behind the main menu: a dim floor and walls round the origin.
    const float floorColour[4] = {0.18f, 0.18f, 0.20f, 1.0f};
    const float wallColour[4] = {0.30f, 0.26f, 0.22f, 1.0f};
    const float s = 500.0f;
    const std::vector<WallPiece> walls = {
        {-s, -s, -s, s, 0.0f, kWallHeight},
        {-s, s, s, s, 0.0f, kWallHeight},
        {s, s, s, -s, 0.0f, kWallHeight},
        {s, -s, -s, -s, 0.0f, kWallHeight},
    };
    return RoomOf("menu_room", -s, -s, s, s, walls, {}, floorColour, wallColour);
}

} // namespace demodata
