#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/combat/CNavMesh.h"
#include "game/combat/CNavPath.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/objects/INavigationServices.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/TempFolder.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using lvc::HeadWithId;
using lvc::LvcWriter;
using Vec = vitrel::core::vector3d<float>;
using vitrel::test::LogCapture;

namespace
{

constexpr float kNoChain = 3.4028235e38f;

void ExpectPoints(const std::vector<Vec>& actual, const std::vector<Vec>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].X, expected[i].X, 1e-4f);
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-4f);
        EXPECT_NEAR(actual[i].Z, expected[i].Z, 1e-4f);
    }
}

/// The L corridor: cells (0, 0), (1, 0) and (1, 1) of 10 units, vertex (i, j) at i + 3j.
/// Triangles: 0 (v0, v1, v3), 1 (v1, v4, v3), 2 (v1, v2, v4), 3 (v2, v5, v4), 4 (v4, v5, v7),
/// 5 (v5, v8, v7); the inner corner is v4 = (10, 10).
navmesh::Mesh LCorridor()
{
    navmesh::Mesh mesh = navmesh::Grid(2, 2, 10.0f);
    mesh.triangles.erase(mesh.triangles.begin() + 4, mesh.triangles.begin() + 6);
    return mesh;
}

bool Load(CNavMesh& mesh, const navmesh::GolBytes& body)
{
    CMemoryStream stream(body.Data().data(), static_cast<unsigned int>(body.Size()), false);
    return mesh.Create(&stream);
}

} // namespace

