#pragma once

// Writes navigation-mesh records (level record types 1001 and 13579) from plain triangles: the
// neighbour across each edge, the triangles around each vertex and the routing table are derived
// here. Options damage a record on purpose for the loader's tests.

#include "tools/gol/GolWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace navmesh
{

using testsupport::GolBytes;

struct Vec
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/// A mesh as its maker sees it. Edge k of a triangle is the edge opposite its vertex k.
struct Mesh
{
    Vec up{0.0f, 0.0f, 1.0f};
    /// Written, never read by the game.
    Vec planePoint;
    Vec third;
    std::vector<Vec> vertices;
    std::vector<std::array<std::uint16_t, 3>> triangles;
};

/// What a record holds besides the vertices and triangles.
struct Derived
{
    /// 3T entries: the triangle beyond edge k of t at 3t + k, −1 at a border edge.
    std::vector<std::int16_t> neighbours;
    /// For each vertex, the triangles that use it, in ascending order.
    std::vector<std::vector<std::int16_t>> vertexTriangles;
    /// (T + 3) / 4 bytes per row.
    int rowBytes = 0;
    /// T rows: two bits per target, the lowest bits of a byte for the lowest target of its four.
    std::vector<std::uint8_t> table;
};

/// Two triangles that share an edge (by vertex indices) are neighbours across it. The routing
/// entry for (from, to) is the first edge (in edge order) of from that starts a shortest route
/// over neighbours, found by breadth-first search from every target; 3 when to cannot be reached.
/// With `routing` false every entry is 3 (cheap for very large meshes).
Derived Derive(const Mesh& mesh, bool routing = true);
/// The two-bit entry of `derived`'s table for (from, to).
int RouteEntry(const Derived& derived, int from, int to);
void SetRouteEntry(Derived& derived, int from, int to, int value);

/// Ways to damage a record.
struct Options
{
    /// Replace the counts written in the record (the arrays are written as they are).
    bool overrideTriangleCount = false;
    std::int16_t triangleCount = 0;
    bool overrideVertexCount = false;
    std::int16_t vertexCount = 0;
    /// Bytes cut from the end of the body.
    std::size_t truncateBy = 0;
    /// Compute no routing (every entry 3).
    bool routing = true;
    /// Changes made to the derived data before writing (hand-made tables, broken indices).
    struct Patch
    {
        enum Kind
        {
            VertexIndex,     // entry `index` of the 3T triangle vertex indices
            Neighbour,       // entry `index` of the 3T neighbours
            VertexTriangle,  // entry `entry` of vertex `index`'s triangle list
            VertexListCount, // the count written before vertex `index`'s list (entries unchanged)
            Route,           // routing entry (index = from, entry = to)
        } kind = VertexIndex;
        int index = 0;
        int entry = 0;
        int value = 0;
    };
    std::vector<Patch> patches;
};

/// The record body: the placement header (id 0, zero position and rotation, unit scale,
/// visible), the counts, up, plane point and third vector, the vertices, the per-vertex lists, the
/// triangle vertex indices, the neighbours and the routing table.
GolBytes RecordBody(const Mesh& mesh, const Options& options = Options());

/// A flat grid of `columns` × `rows` square cells of `cell` units at height `z`, the corner at
/// (x0, y0). Vertex (i, j) is i + j × (columns + 1); cell (i, j) makes triangles 2c and 2c + 1
/// (c = i + j × columns) with vertices (a, b, d) and (b, e, d), where a = (i, j), b = (i + 1, j),
/// d = (i, j + 1), e = (i + 1, j + 1).
Mesh Grid(int columns, int rows, float cell, float z = 0.0f, float x0 = 0.0f, float y0 = 0.0f);
/// Appends `other` to `mesh` (vertices renumbered; no edge is shared between the two).
void Append(Mesh& mesh, const Mesh& other);

} // namespace navmesh
