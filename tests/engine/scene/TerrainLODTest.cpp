// Terrain levels of detail: thresholds, per-frame selection, index generation with edge snapping,
// the level accessors, registration and drawing.
#include "TerrainTestSupport.h"

#include "engine/scene/CCameraSceneNode.h"
#include "tests/engine/video/LogCapture.h"

#include <functional>
#include <set>

namespace
{

using namespace terraintest;

/// A flat 65 x 65 terrain (4 x 4 patches of 17, 4 levels) seen by an active camera.
class TerrainLODTest : public ::testing::Test, public TerrainFixture
{
protected:
    void SetUp() override
    {
        terrain = addTerrain();
        ASSERT_TRUE(load(terrain, greyPicture(65, 65, [](std::uint32_t, std::uint32_t) { return 0; })));
        camera = new CCameraSceneNode(-1, vector3df(8, 0, -32), vector3df(8, 0, 100));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
    }

    /// Moves the camera and its target, then draws one frame.
    void frameFrom(const vector3df& position, const vector3df& target)
    {
        camera->setPosition(position);
        camera->setTarget(target);
        camera->updateAbsolutePosition();
        manager->drawAll();
    }
    int lodOf(int r, int s) const
    {
        return terrain->getPatches()[static_cast<std::size_t>(r * 4 + s)].CurrentLOD;
    }
    std::vector<int> lods() const
    {
        std::vector<int> out;
        terrain->getCurrentLODOfPatches(out);
        return out;
    }
    template <class T>
    std::vector<T> indices(std::size_t first, std::size_t count) const
    {
        const auto* data =
            static_cast<const T*>(terrain->getRenderBuffer()->getPrimitiveStream().IndexBuffer->getData());
        return std::vector<T>(data + first, data + first + count);
    }