TEST(NavMeshRoutingTest, CorridorsFollowTheTableAndBrokenTablesFail)
{
    using Patch = navmesh::Options::Patch;
    const auto route = [](int from, int to, int value)
    {
        navmesh::Options options;
        options.patches.push_back(Patch{Patch::Route, from, to, value});
        return options;
    };
    struct Case
    {
        const char* name;
        navmesh::Options options;
        bool ok;
        std::size_t lines;
    };
    const Case cases[] = {
        {"written table", navmesh::Options(), true, 5},
        {"unreachable at the start", route(0, 5, 3), false, 0},
        {"unreachable half way", route(2, 5, 3), false, 2},
        // Edge 1 of triangle 0 is a border edge: the walk stops there instead of reading row -1.
        {"across a border edge", route(0, 5, 1), false, 1},
        // Triangle 1 sends the walk back to triangle 0.
        {"in a circle", route(1, 5, 1), false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNavMesh mesh;
        ASSERT_TRUE(Load(mesh, navmesh::RecordBody(LCorridor(), c.options)));
        std::vector<vitrel::core::line3d<float>> lines;
        EXPECT_EQ(mesh.GetPathRestrictions(0, 5, lines), c.ok);
        EXPECT_EQ(lines.size(), c.lines);
        std::vector<Vec> points{Vec(9, 9, 9)};
        EXPECT_EQ(mesh.GetMovePath(Vec(2, 5, 0), Vec(15, 18, 0), points, true), c.ok);
        EXPECT_EQ(points.size(), c.ok ? 8u : 1u) << "appends, never clears";
    }
    // The written table: across edge 0 of 0, 2 of 1, 0 of 2, 0 of 3, 0 of 4.
    CNavMesh mesh;
    ASSERT_TRUE(Load(mesh, navmesh::RecordBody(LCorridor())));
    std::vector<vitrel::core::line3d<float>> lines;
    ASSERT_TRUE(mesh.GetPathRestrictions(0, 5, lines));
    const vitrel::core::line3d<float> expected[] = {{Vec(10, 0, 0), Vec(0, 10, 0)},
                                                    {Vec(10, 0, 0), Vec(10, 10, 0)},
                                                    {Vec(20, 0, 0), Vec(10, 10, 0)},
                                                    {Vec(20, 10, 0), Vec(10, 10, 0)},
                                                    {Vec(20, 10, 0), Vec(10, 20, 0)}};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
    lines.clear();
    EXPECT_TRUE(mesh.GetPathRestrictions(3, 3, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(mesh.GetPathRestrictions(0, 6, lines)) << "no triangle 6";
    EXPECT_FALSE(mesh.GetPathRestrictions(-1, 2, lines));
}

TEST(NavMeshRoutingTest, MovePathsWorkedByHand)
{
    CNavMesh corridor;
    ASSERT_TRUE(Load(corridor, navmesh::RecordBody(LCorridor())));
    struct Case
    {
        const char* name;
        Vec from;
        Vec to;
        bool closestEnd;
        bool ok;
        std::vector<Vec> points;
    };
    const Case cases[] = {
        // Both in triangle 0: the two points dropped onto the floor.
        {"same triangle", Vec(1, 1, 5), Vec(3, 2, 5), false, true, {Vec(1, 1, 0), Vec(3, 2, 0)}},
        // Along y = 5 over triangles 0, 1, 2 and 3: one point on each crossed edge.
        {"straight corridor",
         Vec(2, 5, 0),
         Vec(19, 5, 0),
         true,
         true,
         {Vec(2, 5, 0), Vec(5, 5, 0), Vec(10, 5, 0), Vec(15, 5, 0), Vec(19, 5, 0)}},
        // The straight line from (2, 5) to (15, 18) cuts the missing cell: the pull bends at the
        // inner corner (10, 10), the farthest end point of the crossed edges from it (three edges
        // end there, equally far; the first counts). The half before crosses x + y = 10 at
        // (50/13, 80/13); the half after meets the two edges ending at the corner at the corner
        // and crosses x + y = 30 at (180/13, 210/13).
        {"around the corner",
         Vec(2, 5, 0),
         Vec(15, 18, 0),
         true,
         true,
         {Vec(2, 5, 0), Vec(50.0f / 13, 80.0f / 13, 0), Vec(10, 10, 0), Vec(10, 10, 0), Vec(10, 10, 0),
          Vec(180.0f / 13, 210.0f / 13, 0), Vec(15, 18, 0)}},
        // Beyond the far border y = 20: the nearest mesh point (15, 20) when allowed.
        {"end off the mesh, closest end",
         Vec(2, 5, 0),
         Vec(15, 25, 0),
         true,
         true,
         {Vec(2, 5, 0), Vec(50.0f / 13, 80.0f / 13, 0), Vec(10, 10, 0), Vec(10, 10, 0), Vec(10, 10, 0),
          Vec(40.0f / 3, 50.0f / 3, 0), Vec(15, 20, 0)}},
        {"end off the mesh, refused", Vec(2, 5, 0), Vec(15, 25, 0), false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vec> points;
        EXPECT_EQ(corridor.GetMovePath(c.from, c.to, points, c.closestEnd), c.ok);
        ExpectPoints(points, c.points);
    }
}

TEST(NavMeshRoutingTest, PullingALongZigzagCorridorKeepsItsOrder)
{
    // A strip of 2,000 columns of 10 units whose floor band jumps between y 0..10 and 15..25 from
    // one column line to the next, so that the pulled path bends in every column.
    const int columns = 2000;
    const auto offset = [](int column) { return (column % 2) * 15.0f; };
    navmesh::Mesh strip;
    for (int i = 0; i <= columns; ++i)
    {
        strip.vertices.push_back({static_cast<float>(i) * 10.0f, offset(i), 0.0f});
        strip.vertices.push_back({static_cast<float>(i) * 10.0f, offset(i) + 10.0f, 0.0f});
    }
    for (int i = 0; i < columns; ++i)
    {
        const auto a = static_cast<std::uint16_t>(2 * i);
        strip.triangles.push_back({a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1)});
        strip.triangles.push_back({static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 3),
                                   static_cast<std::uint16_t>(a + 1)});
    }
    CNavMesh mesh;
    ASSERT_TRUE(Load(mesh, navmesh::RecordBody(strip)));
    std::vector<Vec> points;
    const Vec from(1, 5, 0);
    const Vec to(columns * 10.0f - 1, offset(columns) + 5, 0);
    ASSERT_TRUE(mesh.GetMovePath(from, to, points, true));
    EXPECT_EQ(points.front(), from);
    EXPECT_EQ(points.back(), to);
    // Every point lies on the strip, and each lies no farther back along it than the one before.
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vec& p = points[i];
        if (i > 0)
        {
            ASSERT_GE(p.X, points[i - 1].X) << i;
        }
        const int column = std::min(columns - 1, static_cast<int>(p.X / 10.0f));
        const float along = (p.X - column * 10.0f) / 10.0f;
        const float low = offset(column) + (offset(column + 1) - offset(column)) * along;
        ASSERT_GE(p.Y, low - 1e-3f) << i;
        ASSERT_LE(p.Y, low + 10.0f + 1e-3f) << i;
    }
    EXPECT_GT(points.size(), static_cast<std::size_t>(columns)) << "bends or crossings in every column";
}

TEST(NavPathTest, CursorGivesThePointsAfterTheFirstAndStaysExhausted)
{
    CNavPath path;
    Vec out(7, 7, 7);
    EXPECT_FALSE(path.GetNextPoint(out));
    EXPECT_EQ(path.nextIndex, 1) << "the cursor moves also on an empty path";
    path.ClearPath();
    EXPECT_EQ(path.nextIndex, 0);
    for (int i = 0; i < 3; ++i)
        path.AddPoint(Vec(static_cast<float>(i), 0, 0));
    EXPECT_TRUE(path.GetNextPoint(out));
    EXPECT_EQ(out, Vec(1, 0, 0));
    EXPECT_EQ(path.currentIndex, 0);
    EXPECT_TRUE(path.GetNextPoint(out));
    EXPECT_EQ(out, Vec(2, 0, 0));
    for (int i = 0; i < 3; ++i)
    {
        out = Vec(7, 7, 7);
        EXPECT_FALSE(path.GetNextPoint(out));
        EXPECT_EQ(out, Vec(7, 7, 7));
    }
    EXPECT_EQ(path.nextIndex, 5);
    EXPECT_EQ(path.currentIndex, 4);
    path.ClearPath();
    EXPECT_TRUE(path.points.empty());
    EXPECT_EQ(path.nextIndex, 0);
    EXPECT_EQ(path.currentIndex, 0);
}

/// A level from the writers: zones 1 and 2 side by side (x 0..20 and 20..40, y 0..10, two cells
/// each) joined by portal 10 standing on x = 20 over y 0..10, z 0..20; zone 2 also has an
/// alternate mesh lifted to z 5. Zone 3 holds a mesh without vertices and a damaged one (so no
/// mesh) behind portal 11 from zone 2; zone 4 is given three meshes.
class NavLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));

        navmesh::Options damaged;
        damaged.truncateBy = 3;
        lvc::Head portal = HeadWithId(10);
        portal.position[0] = 20.0f;
        portal.position[1] = 5.0f;
        portal.position[2] = 10.0f;
        portal.rotation[0] = 90.0f;
        portal.rotation[2] = 90.0f;
        lvc::Head backPortal = portal;
        backPortal.id = 11;
        backPortal.position[0] = 40.0f;
        LvcWriter writer;
        writer.Zone(HeadWithId(1)).NavMesh(navmesh::Grid(2, 1, 10.0f));
        writer.Zone(HeadWithId(2))
            .NavMesh(navmesh::Grid(2, 1, 10.0f, 0.0f, 20.0f), true)
            .NavMesh(navmesh::Grid(2, 1, 10.0f, 5.0f, 20.0f));
        writer.Zone(HeadWithId(3))
            .NavMesh(navmesh::Mesh())
            .NavMesh(navmesh::Grid(1, 1, 10.0f), false, damaged);
        writer.Zone(HeadWithId(4))
            .NavMesh(navmesh::Grid(1, 1, 1.0f))
            .NavMesh(navmesh::Grid(1, 1, 2.0f))
            .NavMesh(navmesh::Grid(1, 1, 3.0f));
        writer.Portal(portal, 1, 2, 10.0f, 20.0f);
        writer.Portal(backPortal, 2, 3, 10.0f, 20.0f);
        const std::string path = std::string(m_folder) + "/level.lvc";
        ASSERT_TRUE(lvc::WriteFile(path, writer.Write()));
        m_file = path;

        m_level.SetLoadingSources(m_fileSystem.get(), nullptr);
        ASSERT_GE(m_level.InitLoading("level.lvc"), 0);
        for (int steps = 0; steps < 100 && m_level.LoadStep() != 0; ++steps)
        {
        }
        m_zones = m_level.GetZonesManager();
        ASSERT_NE(m_zones, nullptr);
        // Joins the portals to their zones, as the level's start does.
        m_zones->Init();
        for (int id = 1; id <= 4; ++id)
            ASSERT_NE(Zone(id), nullptr) << id;
    }
    void TearDown() override
    {
        std::remove(m_file.c_str());
        rmdir(m_folder);
    }
    CZone* Zone(int id) const { return m_zones->FindZone(id); }
    CZonePortal* Portal(int id) const { return m_zones->FindPortal(id); }

    testsupport::TempPattern m_folder{"nav-test-"};
    std::string m_file;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    LogCapture m_log;
    CLevel m_level;
    CZonesManager* m_zones = nullptr;
};

