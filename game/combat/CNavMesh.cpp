/*
 * Loads a triangle mesh from a record and answers point queries on it by scanning its triangles.
 * Create checks counts, sizes and indices while it fills the arrays and sets the counts last, so a
 * failed load ends as an empty mesh. The queries index without bounds tests and depend on those
 * checks. Both GetClosestPointOnMesh overloads go through GetCell, which combines edge-side tests
 * with a projection along the mesh's up vector.
 */
#include "game/combat/CNavMesh.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"

#include <cmath>
#include <cstdint>

using vitrel::core::vector3d;

namespace
{

using Vec = vector3d<float>;

/// The largest float, where the nearest-triangle searches start.
constexpr float kFar = 3.4028235e38f;
/// Bytes of the placement header every placed object record begins with: id, position, rotation,
/// scale and the visible flag.
constexpr int kHeaderBytes = 4 + 9 * 4 + 1;

/// The side plane of the edge from `e` to `f` stands on the edge and runs along `up`; a point is
/// inside the edge when it lies on the same side as the triangle's third vertex `g` (on the plane
/// counts as inside).
bool InsideEdge(const Vec& up, const Vec& e, const Vec& f, const Vec& g, const Vec& p)
{
    // The normal is perpendicular to `up`, so height has no influence. With up (0,0,1), e (0,0,0),
    // f (1,0,0) and g (0,1,0), the normal is (0,1,0): a point at y = 2 is inside at any height,
    // one at y = -1 outside. Comparing with g's side makes the winding irrelevant.
    Vec n = up.crossProduct(f - e);
    n.normalize();
    const float offset = n.dotProduct(e);
    const float sideP = n.dotProduct(p) - offset;
    const float sideG = n.dotProduct(g) - offset;
    return (sideP >= 0.0f && sideG >= 0.0f) || (sideP <= 0.0f && sideG <= 0.0f);
}

/// The point of the segment from `e` to `f` nearest to `p`, measured along the unit direction.
Vec NearestOnSegment(const Vec& e, const Vec& f, const Vec& p)
{
    Vec direction = f - e;
    const float length = direction.getLength();
    direction.normalize();
    // A distance from `e`, since the direction has unit length. For e (0,0,0), f (4,0,0) and p
    // (6,1,0) it is 6, beyond the length 4, so `f` is the answer.
    const float along = direction.dotProduct(p - e);
    if (along < 0.0f)
        return e;
    if (along > length)
        return f;
    return e + direction * along;
}

// The normal's sign follows the winding; GetCell uses it in an absolute value or in a quotient
// where the sign cancels.
Vec PlaneNormal(const Vec& q0, const Vec& q1, const Vec& q2)
{
    Vec n = (q1 - q0).crossProduct(q2 - q0);
    n.normalize();
    return n;
}

} // namespace

CNavMesh::CNavMesh() = default;

CNavMesh::~CNavMesh() = default;

// Leaves the `visible` flag as it is, so a reload keeps the display setting.
void CNavMesh::Clear()
{
    up = Vec();
    triangleCount = 0;
    vertexCount = 0;
    // Swapping with empties frees the storage, which clear() would keep.
    std::vector<Vec>().swap(vertices);
    std::vector<std::uint16_t>().swap(triangleVertices);
    std::vector<std::int16_t>().swap(triangleNeighbours);
    std::vector<std::uint16_t>().swap(vertexTriangleCounts);
    std::vector<std::vector<std::int16_t>>().swap(vertexTriangles);
    nextEdgeRowBytes = 0;
    std::vector<std::uint8_t>().swap(nextEdgeTable);
}

