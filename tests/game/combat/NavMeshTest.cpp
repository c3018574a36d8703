#include "engine/io/CMemoryStream.h"
#include "game/combat/CNavMesh.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Vec = vitrel::core::vector3d<float>;
using vitrel::test::LogCapture;

namespace
{

/// Reads a record written by the writer into `mesh`; the stream must end exactly after it.
bool Load(CNavMesh& mesh, const navmesh::GolBytes& body, int* endPosition = nullptr)
{
    CMemoryStream stream(body.Data().data(), static_cast<unsigned int>(body.Size()), false);
    const bool ok = mesh.Create(&stream);
    if (endPosition != nullptr)
        *endPosition = stream.GetPos();
    return ok;
}

/// Two triangles side by side, apart: a floor triangle at z 0 and a higher one at z 50 to its
/// right, sharing no edge.
navmesh::Mesh FloorAndLedge()
{
    navmesh::Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 0, 50}, {20, 0, 50}, {10, 10, 50}};
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}};
    return mesh;
}

/// One cell of 10 at z 0, and the same cell again at z 100 (triangles 2 and 3).
navmesh::Mesh StackedFloors()
{
    navmesh::Mesh mesh = navmesh::Grid(1, 1, 10.0f);
    navmesh::Append(mesh, navmesh::Grid(1, 1, 10.0f, 100.0f));
    return mesh;
}