TEST_F(NavLevelTest, ZonesTakeTheirDefaultAndAlternateMeshesFromTheRecords)
{
    ASSERT_NE(Zone(1)->GetNavMesh(), nullptr);
    EXPECT_EQ(Zone(1)->GetNavMesh()->GetTriangleCount(), 4);
    // Zone 2: the first record (type 13579, at z 0) is the default mesh, the second the alternate.
    CNavMesh* first = Zone(2)->GetNavMesh();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetClosestPointOnMesh(Vec(25, 5, 9)), Vec(25, 5, 0));
    Zone(2)->SetUseAltNavMesh(true);
    CNavMesh* alternate = Zone(2)->GetNavMesh();
    ASSERT_NE(alternate, nullptr);
    EXPECT_NE(alternate, first);
    EXPECT_EQ(alternate->GetClosestPointOnMesh(Vec(25, 5, 9)), Vec(25, 5, 5));
    Zone(2)->SetUseAltNavMesh(false);
    // No vertices, or a damaged record: nothing attached.
    EXPECT_EQ(Zone(3)->GetNavMesh(), nullptr);
    Zone(3)->SetUseAltNavMesh(true);
    EXPECT_EQ(Zone(3)->GetNavMesh(), nullptr);
    Zone(3)->SetUseAltNavMesh(false);
    // The last of three meshes is the alternate one.
    ASSERT_NE(Zone(4)->GetNavMesh(), nullptr);
    EXPECT_EQ(Zone(4)->GetNavMesh()->GetClosestPointOnMesh(Vec(9, 9, 0)), Vec(1, 1, 0));
    Zone(4)->SetUseAltNavMesh(true);
    ASSERT_NE(Zone(4)->GetNavMesh(), nullptr);
    EXPECT_EQ(Zone(4)->GetNavMesh()->GetClosestPointOnMesh(Vec(9, 9, 0)), Vec(3, 3, 0));
    Zone(4)->SetUseAltNavMesh(false);
    // The debug display reaches the mesh in use.
    CLevel::s_bDebugNavMesh = true;
    Zone(2)->UpdateNavMeshVisibility();
    CLevel::s_bDebugNavMesh = false;
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(alternate->IsVisible());
}

