// Cover points taken by a zone with a walkable mesh from the mesh writer: a 200 × 200 floor of
// four 100-unit cells at z = 0, so a point beyond its east edge x = 200 snaps onto that edge.

#include "engine/io/CMemoryStream.h"
#include "game/combat/CNavMesh.h"
#include "game/level/CZone.h"
#include "game/objects/CCoverPoint.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

TEST(CoverPointMeshTest, ZoneKeepsPointsWithin80UnitsOfItsMeshSnappedOntoIt)
{
    CZone zone;
    const navmesh::GolBytes body = navmesh::RecordBody(navmesh::Grid(2, 2, 100.0f));
    CMemoryStream stream(body.Data().data(), static_cast<unsigned int>(body.Size()), false);
    auto* mesh = new CNavMesh();
    ASSERT_TRUE(mesh->Create(&stream));
    ASSERT_TRUE(zone.SetNavMesh(mesh));

    CCoverPoint atEdge(nullptr), beyond(nullptr), inside(nullptr);
    atEdge.position = vector3df(280.0f, 100.0f, 50.0f);
    beyond.position = vector3df(280.01f, 100.0f, 50.0f);
    inside.position = vector3df(50.0f, 60.0f, 30.0f);
    zone.AddCoverPoints({&atEdge, &beyond, &inside});

    EXPECT_EQ(zone.GetCoverPoints(), (std::vector<CCoverPoint*>{&atEdge, &inside}));
    EXPECT_TRUE(atEdge.valid);
    EXPECT_FLOAT_EQ(atEdge.position.X, 200.0f);
    EXPECT_FLOAT_EQ(atEdge.position.Y, 100.0f);
    EXPECT_FLOAT_EQ(atEdge.position.Z, 0.0f);
    EXPECT_FALSE(beyond.valid);
    EXPECT_FLOAT_EQ(beyond.position.X, 280.01f) << "a refused point keeps its place";
    EXPECT_FLOAT_EQ(inside.position.X, 50.0f);
    EXPECT_FLOAT_EQ(inside.position.Y, 60.0f);
    EXPECT_FLOAT_EQ(inside.position.Z, 0.0f);
}

} // namespace