/// A slope (triangle 0, z = x − 10 for x from 10 to 20) and a flat floor (triangle 1, z = 0, x up
/// to 10) sharing the edge x = 10 at z 0.
navmesh::Mesh SlopeAndFloor()
{
    navmesh::Mesh mesh;
    mesh.vertices = {{10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {20, 5, 10}};
    mesh.triangles = {{0, 3, 1}, {2, 0, 1}};
    return mesh;
}

bool Logged(const LogCapture& log, const std::string& text)
{
    for (const LogCapture::SEntry& entry : log.entries)
        if (entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(NavMeshRecordTest, OneCellRecordHasItsExactBytesAndReadsBackFieldByField)
{
    // One square cell: triangles (0, 1, 2) and (1, 3, 2) share the diagonal from vertex 1 to 2,
    // which is edge 0 of the first and edge 1 of the second.
    const navmesh::Mesh mesh = navmesh::Grid(1, 1, 10.0f);
    const navmesh::GolBytes body = navmesh::RecordBody(mesh);
    // 41 header, 2 + 2 counts, 36 for three vectors, 4 × 12 vertices, lists 2 + 2, 2 + 4, 2 + 4,
    // 2 + 2, 12 indices, 12 neighbours, 2 rows of 1 byte.
    ASSERT_EQ(body.Size(), 175u);
    // Row 0: to 0 (itself, 0), to 1 across edge 0, unused entries 3: 0b11110000.
    EXPECT_EQ(body.Data()[173], 0xF0);
    // Row 1: to 0 across edge 1.
    EXPECT_EQ(body.Data()[174], 0xF1);

    CNavMesh nav;
    int end = 0;
    ASSERT_TRUE(Load(nav, body, &end));
    EXPECT_EQ(end, 175);
    EXPECT_EQ(nav.GetTriangleCount(), 2);
    EXPECT_EQ(nav.GetVertexCount(), 4);
    EXPECT_EQ(nav.GetUp(), Vec(0, 0, 1));
    EXPECT_EQ(nav.GetNextEdgeRowBytes(), 1);
    std::vector<Vec> vertices{Vec(7, 7, 7)};
    nav.GetVertices(vertices);
    EXPECT_EQ(vertices,
              (std::vector<Vec>{Vec(7, 7, 7), Vec(0, 0, 0), Vec(10, 0, 0), Vec(0, 10, 0), Vec(10, 10, 0)}));
    std::vector<unsigned short> indices;
    nav.GetIndices(indices);
    EXPECT_EQ(indices, (std::vector<unsigned short>{0, 1, 2, 1, 3, 2}));
    const int neighbours[2][3] = {{1, -1, -1}, {-1, 0, -1}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(nav.GetNeighbour(t, k), neighbours[t][k]) << t << " " << k;
    EXPECT_EQ(nav.GetVertexTriangles(1), (std::vector<std::int16_t>{0, 1}));
    EXPECT_EQ(nav.GetVertexTriangles(3), (std::vector<std::int16_t>{1}));
    EXPECT_EQ(nav.GetNextEdge(0, 1), 0);
    EXPECT_EQ(nav.GetNextEdge(1, 0), 1);
}

TEST(NavMeshRecordTest, LargestMeshLoadsWithRowsOf2731Bytes)
{
    // 127 × 43 cells make 10,922 triangles; the routing is left unreachable to keep the writer
    // quick.
    navmesh::Options options;
    options.routing = false;
    const navmesh::GolBytes body = navmesh::RecordBody(navmesh::Grid(127, 43, 1.0f), options);
    CNavMesh nav;
    int end = 0;
    ASSERT_TRUE(Load(nav, body, &end));
    EXPECT_EQ(end, static_cast<int>(body.Size()));
    EXPECT_EQ(nav.GetTriangleCount(), 10922);
    EXPECT_EQ(nav.GetNextEdgeRowBytes(), 2731);
    EXPECT_EQ(nav.GetNextEdge(10921, 10920), CNavMesh::kUnreachable);
    Vec out;
    EXPECT_EQ(nav.GetCell(Vec(126.75f, 42.75f, 1.0f), out, false), 10921);
    EXPECT_EQ(out, Vec(126.75f, 42.75f, 0.0f));
}

struct HostileCase
{
    const char* name;
    navmesh::Options options;
    const char* logged;
};

TEST(NavMeshRecordTest, HostileRecordsLeaveTheMeshEmpty)
{
    using Patch = navmesh::Options::Patch;
    const navmesh::Mesh mesh = navmesh::Grid(2, 2, 10.0f); // 8 triangles, 9 vertices
    const std::size_t size = navmesh::RecordBody(mesh).Size();
    const auto counts = [](bool triangles, std::int16_t value)
    {
        navmesh::Options options;
        (triangles ? options.overrideTriangleCount : options.overrideVertexCount) = true;
        (triangles ? options.triangleCount : options.vertexCount) = value;
        return options;
    };
    const auto patched = [](Patch::Kind kind, int index, int entry, int value)
    {
        navmesh::Options options;
        options.patches.push_back(Patch{kind, index, entry, value});
        return options;
    };
    const auto cut = [](std::size_t bytes)
    {
        navmesh::Options options;
        options.truncateBy = bytes;
        return options;
    };
    const HostileCase cases[] = {
        {"negative triangle count", counts(true, -1), "count out of range"},
        {"10,923 triangles", counts(true, 10923), "count out of range"},
        {"negative vertex count", counts(false, -2), "count out of range"},
        {"triangle count beyond the body", counts(true, 10922), "too short"},
        {"vertex count beyond the body", counts(false, 32767), "too short"},
        {"vertex index equal to the vertex count", patched(Patch::VertexIndex, 5, 0, 9), "vertex outside"},
        {"neighbour equal to the triangle count", patched(Patch::Neighbour, 0, 0, 8), "neighbour outside"},
        {"per-vertex triangle id past the end", patched(Patch::VertexTriangle, 4, 0, 8), "triangle outside"},
        {"negative per-vertex triangle id", patched(Patch::VertexTriangle, 4, 1, -1), "triangle outside"},
        {"per-vertex list longer than the body", patched(Patch::VertexListCount, 0, 0, 65535), "runs past"},
        {"routing table one byte short", cut(1), "navigation mesh record:"},
        {"cut inside the header", cut(size - 20), "header"},
        {"empty body", cut(size), "header"},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CNavMesh nav;
        EXPECT_FALSE(Load(nav, navmesh::RecordBody(mesh, c.options)));
        EXPECT_EQ(nav.GetTriangleCount(), 0);
        EXPECT_EQ(nav.GetVertexCount(), 0);
        std::vector<Vec> vertices;
        nav.GetVertices(vertices);
        EXPECT_TRUE(vertices.empty());
        EXPECT_TRUE(Logged(log, c.logged));
        Vec out(1, 2, 3);
        EXPECT_EQ(nav.GetCell(Vec(5, 5, 0), out, true), -1);
        EXPECT_EQ(out, Vec(1, 2, 3));
    }
    // A good record read into a mesh that failed before replaces the empty state.
    CNavMesh nav;
    EXPECT_FALSE(Load(nav, navmesh::RecordBody(mesh, counts(true, -1))));
    EXPECT_TRUE(Load(nav, navmesh::RecordBody(mesh)));
    EXPECT_EQ(nav.GetTriangleCount(), 8);
}

struct QueryCase
{
    const char* name;
    navmesh::Mesh mesh;
    Vec point;
    bool closest;
    int triangle;
    Vec out;
};

TEST(NavMeshQueryTest, CellQueriesInBothModes)
{
    // The 2 × 2 grid of cells of 10: cell (i, j) holds triangles 2c (lower left half) and 2c + 1
    // (upper right half), c = i + 2j.
    const navmesh::Mesh grid = navmesh::Grid(2, 2, 10.0f);
    const Vec untouched(-1, -1, -1);
    const QueryCase cases[] = {
        // On the diagonal shared by triangles 0 and 1, both planes equally far: the higher id.
        {"shared edge, projection", grid, Vec(5, 5, 3), false, 1, Vec(5, 5, 0)},
        {"shared edge, closest", grid, Vec(5, 5, 3), true, 1, Vec(5, 5, 0)},
        // On an edge shared by planes at different distances (1 from the floor, 1/sqrt(2) from the
        // slope): the nearer plane wins over the higher id.
        {"shared edge, nearer plane", SlopeAndFloor(), Vec(10, 5, 1), false, 0, Vec(10, 5, 0)},
        // Above two stacked floors the nearer plane wins, whichever floor it is.
        {"stacked, nearer the lower", StackedFloors(), Vec(3, 3, 40), false, 0, Vec(3, 3, 0)},
        {"stacked, nearer the upper", StackedFloors(), Vec(3, 3, 60), false, 2, Vec(3, 3, 100)},
        // Beyond the x = 20 border: no prism holds it; the nearest candidate lies on the border
        // edge of triangle 3 (its first edge the point is outside of).
        {"outside, projection", grid, Vec(25, 5, 0), false, -1, untouched},
        {"outside, closest", grid, Vec(25, 5, 0), true, 3, Vec(20, 5, 0)},
        // High above the floor triangle: the edge point of the higher triangle beside it is
        // nearer (1 + 2500) than the vertical projection (10000).
        {"high above, projection", FloorAndLedge(), Vec(9, 0.5f, 100), false, 0, Vec(9, 0.5f, 0)},
        {"high above, closest", FloorAndLedge(), Vec(9, 0.5f, 100), true, 1, Vec(10, 0.5f, 50)},
        {"empty mesh, closest", navmesh::Mesh(), Vec(1, 1, 1), true, -1, untouched},
    };
    for (const QueryCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNavMesh nav;
        navmesh::Options options;
        ASSERT_TRUE(Load(nav, navmesh::RecordBody(c.mesh)));
        Vec out = untouched;
        EXPECT_EQ(nav.GetCell(c.point, out, c.closest), c.triangle);
        EXPECT_NEAR(out.X, c.out.X, 1e-5f);
        EXPECT_NEAR(out.Y, c.out.Y, 1e-5f);
        EXPECT_NEAR(out.Z, c.out.Z, 1e-5f);
        if (!c.closest)
            continue;
        // The hint changes nothing, and the one-argument form gives the same point (the origin
        // for a mesh without triangles).
        for (short hint : {short(-1), short(0), short(2), short(500)})
        {
            Vec hinted = untouched;
            EXPECT_EQ(nav.GetClosestPointOnMesh(c.point, hinted, hint), c.triangle);
            EXPECT_EQ(hinted, out);
        }
        EXPECT_EQ(nav.GetClosestPointOnMesh(c.point), c.triangle < 0 ? Vec() : out);
    }
}

TEST(NavMeshQueryTest, SetVisibleOnlyKeepsTheFlag)
{
    CNavMesh nav;
    ASSERT_TRUE(Load(nav, navmesh::RecordBody(navmesh::Grid(1, 1, 10.0f))));
    nav.SetVisible(true);
    EXPECT_TRUE(nav.IsVisible());
    Vec out;
    EXPECT_EQ(nav.GetCell(Vec(2, 2, 1), out, false), 0);
    nav.SetVisible(false);
    EXPECT_FALSE(nav.IsVisible());
}
