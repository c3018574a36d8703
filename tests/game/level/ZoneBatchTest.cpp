#include "engine/io/CMemoryStream.h"
#include "engine/scene/CBatchSceneNode.h"
#include "game/level/CZone.h"
#include "game/level/LevelShellServices.h"
#include "tests/engine/scene/BatchMeshFixture.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using vitrel::core::aabbox3d;
using vitrel::scene::CBatchMesh;
using vector3df = vitrel::core::vector3d<float>;

vitrel::video::IVideoDriver* s_driver = nullptr;

/// The batch-mesh fixture's device (its file system rooted in a temporary folder holding
/// "zone.bsm") as the level's video driver, and a zone whose record names that file.
class ZoneBatchTest : public vitrel::test::BatchMeshFixture
{
protected:
    void SetUp() override
    {
        BatchMeshFixture::SetUp();
        writeBytes("zone.bsm", testsupport::writeBatchMeshSet(twoBatches(), false, materialsLibrary()));
        m_savedServices = LEVEL_GetShellServices();
        s_driver = driver();
        SLevelShellServices services = m_savedServices;
        services.getVideoDriver = [] { return s_driver; };
        LEVEL_InstallShellServices(services);
    }
    void TearDown() override
    {
        LEVEL_InstallShellServices(m_savedServices);
        s_driver = nullptr;
        BatchMeshFixture::TearDown();
    }

    /// A zone created from a record naming `batchFile`.
    static void Create(CZone& zone, const std::string& batchFile)
    {
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(3), batchFile);
        const std::vector<std::uint8_t>& body = writer.Body(0).Data();
        CMemoryStream stream(body.data(), static_cast<unsigned>(body.size()), false);
        ASSERT_TRUE(zone.Create(&stream));
    }

private:
    SLevelShellServices m_savedServices;
};

TEST_F(ZoneBatchTest, LoadHangsTheBatchUnderTheZoneAndUnloadTakesItAway)
{
    CZone zone;
    Create(zone, "zone.bsm");
    vitrel::scene::CBatchSceneNode* node = zone.GetBatchNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), zone.GetSceneNode());
    ASSERT_TRUE(node->getBatchMesh());
    EXPECT_EQ(node->getBatchMesh()->getSegmentCount(), 5u);

    // The zone's box takes in the batch's world box.
    zone.Init2();
    const aabbox3d<float>& batchBox = node->getTransformedBoundingBox();
    EXPECT_EQ(zone.GetBoundingBox().MinEdge, batchBox.MinEdge);
    EXPECT_EQ(zone.GetBoundingBox().MaxEdge, batchBox.MaxEdge);

    zone.Unload(false);
    EXPECT_EQ(zone.GetBatchNode(), nullptr);
    EXPECT_TRUE(zone.GetSceneNode()->getChildren().empty());
}

TEST_F(ZoneBatchTest, MissingBatchFileLeavesTheZoneWithoutBatch)
{
    vitrel::test::LogCapture logs;
    CZone zone;
    Create(zone, "absent.bsm");
    EXPECT_EQ(zone.GetBatchNode(), nullptr);
    EXPECT_TRUE(zone.IsContentLoaded());
    // Handles into a missing batch change nothing and do not crash.
    zone.SetBatchVisibility(std::vector<std::int32_t>{0, 1}, false);
    aabbox3d<float> box(vector3df(1, 1, 1), vector3df(2, 2, 2));
    zone.GetBatchTransformedBoundingBox({0}, box);
    EXPECT_EQ(box.MinEdge, vector3df(1, 1, 1));
}

TEST_F(ZoneBatchTest, HandlesAddressSegmentsThroughTheMeshTable)
{
    CZone zone;
    Create(zone, "zone.bsm");
    ASSERT_NE(zone.GetBatchNode(), nullptr);
    CBatchMesh& mesh = *zone.GetBatchNode()->getBatchMesh();

    // The table maps handle h to the segment the writer gave id h; handles outside it are ignored.
    zone.SetBatchVisibility(std::vector<std::int32_t>{1, 3, -1, 5, 1000}, false);
    for (std::uint32_t position = 0; position < mesh.getSegmentCount(); ++position)
    {
        const CBatchMesh::SSegment* segment = mesh.getSegment(position);
        EXPECT_EQ(segment->Visible, (segment->Id == 1 || segment->Id == 3) ? 0 : 1) << segment->Id;
    }
    zone.SetBatchVisibility(3, true);
    for (std::uint32_t position = 0; position < mesh.getSegmentCount(); ++position)
    {
        if (mesh.getSegment(position)->Id == 3)
        {
            EXPECT_EQ(mesh.getSegment(position)->Visible, 1);
        }
    }
}

TEST_F(ZoneBatchTest, SegmentBoxesGrowTheGivenBoxInWorldSpace)
{
    CZone zone;
    Create(zone, "zone.bsm");
    ASSERT_NE(zone.GetBatchNode(), nullptr);
    // Mirrored and stretched along x, moved by 10: x' = 10 - 2x.
    zone.GetBatchNode()->setScale(vector3df(-2, 1, 1));
    zone.GetBatchNode()->setPosition(vector3df(10, 0, 0));
    zone.GetBatchNode()->updateAbsolutePosition();

    // Segment 1 spans (3, 6, -5)..(5, 10, -3), segment 4 (103, 6, -5)..(105, 10, -3): x' spans
    // [0, 4] and [-200, -196]. The given box is grown, not replaced.
    aabbox3d<float> box(vector3df(50, 50, 50), vector3df(51, 51, 51));
    zone.GetBatchTransformedBoundingBox({1, 4}, box);
    EXPECT_EQ(box.MinEdge, vector3df(-200, 6, -5));
    EXPECT_EQ(box.MaxEdge, vector3df(51, 51, 51));

    aabbox3d<float> one(vector3df(2, 7, -4), vector3df(2, 7, -4));
    zone.GetBatchTransformedBoundingBox({1}, one);
    EXPECT_EQ(one.MinEdge, vector3df(0, 6, -5));
    EXPECT_EQ(one.MaxEdge, vector3df(4, 10, -3));
}

} // namespace