TEST_F(NavLevelTest, PortalChainsAndPlannedPaths)
{
    ASSERT_TRUE(Portal(10)->IsJoined());
    std::vector<CZonePortal*> chain{Portal(11)};
    // Start to the portal's centre (20, 5, 10), then on to the target: 18² + 10² twice.
    EXPECT_NEAR(CNavPath::GetZonesPath(Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 5, 0), chain), 848.0f, 1e-3f);
    EXPECT_EQ(chain, std::vector<CZonePortal*>{Portal(10)});
    // Same zone: no portal, the squared distance.
    EXPECT_EQ(CNavPath::GetZonesPath(Zone(1), Vec(2, 5, 0), Zone(1), Vec(5, 9, 0), chain), 25.0f);
    EXPECT_TRUE(chain.empty());
    // Zone 3 has no mesh: no chain reaches it.
    EXPECT_EQ(CNavPath::GetZonesPath(Zone(1), Vec(2, 5, 0), Zone(3), Vec(45, 5, 0), chain), kNoChain);

    CNavPath path;
    ASSERT_TRUE(path.Set(Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 5, 0), true));
    // Each zone's walk runs along y = 5 crossing one edge per 5 units, to and from the lower
    // edge's midpoint (20, 5, 0) of the portal.
    ExpectPoints(path.points, {Vec(2, 5, 0), Vec(5, 5, 0), Vec(10, 5, 0), Vec(15, 5, 0), Vec(20, 5, 0),
                               Vec(20, 5, 0), Vec(25, 5, 0), Vec(30, 5, 0), Vec(35, 5, 0), Vec(38, 5, 0)});
    Vec next;
    ASSERT_TRUE(path.GetNextPoint(next));
    EXPECT_EQ(next, path.points[1]);

    // Same zone: only its own mesh.
    ASSERT_TRUE(path.Set(Zone(2), Vec(22, 5, 3), Zone(2), Vec(27, 5, 3), false));
    ExpectPoints(path.points, {Vec(22, 5, 0), Vec(25, 5, 0), Vec(27, 5, 0)});
    EXPECT_EQ(path.nextIndex, 0);

    // An end off the last mesh: refused without `closestEnd`, and the path is left empty.
    EXPECT_FALSE(path.Set(Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 25, 0), false));
    EXPECT_TRUE(path.points.empty());
    ASSERT_TRUE(path.Set(Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 25, 0), true));
    ExpectPoints({path.points.back()}, {Vec(38, 10, 0)});

    // A closed portal and no other chain.
    Portal(10)->SetEnabled(false);
    EXPECT_EQ(CNavPath::GetZonesPath(Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 5, 0), chain), kNoChain);
    EXPECT_FALSE(path.Set(Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 5, 0), true));
    EXPECT_TRUE(path.points.empty());
    Portal(10)->SetEnabled(true);
}

