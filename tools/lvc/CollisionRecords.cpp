/*
 * Builds triangle meshes from simple shapes, serialises them, and assembles a generated town into
 * a level. The larger shapes are made of smaller ones: Steps calls Box, Box and Ramp call Floor,
 * Wall or Quad, and every face ends up in Triangle, which appends to the mesh's list. Corner order
 * is the shared rule throughout, because it alone decides which way a face looks. TestTownLevel
 * runs the whole path, from shapes through record bytes to a level object.
 */
#include "tools/lvc/CollisionRecords.h"

#include "tools/lvc/SampleLevel.h"

namespace lvc
{

// Keeps the corners in the order given; exchanging b and c would turn the face round.
CollisionMesh& CollisionMesh::Triangle(const Point& a, const Point& b, const Point& c, std::uint8_t type)
{
    triangles.push_back(CollisionTriangle{a, b, c, type});
    return *this;
}

// Splits the quad along the p0–p2 diagonal. For the floor (0,0), (1,0), (1,1), (0,1), the first
// triangle has C − A = (1,0,0) and B − A = (1,1,0), whose cross product (0,0,1) points up.
CollisionMesh& CollisionMesh::Quad(const Point& p0, const Point& p1, const Point& p2, const Point& p3,
                                   std::uint8_t type)
{
    // The facing normal is (C − A) × (B − A): B and C swap places against the counter-clockwise order.
    Triangle(p0, p2, p1, type);
    return Triangle(p0, p3, p2, type);
}

// Expects x0 < x1 and y0 < y1; reversing just one of the ranges makes the floor face down.
CollisionMesh& CollisionMesh::Floor(float x0, float y0, float x1, float y1, float z, std::uint8_t type)
{
    return Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, type);
}

CollisionMesh& CollisionMesh::Wall(float x0, float y0, float x1, float y1, float z0, float z1,
                                   std::uint8_t type)
{
    // Seen from the right-hand side the wall's corners run counter-clockwise in this order.
    return Quad({x0, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y0, z1}, type);
}

// Expects min below max on each axis. The walls go round counter-clockwise seen from above, which
// keeps the outside on the right of each one.
CollisionMesh& CollisionMesh::Box(const Point& min, const Point& max, std::uint8_t type)
{
    Floor(min.x, min.y, max.x, max.y, max.z, type);
    // The bottom looks down: the top's corners in the opposite order.
    Quad({min.x, min.y, min.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z}, {max.x, min.y, min.z}, type);
    Wall(min.x, min.y, max.x, min.y, min.z, max.z, type);        // looks towards −Y
    Wall(max.x, min.y, max.x, max.y, min.z, max.z, type);        // +X
    Wall(max.x, max.y, min.x, max.y, min.z, max.z, type);        // +Y
    return Wall(min.x, max.y, min.x, min.y, min.z, max.z, type); // −X
}

// Expects x0 < x1, y0 < y1 and z0 < z1, since the outward facing of the fixed corner orders
// depends on it.
CollisionMesh& CollisionMesh::Ramp(float x0, float y0, float x1, float y1, float z0, float z1,
                                   std::uint8_t type)
{
    Quad({x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}, type);
    // Side faces: triangles under the slope, looking towards −Y and +Y.
    Triangle({x0, y0, z0}, {x1, y0, z1}, {x1, y0, z0}, type);
    Triangle({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, type);
    Wall(x1, y0, x1, y1, z0, z1, type);
    // The underside, looking down.
    return Quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, type);
}

CollisionMesh& CollisionMesh::Steps(float x0, float y0, float z0, float width, float depth, float rise,
                                    int count, std::uint8_t type)
{
    // With depth 5 and rise 4, the boxes begin at x0, x0 + 5, x0 + 10 and have heights 4, 8, 12. A
    // count of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        Box({x0 + depth * static_cast<float>(i), y0, z0},
            {x0 + depth * static_cast<float>(i + 1), y0 + width, z0 + rise * static_cast<float>(i + 1)},
            type);
    return *this;
}

GolBytes CollisionRecordBytes(const CollisionMesh& mesh, std::int32_t countDelta)
{
    GolBytes bytes;
    bytes.Flag(mesh.isStatic).Flag(mesh.enabled).Flag(mesh.thirdFlag).Str(mesh.name);
    bytes.Count(static_cast<std::int32_t>(mesh.links.size()));
    for (const CollisionLink& link : mesh.links)
        bytes.Str(link.name).Int(link.value);
    // countDelta changes only the stored number: 82 triangles with a delta of 1 announce 83, yet
    // 82 follow.
    bytes.Count(static_cast<std::int32_t>(mesh.triangles.size()) + countDelta);
    for (const CollisionTriangle& t : mesh.triangles)
    {
        // Writing a, b, c in order preserves the winding. Each triangle takes 37 bytes: nine
        // floats and the type.
        for (const Point& p : {t.a, t.b, t.c})
            bytes.Vec3(p.x, p.y, p.z);
        bytes.Byte(t.type);
    }
    return bytes;
}

GolBytes ActorsCollisionRecordBytes(float radius, float height, float crouchHeight)
{
    return GolBytes().Float(radius).Float(height).Float(crouchHeight);
}

CollisionMesh TestTownMesh(int cellsPerSide)
{
    // Surface types: 2 asphalt, 9 brick, 13 indoor concrete, 6 wood.
    constexpr float kCell = 64.0f;
    CollisionMesh town;
    for (int row = 0; row < cellsPerSide; ++row)
        for (int column = 0; column < cellsPerSide; ++column)
        {
            // Offsets within a cell keep the shapes apart: the building ends at x + 28, the ramp
            // and steps start at x + 34, and the ramp ends at y + 20, before the steps at y + 36.
            const float x = kCell * static_cast<float>(column);
            const float y = kCell * static_cast<float>(row);
            town.Floor(x, y, x + kCell, y + kCell, 0.0f, 2);
            town.Box({x + 4.0f, y + 4.0f, 0.0f}, {x + 28.0f, y + 28.0f, 40.0f}, 9);
            town.Ramp(x + 34.0f, y + 4.0f, x + 60.0f, y + 20.0f, 0.0f, 12.0f, 13);
            town.Steps(x + 34.0f, y + 36.0f, 0.0f, 20.0f, 5.0f, 4.0f, 5, 6);
        }
    return town;
}

LvcWriter TestTownLevel(int cellsPerSide)
{
    LvcWriter level;
    LevelProperties properties;
    properties.name = "town";
    level.Properties(properties);
    level.Zone(HeadWithId(kSampleZone), "", "", 0.0f, true);
    // The object's head bytes come first and the collision record is appended directly behind
    // them.
    GolBytes instance = HeadBytes(HeadWithId(kSampleFloor));
    instance.Append(CollisionRecordBytes(TestTownMesh(cellsPerSide)));
    level.Object(kCollisionTemplate, instance);
    Head spawn = HeadWithId(kSampleSpawnPoint);
    // In the first cell this point lies between the building and the steps in x and beyond the
    // steps' end at y = 56, one unit above the floor.
    spawn.position[0] = 32.0f;
    spawn.position[1] = 60.0f;
    spawn.position[2] = 1.0f;
    level.SpawnPoint(spawn, true, false, true, "");
    return level;
}

} // namespace lvc