    CTerrainSceneNode* terrain = nullptr;
    CCameraSceneNode* camera = nullptr;
};

TEST_F(TerrainLODTest, ThresholdsGrowWithTheLevelAndTheSpacing)
{
    const struct
    {
        vector3df Scale;
        std::vector<double> Thresholds;
    } cases[] = {
        // 17² times 1, 4, 16, 25.
        {vector3df(1, 1, 1), {289, 1156, 4624, 7225}},
        {vector3df(2, 1, 3), {6 * 289, 6 * 1156, 6 * 4624, 6 * 7225}},
        {vector3df(1, 9, 1), {289, 1156, 4624, 7225}},
        // k = (1.3f · 1.3f) · 289 in float is 488.40994262695312; multiplying by 17 twice would
        // round to 488.40997314453125.
        {vector3df(1.3f, 1, 1.3f),
         {488.40994262695312, 4 * 488.40994262695312, 16 * 488.40994262695312, 25 * 488.40994262695312}},
    };
    for (const auto& c : cases)
    {
        terrain->setScale(c.Scale);
        EXPECT_EQ(terrain->getTerrainData().LODDistanceThreshold, c.Thresholds);
    }
    // Patches of 9 allow 3 levels: 81 times 1, 4, 16.
    CTerrainSceneNode* small = addTerrain(0, 17, ETPS_9);
    ASSERT_TRUE(load(small, greyPicture(17, 17, [](std::uint32_t, std::uint32_t) { return 0; })));
    EXPECT_EQ(small->getTerrainData().LODDistanceThreshold, (std::vector<double>{81, 324, 1296}));
}

TEST_F(TerrainLODTest, PatchesTakeTheLevelOfTheirDistanceInsideTheView)
{
    // Patch (0, 0) is centred on (8, 0, 8); the camera looks along +z from d units before it.
    // Level l from d² = 289, 1156, 4624, 7225 on.
    const struct
    {
        float Distance;
        int LOD;
    } cases[] = {{10, 0},    {17, 0}, {33.9f, 0}, {34, 1}, {40, 1},
                 {67.9f, 1}, {68, 2}, {84.9f, 2}, {85, 3}, {100, 3}};
    for (const auto& c : cases)
    {
        // Steps below the camera's movement threshold: the placement change forces the choice.
        terrain->setPosition(vector3df(0, 0, 0));
        frameFrom(vector3df(8, 0, 8 - c.Distance), vector3df(8, 0, 200));
        EXPECT_EQ(lodOf(0, 0), c.LOD) << c.Distance;
    }
    // Looking away, every patch leaves the view and nothing is drawn.
    terrain->getMesh()->setMaterial(0, makeMaterial(), nullptr);
    driver->draws.clear();
    frameFrom(vector3df(8, 0, -32), vector3df(8, 0, -100));
    EXPECT_EQ(lods(), std::vector<int>(16, -1));
    EXPECT_EQ(terrain->getIndicesToRender(), 0);
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(TerrainLODTest, IndicesFollowTheRowsOfEachPatch)
{
    terrain->setCurrentLODOfPatches(0);
    terrain->preRenderIndicesCalculations();
    // 16 patches x 6 x 16² cells.
    EXPECT_EQ(terrain->getIndicesToRender(), 24576);
    EXPECT_EQ(terrain->getRenderBuffer()->getPrimitiveStream().IndexCount, 24576u);
    // Cell (0, 0) of patch (0, 0): a = 0, b = 1, e = 65, f = 66, written e a f f a b.
    EXPECT_EQ(indices<std::uint16_t>(0, 6), (std::vector<std::uint16_t>{65, 0, 66, 66, 0, 1}));

    terrain->setCurrentLODOfPatches(1);
    terrain->preRenderIndicesCalculations();
    EXPECT_EQ(terrain->getIndicesToRender(), 16 * 6 * 8 * 8);
    // Patch (1, 2) is the seventh: its first cell starts at vertex (16, 32) = 1072, step 2.
    EXPECT_EQ(indices<std::uint16_t>(6 * 384, 6),
              (std::vector<std::uint16_t>{1202, 1072, 1204, 1204, 1072, 1074}));

    // Past 65534 vertices the indices are 32 bits wide.
    CTerrainSceneNode* large = addTerrain(0);
    ASSERT_TRUE(load(large, greyPicture(257, 257, [](std::uint32_t, std::uint32_t) { return 0; })));
    large->setCurrentLODOfPatches(0);
    large->preRenderIndicesCalculations();
    EXPECT_EQ(large->getIndicesToRender(), 16 * 16 * 6 * 16 * 16);
    const auto* wide = static_cast<const std::uint32_t*>(
        large->getRenderBuffer()->getPrimitiveStream().IndexBuffer->getData());
    EXPECT_EQ(std::vector<std::uint32_t>(wide, wide + 6),
              (std::vector<std::uint32_t>{257, 0, 258, 258, 0, 1}));
}

TEST_F(TerrainLODTest, EdgesTowardsCoarserNeighboursSnapToTheirVertices)
{
    // Patch (0, 0) at level 0 beside patch (1, 0) at level 2 along x: their shared edge is the
    // vertex row i = 16.
    terrain->setCurrentLODOfPatches(0);
    terrain->setLODOfPatch(1, 0, 2);
    auto rowOffsets = [&](int r, int s, int row)
    {
        std::vector<unsigned int> v;
        const int count = terrain->getIndicesForPatch(v, r, s, -1);
        std::set<int> offsets;
        for (int k = 0; k < count; ++k)
            if (static_cast<int>(v[static_cast<std::size_t>(k)]) / 65 == row)
                offsets.insert(static_cast<int>(v[static_cast<std::size_t>(k)]) % 65);
        return offsets;
    };
    EXPECT_EQ(rowOffsets(0, 0, 16), (std::set<int>{0, 4, 8, 12, 16}));
    EXPECT_EQ(rowOffsets(1, 0, 16), (std::set<int>{0, 4, 8, 12, 16}));
    std::set<int> all;
    for (int j = 0; j <= 16; ++j)
        all.insert(j);
    EXPECT_EQ(rowOffsets(0, 0, 15), all);
    // Along z: patch (0, 1) at level 1 beside (0, 0) at level 0 shares the column j = 16.
    terrain->setLODOfPatch(0, 1, 1);
    std::vector<unsigned int> v;
    const int count = terrain->getIndicesForPatch(v, 0, 0, -1);
    std::set<int> rows;
    for (int k = 0; k < count; ++k)
        if (v[static_cast<std::size_t>(k)] % 65 == 16)
            rows.insert(static_cast<int>(v[static_cast<std::size_t>(k)]) / 65);
    EXPECT_EQ(rows, (std::set<int>{0, 2, 4, 6, 8, 10, 12, 14, 16}));
}

TEST_F(TerrainLODTest, LevelsAreChosenAgainOnlyWhenTheCameraChangedEnough)
{
    frameFrom(vector3df(8, 0, -32), vector3df(8, 0, 100));
    EXPECT_EQ(lodOf(0, 0), 1); // 40 units
    terrain->setCurrentLODOfPatches(3);
    // Camera and target 9.9 units along x: below the movement step.
    frameFrom(vector3df(17.9f, 0, -32), vector3df(17.9f, 0, 100));
    EXPECT_EQ(lods(), std::vector<int>(16, 3));
    // 10 units from where the levels were chosen: chosen again (d² = 1700 for patch (0, 0)).
    frameFrom(vector3df(18, 0, -32), vector3df(18, 0, 100));
    EXPECT_EQ(lodOf(0, 0), 1);
    // Turning by a degree or zooming by 0.1 counts too; a placement change forces a choice.
    const struct
    {
        const char* Change;
        std::function<void()> Apply;
        bool Chosen;
    } cases[] = {
        {"turn 0.9 degrees", [&] { frameFrom(vector3df(18, 0, -32), vector3df(18 + 132 * 0.0157f, 0, 100)); },
         false},
        {"turn 1 degree", [&] { frameFrom(vector3df(18, 0, -32), vector3df(18 + 132 * 0.0175f, 0, 100)); },
         true},
        {"zoom 0.09",
         [&]
         {
             camera->setFOV(camera->getFOV() + 0.09f);
             manager->drawAll();
         },
         false},
        {"zoom 0.1 more",
         [&]
         {
             camera->setFOV(camera->getFOV() + 0.02f);
             manager->drawAll();
         },
         true},
        {"nothing", [&] { manager->drawAll(); }, false},
        {"terrain moved",
         [&]
         {
             terrain->setPosition(vector3df(0, 0, 0));
             manager->drawAll();
         },
         true},
    };
    for (const auto& c : cases)
    {
        terrain->setCurrentLODOfPatches(3);
        c.Apply();
        EXPECT_EQ(lodOf(0, 0) != 3, c.Chosen) << c.Change;
    }
}

TEST_F(TerrainLODTest, OverriddenThresholdsStayAsSet)
{
    EXPECT_TRUE(terrain->overrideLODDistance(1, 50.0));
    terrain->setScale(vector3df(2, 1, 2));
    EXPECT_EQ(terrain->getTerrainData().LODDistanceThreshold, (std::vector<double>{289, 2500, 4624, 7225}));

    CTerrainSceneNode* other = addTerrain();
    ASSERT_TRUE(load(other, greyPicture(17, 17, [](std::uint32_t, std::uint32_t) { return 0; })));
    EXPECT_FALSE(other->overrideLODDistance(7, 1.0));
    EXPECT_FALSE(other->overrideLODDistance(-1, 1.0));
    other->setScale(vector3df(2, 1, 2));
    EXPECT_EQ(other->getTerrainData().LODDistanceThreshold, (std::vector<double>{289, 1156, 4624, 7225}));

    // Before the first load the thresholds start from the computed ones.
    CTerrainSceneNode* early = addTerrain();
    EXPECT_TRUE(early->overrideLODDistance(2, 10.0));
    ASSERT_TRUE(load(early, greyPicture(33, 33, [](std::uint32_t, std::uint32_t) { return 0; })));
    EXPECT_EQ(early->getTerrainData().LODDistanceThreshold[2], 100.0);
    EXPECT_EQ(early->getTerrainData().LODDistanceThreshold[1], 1156.0);
}

TEST_F(TerrainLODTest, IndicesOfOnePatch)
{
    terrain->setCurrentLODOfPatches(0);
    terrain->setLODOfPatch(1, 0, 2);
    terrain->setLODOfPatch(3, 3, -1);
    const std::vector<int> before = lods();
    std::vector<unsigned int> v;
    // Level 1: 8² cells of 6 indices, in a vector of 17² x 6.
    EXPECT_EQ(terrain->getIndicesForPatch(v, 0, 0, 1), 384);
    EXPECT_EQ(v.size(), 1734u);
    EXPECT_EQ(lods(), before);
    // At one level for every patch nothing snaps: the edge row keeps every other vertex.
    EXPECT_EQ(std::vector<unsigned int>(v.begin(), v.begin() + 6),
              (std::vector<unsigned int>{130, 0, 132, 132, 0, 2}));
    EXPECT_EQ(terrain->getIndicesForPatch(v, 0, 0, -1), 1536);
    EXPECT_EQ(terrain->getIndicesForPatch(v, 3, 3, -1), -2);
    for (const auto& bad : {std::vector<int>{-1, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 4}, {0, 0, -2}})
        EXPECT_EQ(terrain->getIndicesForPatch(v, bad[0], bad[1], bad[2]), -1);
    EXPECT_EQ(lods(), before);
}

TEST_F(TerrainLODTest, LevelAccessorsRefuseOnlyWhatIsOutsideTheGrid)
{
    terrain->setCurrentLODOfPatches(1);
    EXPECT_EQ(terrain->getBoundingBox(0, 3).MaxEdge, vector3df(16, 0, 64));
    for (const auto& rs : {std::pair<int, int>{-1, 0}, {0, -1}, {4, 0}, {0, 4}})
    {
        EXPECT_EQ(terrain->getBoundingBox(rs.first, rs.second), core::aabbox3d<float>(0, 0, 0, 0, 0, 0));
        terrain->setLODOfPatch(rs.first, rs.second, 2);
    }
    EXPECT_EQ(lods(), std::vector<int>(16, 1));
    {
        // Any level is stored: one past the count (4 of 4), a negative one (not drawn), and levels
        // whose steps pass 2^31, which draw the patch as one cell with its far offsets counted as
        // 16. Patch (0, 2) at 31 has coarser neighbours at 40: at its lower z edge dx truncates
        // to a multiple of 2^40, 0, so e = a = 32, b = 32 + 16, f = 16 · 65 + 48.
        test::LogCapture log;
        terrain->setLODOfPatch(0, 0, 4);
        terrain->setLODOfPatch(0, 1, -2);
        std::vector<int> stored(16, 1);
        stored[0] = 4;
        stored[1] = -2;
        EXPECT_EQ(lods(), stored);
        std::vector<unsigned int> v;
        EXPECT_EQ(terrain->getIndicesForPatch(v, 0, 0, -1), 6);
        EXPECT_EQ(terrain->getIndicesForPatch(v, 0, 1, -1), -2);
        terrain->setCurrentLODOfPatches(40);
        terrain->setLODOfPatch(0, 2, 31);
        stored.assign(16, 40);
        stored[2] = 31;
        EXPECT_EQ(lods(), stored);
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ(terrain->getIndicesForPatch(v, 0, 0, -1), 6);
        EXPECT_EQ(std::vector<unsigned int>(v.begin(), v.begin() + 6),
                  (std::vector<unsigned int>{1040, 0, 1056, 1056, 0, 16}));
        EXPECT_EQ(terrain->getIndicesForPatch(v, 0, 2, -1), 6);
        EXPECT_EQ(std::vector<unsigned int>(v.begin(), v.begin() + 6),
                  (std::vector<unsigned int>{32, 32, 1088, 1088, 32, 48}));
        terrain->setCurrentLODOfPatches(1);
    }
    // A short vector sets the patches it holds, whatever their levels.
    terrain->setCurrentLODOfPatches(std::vector<int>{2, -1, 99, 3});
    std::vector<int> expected(16, 1);
    expected[0] = 2;
    expected[1] = -1;
    expected[2] = 99;
    expected[3] = 3;
    EXPECT_EQ(lods(), expected);
    std::vector<int> out(40, 7);
    EXPECT_EQ(terrain->getCurrentLODOfPatches(out), 16);
    EXPECT_EQ(out, expected);
}

TEST_F(TerrainLODTest, TheTerrainDrawsOnceAFrameWithTheIdentityWorld)
{
    terrain->getMesh()->setMaterial(0, makeMaterial(), nullptr);
    frameFrom(vector3df(32, 10, -40), vector3df(32, 0, 32));
    manager->drawAll();
    ASSERT_EQ(driver->draws.size(), 2u);
    for (const SDraw& draw : driver->draws)
    {
        EXPECT_EQ(draw.IndexCount, static_cast<std::uint32_t>(terrain->getIndicesToRender()));
        EXPECT_EQ(draw.IndexType, video::EIT_16BIT);
        EXPECT_EQ(draw.VertexCount, 65u * 65u);
        EXPECT_TRUE(draw.WorldIsIdentity);
    }
    EXPECT_GT(terrain->getIndicesToRender(), 0);

    // Without the registered marker only the world transform is set.
    core::CMatrix4<float> moved;
    moved.setTranslation(vector3df(1, 2, 3));
    driver->setTransform(video::ETS_WORLD, moved);
    terrain->render(nullptr);
    EXPECT_EQ(driver->getTransform(video::ETS_WORLD), core::IdentityMatrix);
    EXPECT_EQ(driver->draws.size(), 2u);
    // Any data that is not null draws, not only the marker the terrain registers with.
    int other = 0;
    terrain->render(&other);
    EXPECT_EQ(driver->draws.size(), 3u);

    // Without an active camera nothing registers.
    manager->setActiveCamera(nullptr);
    manager->drawAll();
    EXPECT_EQ(driver->draws.size(), 3u);
}

} // namespace
