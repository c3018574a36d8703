/*
 * Turns plain triangles into the bytes of a navigation-mesh record. Derive works from shared
 * vertex indices alone, so two vertices at the same position but with different indices join
 * nothing. RecordBody calls it, applies the patches to the derived copies, writes the parts in a
 * fixed order and cuts the tail last. Grid and Append make meshes to pass in. Triangle ids are
 * stored as signed 16-bit numbers, with −1 kept for "no neighbour".
 */
#include "tools/navmesh/NavMeshWriter.h"

#include <algorithm>
#include <map>
#include <utility>

namespace navmesh
{

namespace
{

/// The two vertices of edge k: the ones other than vertex k.
std::pair<std::uint16_t, std::uint16_t> EdgeKey(const std::array<std::uint16_t, 3>& triangle, int k)
{
    // For k = 1 these are vertices 2 and 0. The smaller index goes first in the key, because two
    // triangles on one edge may name its ends in opposite order and must still find the same map
    // entry.
    const std::uint16_t a = triangle[(k + 1) % 3];
    const std::uint16_t b = triangle[(k + 2) % 3];
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

} // namespace

// Works in three passes: edges to neighbours, vertices to triangle lists, then one breadth-first
// search per target over those neighbours. The last pass needs the first one complete.
Derived Derive(const Mesh& mesh, bool routing)
{
    const int t = static_cast<int>(mesh.triangles.size());
    Derived derived;
    derived.neighbours.assign(static_cast<std::size_t>(3 * t), -1);
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::vector<int>> edges;
    // Triangles are entered in ascending order, so each edge's list ascends too.
    for (int i = 0; i < t; ++i)
        for (int k = 0; k < 3; ++k)
            edges[EdgeKey(mesh.triangles[i], k)].push_back(i);
    for (int i = 0; i < t; ++i)
        for (int k = 0; k < 3; ++k)
            for (int other : edges[EdgeKey(mesh.triangles[i], k)])
                if (other != i)
                {
                    // The lowest other id wins when more than two triangles share the edge; a
                    // border edge finds no other triangle and keeps its −1.
                    derived.neighbours[3 * i + k] = static_cast<std::int16_t>(other);
                    break;
                }

    derived.vertexTriangles.resize(mesh.vertices.size());
    for (int i = 0; i < t; ++i)
        for (std::uint16_t v : mesh.triangles[i])
        {
            // An index beyond the vertices is left out of the lists, so a mesh with broken indices
            // still gets through; RecordBody writes the index itself unchanged.
            if (v >= derived.vertexTriangles.size())
                continue;
            std::vector<std::int16_t>& list = derived.vertexTriangles[v];
            // A triangle that names the same vertex twice is listed once.
            if (std::find(list.begin(), list.end(), i) == list.end())
                list.push_back(static_cast<std::int16_t>(i));
        }

    // Four two-bit entries share a byte, rounded up: 5 triangles need (5 + 3) / 4 = 2 bytes per
    // row.
    derived.rowBytes = (t + 3) / 4;
    // 0xFF is four entries of 3, so without routing the table is already finished, and the spare
    // entries at the end of a row stay 3.
    derived.table.assign(static_cast<std::size_t>(derived.rowBytes) * t, 0xFF);
    if (!routing)
        return derived;
    std::vector<int> distance(static_cast<std::size_t>(t));
    std::vector<int> queue(static_cast<std::size_t>(t));
    for (int to = 0; to < t; ++to)
    {
        // −1 marks a triangle the search has not reached. It also keeps a triangle from being
        // queued twice, which is why T queue slots are enough.
        std::fill(distance.begin(), distance.end(), -1);
        distance[to] = 0;
        int head = 0;
        int tail = 0;
        queue[tail++] = to;
        // The search runs outwards from the target, so one pass gives the distance to `to` for
        // every triangle reached and fills one column of the table.
        while (head < tail)
        {
            const int at = queue[head++];
            for (int k = 0; k < 3; ++k)
            {
                const int next = derived.neighbours[3 * at + k];
                if (next >= 0 && distance[next] < 0)
                {
                    distance[next] = distance[at] + 1;
                    queue[tail++] = next;
                }
            }
        }
        for (int from = 0; from < t; ++from)
        {
            // Edges are numbered 0 to 2, which leaves 3 free for "unreachable". The entry for from
            // = to is 0, the same as edge 0, so it has to be told apart by comparing the two ids.
            int value = 3;
            if (from == to)
                value = 0;
            else if (distance[from] > 0)
                for (int k = 0; k < 3; ++k)
                {
                    const int next = derived.neighbours[3 * from + k];
                    // A neighbour one step nearer lies on a shortest route; stopping at the first
                    // keeps the lowest such edge.
                    if (next >= 0 && distance[next] == distance[from] - 1)
                    {
                        value = k;
                        break;
                    }
                }
            SetRouteEntry(derived, from, to, value);
        }
    }
    return derived;
}

int RouteEntry(const Derived& derived, int from, int to)
{
    // For to = 6 this reads byte 1 of the row and shifts by 4, since 6 / 4 = 1 and 2 × (6 % 4) =
    // 4.
    const std::uint8_t cell = derived.table[static_cast<std::size_t>(from) * derived.rowBytes + to / 4];
    return (cell >> (2 * (to % 4))) & 3;
}

void SetRouteEntry(Derived& derived, int from, int to, int value)
{
    std::uint8_t& cell = derived.table[static_cast<std::size_t>(from) * derived.rowBytes + to / 4];
    const int shift = 2 * (to % 4);
    // Clears the two bits before setting them, leaving the other three targets alone: value 1 for
    // to = 6 turns 0xFF into 0xDF. Higher bits of the value are dropped.
    cell = static_cast<std::uint8_t>((cell & ~(3 << shift)) | ((value & 3) << shift));
}

GolBytes RecordBody(const Mesh& mesh, const Options& options)
{
    // Derived before the patches, so a patched vertex index changes just the written index;
    // neighbours, lists and routes still describe the intact mesh.
    Derived derived = Derive(mesh, options.routing);
    std::vector<std::uint16_t> indices;
    for (const auto& triangle : mesh.triangles)
        indices.insert(indices.end(), triangle.begin(), triangle.end());
    // Kept apart from the lists so that a patch can make a written count disagree with its
    // entries.
    std::vector<int> listCounts;
    for (const auto& list : derived.vertexTriangles)
        listCounts.push_back(static_cast<int>(list.size()));
    // Patches run in order, so a later one wins on the same entry. The at() calls throw
    // std::out_of_range for a position that does not exist.
    for (const Options::Patch& patch : options.patches)
    {
        switch (patch.kind)
        {
        case Options::Patch::VertexIndex:
            indices.at(patch.index) = static_cast<std::uint16_t>(patch.value);
            break;
        case Options::Patch::Neighbour:
            derived.neighbours.at(patch.index) = static_cast<std::int16_t>(patch.value);
            break;
        case Options::Patch::VertexTriangle:
            derived.vertexTriangles.at(patch.index).at(patch.entry) = static_cast<std::int16_t>(patch.value);
            break;
        case Options::Patch::VertexListCount:
            listCounts.at(patch.index) = patch.value;
            break;
        case Options::Patch::Route:
            SetRouteEntry(derived, patch.index, patch.entry, patch.value);
            break;
        }
    }

    GolBytes body;
    body.Int(0).Vec3(0.0f, 0.0f, 0.0f).Vec3(0.0f, 0.0f, 0.0f).Vec3(1.0f, 1.0f, 1.0f).Flag(true);
    body.Short(options.overrideTriangleCount ? options.triangleCount
                                             : static_cast<std::int16_t>(mesh.triangles.size()));
    body.Short(options.overrideVertexCount ? options.vertexCount
                                           : static_cast<std::int16_t>(mesh.vertices.size()));
    body.Vec3(mesh.up.x, mesh.up.y, mesh.up.z);
    body.Vec3(mesh.planePoint.x, mesh.planePoint.y, mesh.planePoint.z);
    body.Vec3(mesh.third.x, mesh.third.y, mesh.third.z);
    for (const Vec& v : mesh.vertices)
        body.Vec3(v.x, v.y, v.z);
    for (std::size_t v = 0; v < derived.vertexTriangles.size(); ++v)
    {
        body.Short(static_cast<std::int16_t>(listCounts[v]));
        for (std::int16_t id : derived.vertexTriangles[v])
            body.Short(id);
    }
    for (std::uint16_t index : indices)
        body.Short(static_cast<std::int16_t>(index));
    for (std::int16_t neighbour : derived.neighbours)
        body.Short(neighbour);
    for (std::uint8_t cell : derived.table)
        body.Byte(cell);
    if (options.truncateBy == 0)
        return body;
    const std::vector<std::uint8_t>& data = body.Data();
    GolBytes cut;
    // Cutting as much as the body holds, or more, gives an empty body; the unsigned subtraction
    // would otherwise wrap.
    const std::size_t keep = options.truncateBy < data.size() ? data.size() - options.truncateBy : 0;
    for (std::size_t i = 0; i < keep; ++i)
        cut.Byte(data[i]);
    return cut;
}

Mesh Grid(int columns, int rows, float cell, float z, float x0, float y0)
{
    Mesh mesh;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            mesh.vertices.push_back(
                Vec{x0 + static_cast<float>(i) * cell, y0 + static_cast<float>(j) * cell, z});
    // Relies on the row-by-row order above: with 2 columns a row has 3 vertices, so (1, 1) is 1 +
    // 1 × 3 = 4.
    const auto vertex = [columns](int i, int j) { return static_cast<std::uint16_t>(i + j * (columns + 1)); };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            const std::uint16_t a = vertex(i, j);
            const std::uint16_t b = vertex(i + 1, j);
            const std::uint16_t d = vertex(i, j + 1);
            const std::uint16_t e = vertex(i + 1, j + 1);
            // The diagonal b–d is edge 0 of the first triangle and edge 1 of the second. With a
            // positive cell both run counter-clockwise seen from +z.
            mesh.triangles.push_back({a, b, d});
            mesh.triangles.push_back({b, e, d});
        }
    return mesh;
}

// Takes vertices and triangles from `other`; `up`, `planePoint` and `third` stay those of `mesh`.
void Append(Mesh& mesh, const Mesh& other)
{
    // Read before the insertion, which changes the size. With 4 vertices already present, index 0
    // of `other` becomes 4; the sums must fit in 16 bits.
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const auto& triangle : other.triangles)
        mesh.triangles.push_back({static_cast<std::uint16_t>(triangle[0] + base),
                                  static_cast<std::uint16_t>(triangle[1] + base),
                                  static_cast<std::uint16_t>(triangle[2] + base)});
}

} // namespace navmesh
