#pragma once

// Collision records of level objects: the collision component's record followed by its triangles
// (per-instance data of component 14), the actors-collision record (component 16), shape helpers
// that wind every face so that its facing normal (C − A) × (B − A) points out of the solid (up for
// floors), and a generated test town of floors, boxes, ramps and steps.

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lvc
{

/// A point of a collision mesh.
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct CollisionTriangle
{
    Point a;
    Point b;
    Point c;
    /// The surface type byte (0 not set, 1 rock … 19 no material; 255 also means not set).
    std::uint8_t type = 0;
};

struct CollisionLink
{
    std::string name;
    std::int32_t value = 0;
};

/// A collision component's record and triangles, in the owner's local space.
struct CollisionMesh
{
    bool isStatic = true;
    bool enabled = true;
    bool thirdFlag = false;
    std::string name;
    std::vector<CollisionLink> links;
    std::vector<CollisionTriangle> triangles;

    /// Appends one triangle as given.
    CollisionMesh& Triangle(const Point& a, const Point& b, const Point& c, std::uint8_t type);
    /// A flat quad of corners p0..p3 listed counter-clockwise as seen from the side it faces, as
    /// two triangles whose facing normals point to that side.
    CollisionMesh& Quad(const Point& p0, const Point& p1, const Point& p2, const Point& p3,
                        std::uint8_t type);
    /// A horizontal floor over [x0, x1] × [y0, y1] at height z, facing up.
    CollisionMesh& Floor(float x0, float y0, float x1, float y1, float z, std::uint8_t type);
    /// A vertical wall from (x0, y0) to (x1, y1) between heights z0 and z1, facing to the right of
    /// the direction from the first point to the second (seen from above).
    CollisionMesh& Wall(float x0, float y0, float x1, float y1, float z0, float z1, std::uint8_t type);
    /// A closed box with its six faces looking out (twelve triangles).
    CollisionMesh& Box(const Point& min, const Point& max, std::uint8_t type);
    /// A ramp over [x0, x1] × [y0, y1] rising along +X from z0 to z1: the slope, two side faces
    /// and the high end's back face (eight triangles).
    CollisionMesh& Ramp(float x0, float y0, float x1, float y1, float z0, float z1, std::uint8_t type);
    /// `count` steps along +X from (x0, y0) over `width` in Y, each `depth` long and `rise` higher
    /// than the one before; each step is a box standing on z0.
    CollisionMesh& Steps(float x0, float y0, float z0, float width, float depth, float rise, int count,
                         std::uint8_t type);
};

/// The per-instance bytes of component 14: static, enabled and third flag, name, links, the
/// triangle count (plus `countDelta`, to write a wrong count on purpose) and the triangles (nine
/// floats and the type byte each).
GolBytes CollisionRecordBytes(const CollisionMesh& mesh, std::int32_t countDelta = 0);
/// The record of component 16: radius, standing height, crouch height.
GolBytes ActorsCollisionRecordBytes(float radius, float height, float crouchHeight);

/// Template id of the sample library's static collision object (placement and a collision mesh
/// given per instance).
constexpr std::int32_t kCollisionTemplate = 20110;

/// The test town: `cellsPerSide` × `cellsPerSide` cells of 64 units, each with an asphalt floor,
/// a brick building, a concrete ramp and five wooden steps (82 triangles per cell).
CollisionMesh TestTownMesh(int cellsPerSide);
/// The sample level (properties, one zone, the level-start spawn point) with the test town as one
/// static collision object of `kCollisionTemplate` in zone `kSampleZone`.
LvcWriter TestTownLevel(int cellsPerSide);

} // namespace lvc
