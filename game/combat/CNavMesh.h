#pragma once

#include "engine/core/line3d.h"
#include "engine/core/vector3d.h"

#include <cstdint>
#include <vector>

class CMemoryStream;

/// The walkable triangle mesh of a zone: vertices, triangles with their neighbours across each
/// edge, the triangles around each vertex, and the routing table that names, for every pair of
/// triangles, the edge to cross next. Built once from a level record and read-only afterwards.
///
/// Edge k of a triangle is the edge opposite its vertex k (edge 0 joins Q1 and Q2, edge 1 joins Q0
/// and Q2, edge 2 joins Q0 and Q1). Routing entries are two bits: 0, 1 or 2 name the edge to
/// cross, 3 means unreachable. Main thread only.
class CNavMesh
{
public:
    /// The most triangles a record can describe (3T must fit a signed 16-bit count).
    static constexpr int kMaxTriangles = 10922;
    /// The most vertices a record can describe.
    static constexpr int kMaxVertices = 32767;
    /// The routing value of an unreachable target.
    static constexpr int kUnreachable = 3;

    /// An empty mesh: no triangles, no vertices.
    CNavMesh();
    ~CNavMesh();

    CNavMesh(const CNavMesh&) = delete;
    CNavMesh& operator=(const CNavMesh&) = delete;

    // CNavMesh.cpp: the record and the point queries.

    /// Reads a navigation-mesh record from its first field (the placement header) to its routing
    /// table, allocating each array at its exact size. Counts, sizes and indices are checked
    /// against the record before anything is allocated: a record out of bounds or inconsistent
    /// leaves the mesh empty and returns false (logged).
    bool Create(CMemoryStream* stream);
    /// Appends the vertices in order.
    void GetVertices(std::vector<vitrel::core::vector3d<float>>& out) const;
    /// Appends the 3T triangle vertex indices in order.
    void GetIndices(std::vector<unsigned short>& out) const;
    /// The triangle under `point` (`closest` false: the triangle whose vertical prism holds the
    /// point and whose plane is nearest; `out` gets the vertical projection) or holding the mesh
    /// point nearest to it (`closest` true; `out` gets that point). −1, with `out` unchanged, when
    /// there is none.
    std::int16_t GetCell(const vitrel::core::vector3d<float>& point, vitrel::core::vector3d<float>& out,
                         bool closest) const;
    /// `GetCell` in closest mode; the hint is accepted and ignored.
    std::int16_t GetClosestPointOnMesh(const vitrel::core::vector3d<float>& point,
                                       vitrel::core::vector3d<float>& out, short hint) const;
    /// The mesh point nearest to `point`; the zero vector for a mesh without triangles.
    vitrel::core::vector3d<float> GetClosestPointOnMesh(const vitrel::core::vector3d<float>& point) const;
    /// The zone's debug display flag; the mesh draws nothing.
    void SetVisible(bool visible);

    // CNavMesh_Routing.cpp: corridors and paths inside the mesh.

    /// Appends the edges crossed on the routed walk from triangle `from` to triangle `to`, each as
    /// a line between its end vertices. False when the table says unreachable, leads across a
    /// border edge, names a triangle outside the mesh or returns to a triangle already crossed.
    bool GetPathRestrictions(short from, short to, std::vector<vitrel::core::line3d<float>>& lines) const;
    /// Pulls the path from `start` to `end` tight through lines `first` to `last` − 1 and appends
    /// its inner points (neither `start` nor `end`).
    void ConstructPath(const vitrel::core::vector3d<float>& start, const vitrel::core::vector3d<float>& end,
                       const std::vector<vitrel::core::line3d<float>>& lines, unsigned first, unsigned last,
                       std::vector<vitrel::core::vector3d<float>>& out) const;
    /// Plans from `from` to `to` on this mesh and appends the points (start and end placed on the
    /// mesh) to `out`, which is not cleared. `closestEnd` false refuses an end outside every
    /// triangle's prism.
    bool GetMovePath(const vitrel::core::vector3d<float>& from, const vitrel::core::vector3d<float>& to,
                     std::vector<vitrel::core::vector3d<float>>& out, bool closestEnd) const;

    // Read access.

    int GetTriangleCount() const { return triangleCount; }
    int GetVertexCount() const { return vertexCount; }
    const vitrel::core::vector3d<float>& GetUp() const { return up; }
    int GetNextEdgeRowBytes() const { return nextEdgeRowBytes; }
    /// The routing entry for (from, to); both must be triangle ids of the mesh.
    int GetNextEdge(int from, int to) const
    {
        const std::uint8_t cell = nextEdgeTable[static_cast<std::size_t>(from) * nextEdgeRowBytes + to / 4];
        return (cell >> (2 * (to % 4))) & 3;
    }
    /// The triangle beyond edge `edge` of `triangle`; negative at a border edge.
    int GetNeighbour(int triangle, int edge) const { return triangleNeighbours[3 * triangle + edge]; }
    /// The triangles that use vertex `vertex`.
    const std::vector<std::int16_t>& GetVertexTriangles(int vertex) const { return vertexTriangles[vertex]; }
    bool IsVisible() const { return visible; }

private:
    /// Frees every array and leaves the mesh empty.
    void Clear();
    /// Vertex k (0..2) of triangle t.
    const vitrel::core::vector3d<float>& Corner(int t, int k) const
    {
        return vertices[triangleVertices[3 * t + k]];
    }

    vitrel::core::vector3d<float> up;
    std::int32_t triangleCount = 0;
    std::int32_t vertexCount = 0;
    std::vector<vitrel::core::vector3d<float>> vertices;
    std::vector<std::uint16_t> triangleVertices;
    std::vector<std::int16_t> triangleNeighbours;
    std::vector<std::uint16_t> vertexTriangleCounts;
    std::vector<std::vector<std::int16_t>> vertexTriangles;
    std::uint16_t nextEdgeRowBytes = 0;
    std::vector<std::uint8_t> nextEdgeTable;
    bool visible = false;
};