TEST_F(NavLevelTest, ServicesPlanPathsAndFindMeshPoints)
{
    INavigationServices* services = INavigationServices::Get();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->HasNavMesh(Zone(1)));
    EXPECT_FALSE(services->HasNavMesh(Zone(3)));
    Vec out(1, 2, 3);
    EXPECT_FALSE(services->GetClosestPointOnMesh(Zone(3), Vec(5, 5, 5), out));
    EXPECT_EQ(out, Vec(1, 2, 3));
    EXPECT_TRUE(services->GetClosestPointOnMesh(Zone(1), Vec(25, 5, 5), out));
    EXPECT_EQ(out, Vec(20, 5, 0));

    const auto release = [services](CNavPath* path) { services->DeletePath(path); };
    std::unique_ptr<CNavPath, decltype(release)> owned(services->CreatePath(), release);
    CNavPath* path = owned.get();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(services->SetPath(path, Zone(1), Vec(2, 5, 0), Zone(2), Vec(38, 5, 0), true));
    EXPECT_EQ(services->GetPointCount(path), 10);
    ASSERT_TRUE(services->GetNextPoint(path, out));
    EXPECT_EQ(services->GetNextIndex(path), 1);
    EXPECT_FALSE(services->SetPath(path, Zone(1), Vec(2, 5, 0), Zone(3), Vec(45, 5, 0), true));
    EXPECT_EQ(services->GetPointCount(path), 0);
    EXPECT_EQ(services->GetNextIndex(path), 0);
    services->AddPoint(path, Vec(1, 1, 1));
    services->AddPoint(path, Vec(2, 2, 2));
    ASSERT_TRUE(services->GetNextPoint(path, out));
    EXPECT_EQ(out, Vec(2, 2, 2));
    services->ClearPath(path);
    EXPECT_EQ(services->GetPointCount(path), 0);
}