bool CNavMesh::Create(CMemoryStream* stream)
{
    Clear();
    if (stream == nullptr)
        return false;
    const auto fail = [this](const char* why)
    {
        Clear();
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "navigation mesh record: %s; the mesh stays empty", why);
        return false;
    };
    const auto left = [stream]() { return static_cast<std::int64_t>(stream->GetSize()) - stream->GetPos(); };

    if (left() < kHeaderBytes)
        return fail("cut off in its placement header");
    // The placement is skipped, not applied: vertices are used exactly as stored.
    stream->SetPos(stream->GetPos() + kHeaderBytes);
    const std::int32_t triangles = stream->ReadShort();
    const std::int32_t verticesIn = stream->ReadShort();
    Vec upIn, planePoint, third;
    stream->Read(upIn);
    stream->Read(planePoint);
    stream->Read(third);
    if (stream->HasError())
        return fail("cut off before its vertices");
    if (triangles < 0 || triangles > kMaxTriangles || verticesIn < 0 || verticesIn > kMaxVertices)
        return fail("triangle or vertex count out of range");

    // What the arrays need at the least (every per-vertex list empty) must be there before
    // anything is allocated.
    const std::int64_t rowBytes = (triangles + 3) / 4;
    // A row packs four two-bit entries per byte, rounded up: 5 triangles take 2 bytes per row and
    // 10 for the table.
    const std::int64_t tableBytes = rowBytes * triangles;
    const std::int64_t afterLists = 6LL * triangles + 6LL * triangles + tableBytes;
    // Each vertex needs 12 bytes of position and 2 of list count. For 4 vertices and 2 triangles
    // that is 48 + 8 + 26 = 82 bytes.
    if (12LL * verticesIn + 2LL * verticesIn + afterLists > left())
        return fail("body too short for its counts");

    vertices.resize(static_cast<std::size_t>(verticesIn));
    for (Vec& vertex : vertices)
        stream->Read(vertex);

    vertexTriangleCounts.resize(static_cast<std::size_t>(verticesIn));
    vertexTriangles.resize(static_cast<std::size_t>(verticesIn));
    for (std::int32_t v = 0; v < verticesIn; ++v)
    {
        std::uint16_t count = 0;
        // List lengths vary, so each count is checked against what is left before its list is
        // allocated.
        stream->Read(count);
        // The remaining lists need at least their counts, then the fixed arrays follow.
        if (2LL * count + 2LL * (verticesIn - v - 1) + afterLists > left())
            return fail("a vertex's triangle list runs past the body");
        vertexTriangleCounts[v] = count;
        std::vector<std::int16_t>& list = vertexTriangles[v];
        list.resize(count);
        for (std::int16_t& id : list)
        {
            id = stream->ReadShort();
            if (id < 0 || id >= triangles)
                return fail("a vertex lists a triangle outside the mesh");
        }
    }

    triangleVertices.resize(3 * static_cast<std::size_t>(triangles));
    for (std::uint16_t& index : triangleVertices)
    {
        stream->Read(index);
        // Corner relies on this check when it looks up vertices.
        if (index >= verticesIn)
            return fail("a triangle uses a vertex outside the mesh");
    }
    triangleNeighbours.resize(3 * static_cast<std::size_t>(triangles));
    for (std::int16_t& neighbour : triangleNeighbours)
    {
        neighbour = stream->ReadShort();
        // Negative values pass on purpose: they mark border edges.
        if (neighbour >= triangles)
            return fail("a triangle names a neighbour outside the mesh");
    }
    nextEdgeTable.resize(static_cast<std::size_t>(tableBytes));
    // Any bit pattern is a legal entry, so the table needs no check here; GetPathRestrictions
    // stops at unreachable entries, border edges and triangles already crossed.
    if (tableBytes > 0)
        stream->ReadData(nextEdgeTable.data(), static_cast<int>(tableBytes));
    if (stream->HasError())
        return fail("cut off inside its arrays");

    // Set after the last check, because the queries loop over `triangleCount`. The row size is at
    // most 2731 bytes and fits 16 bits.
    up = upIn;
    triangleCount = triangles;
    vertexCount = verticesIn;
    nextEdgeRowBytes = static_cast<std::uint16_t>(rowBytes);
    return true;
}

void CNavMesh::GetVertices(std::vector<Vec>& out) const
{
    out.insert(out.end(), vertices.begin(), vertices.end());
}

void CNavMesh::GetIndices(std::vector<unsigned short>& out) const
{
    // Indices count from this mesh's own first vertex; a caller gathering several meshes in one
    // list has to offset them.
    out.insert(out.end(), triangleVertices.begin(), triangleVertices.end());
}

std::int16_t CNavMesh::GetCell(const Vec& point, Vec& out, bool closest) const
{
    float best = kFar;
    std::int16_t result = -1;
    // Runs from the last triangle down, and the strict comparisons let the higher id win a tie. An
    // empty mesh falls through to -1.
    for (int t = triangleCount - 1; t >= 0; --t)
    {
        const Vec& q0 = Corner(t, 0);
        const Vec& q1 = Corner(t, 1);
        const Vec& q2 = Corner(t, 2);
        if (!closest)
        {
            const Vec n = PlaneNormal(q0, q1, q2);
            const float dist = std::fabs(n.dotProduct(point) - n.dotProduct(q0));
            // The plane distance is tested before the three costlier edge tests. The negated form
            // also rejects NaN.
            if (!(dist < best))
                continue;
            if (!InsideEdge(up, q1, q2, q0, point) || !InsideEdge(up, q2, q0, q1, point) ||
                !InsideEdge(up, q0, q1, q2, point))
                continue;
            result = static_cast<std::int16_t>(t);
            best = dist;
            const float along = n.dotProduct(up);
            // Slides the point along `up` onto the plane: above a level triangle at height 2, a
            // point at height 5 moves by (2 - 5) / 1 = -3.
            if (along != 0.0f)
                out = point + up * ((n.dotProduct(q0) - n.dotProduct(point)) / along);
            continue;
        }

        // Outside an edge the candidate is clamped to that edge's segment; inside all three it is
        // the projection along `up`.
        Vec candidate;
        if (!InsideEdge(up, q1, q2, q0, point))
            candidate = NearestOnSegment(q1, q2, point);
        else if (!InsideEdge(up, q2, q0, q1, point))
            candidate = NearestOnSegment(q2, q0, point);
        else if (!InsideEdge(up, q0, q1, q2, point))
            candidate = NearestOnSegment(q0, q1, point);
        else
        {
            const Vec n = PlaneNormal(q0, q1, q2);
            const float along = n.dotProduct(up);
            // Without a vertical projection (a triangle standing along `up`) the origin stands in.
            if (along != 0.0f)
                candidate = point + up * ((n.dotProduct(q0) - n.dotProduct(point)) / along);
        }
        // Height counts too, so between stacked floors the nearer one wins. Here `best` holds
        // squared distances, in the other mode plain ones; the mode is fixed for a call, so they
        // do not mix.
        const float d = (candidate - point).getLengthSQ();
        if (d < best)
        {
            best = d;
            out = candidate;
            result = static_cast<std::int16_t>(t);
        }
    }
    return result;
}

std::int16_t CNavMesh::GetClosestPointOnMesh(const Vec& point, Vec& out, short /*hint*/) const
{
    return GetCell(point, out, true);
}

Vec CNavMesh::GetClosestPointOnMesh(const Vec& point) const
{
    Vec out;
    GetCell(point, out, true);
    return out;
}

void CNavMesh::SetVisible(bool show)
{
    visible = show;
}
