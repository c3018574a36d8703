#include "BatchMeshFixture.h"

#include "engine/io/CAttributes.h"
#include "engine/os/Timer.h"
#include "engine/scene/CBatchSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"

#include <gtest/gtest.h>

namespace vitrel
{
namespace test
{
namespace
{

/// A null driver sharing the device driver's managers that records every draw's indices.
class DrawRecorder : public video::CNullDriver
{
public:
    explicit DrawRecorder(video::IVideoDriver* real) : CNullDriver(real) {}
    bool drawImpl(const boost::intrusive_ptr<const video::CVertexStreams>&, const video::CPrimitiveStream& ps,
                  video::CDriverBinding**) override
    {
        const std::uint16_t* idx =
            ps.IndexBuffer ? static_cast<const std::uint16_t*>(ps.IndexBuffer->getData()) : nullptr;
        Draws.emplace_back(idx, idx ? idx + ps.IndexCount : idx);
        return true;
    }
    std::vector<std::vector<std::uint16_t>> Draws;
};

/// A one-triangle segment centred at `c`: vertices c + (−1, −1, 0), c + (1, −1, 0), c + (0, 1, 0).
void addTriangle(testsupport::BatchRecord& r, std::uint32_t id, float x, float y, float z)
{
    const std::uint32_t v = r.vertexCount;
    const float p[9] = {x - 1, y - 1, z, x + 1, y - 1, z, x, y + 1, z};
    r.vertexData.insert(r.vertexData.end(), reinterpret_cast<const std::uint8_t*>(p),
                        reinterpret_cast<const std::uint8_t*>(p) + sizeof(p));
    r.vertexCount += 3;
    r.vertexEnd = r.vertexCount;
    testsupport::BatchSegment s;
    s.id = id;
    s.indexStart = static_cast<std::uint32_t>(r.indices.size());
    s.indexEnd = s.indexCapacityEnd = s.indexStart + 3;
    s.vertexStart = static_cast<std::uint16_t>(v);
    s.vertexEnd = s.vertexCapacityEnd = static_cast<std::uint16_t>(v + 3);
    r.segments.push_back(s);
    r.indices.insert(r.indices.end(), {v, v + 1, v + 2});
    r.staticCount = static_cast<std::uint16_t>(r.segments.size());
}

testsupport::BatchRecord emptyBatch(std::uint16_t material)
{
    testsupport::BatchRecord r;
    r.materialIndex = material;
    std::array<std::uint8_t, 30> map;
    map.fill(0xFF);
    map[0] = 0;
    r.maps = {map};
    r.streams = {{0, 6, 3}};
    return r;
}

// The camera sits at the origin looking along +z (near 1, far 3000; at z = 50 the side planes lie
// at x = ∓48.4 and the top and bottom ones at y = ∓36.3).
class BatchSceneNodeTest : public BatchMeshFixture
{
protected:
    void SetUp() override
    {
        BatchMeshFixture::SetUp();
        m_recorder.reset(new DrawRecorder(driver()));
        m_manager = new scene::CSceneManager(m_recorder.get(), nullptr, nullptr, nullptr, nullptr);
        m_camera =
            new scene::CCameraSceneNode(-1, core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 100));
        m_manager->getRootSceneNode()->addChild(m_camera);
        m_camera->drop();
        m_manager->setActiveCamera(m_camera);
    }
    void TearDown() override
    {
        m_manager->drop();
        m_recorder.reset();
        BatchMeshFixture::TearDown();
    }

    /// Solid batch 0: ids 0 (in view), 1 (left of the view), 2 (above it). Transparent batch 1
    /// (A): ids 3 at z = 60 and 4 at z = 50; transparent batch 2 (B): id 5 at z = 55.
    scene::CBatchSceneNode* addBatchNode()
    {
        testsupport::BatchMeshSet set;
        set.batches = {emptyBatch(0), emptyBatch(1), emptyBatch(1)};
        addTriangle(set.batches[0], 0, 0, 0, 50);
        addTriangle(set.batches[0], 1, -200, 0, 50);
        addTriangle(set.batches[0], 2, 0, 200, 50);
        addTriangle(set.batches[1], 3, 0, 0, 60);
        addTriangle(set.batches[1], 4, 0, 0, 50);
        addTriangle(set.batches[2], 5, 0, 0, 55);
        set.table = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}};
        boost::intrusive_ptr<scene::CBatchMesh> mesh(new scene::CBatchMesh());
        EXPECT_TRUE(load(*mesh, testsupport::writeBatchMeshSet(set, false, materialsLibrary())));
        auto* node = new scene::CBatchSceneNode(-1, mesh);
        m_manager->getRootSceneNode()->addChild(node);
        node->drop();
        node->setup(false, driver());
        return node;
    }

    /// One frame; the draws it made.
    std::vector<std::vector<std::uint16_t>> frame()
    {
        ++os::Timer::TickCount;
        m_recorder->Draws.clear();
        m_manager->drawAll();
        return m_recorder->Draws;
    }

    boost::intrusive_ptr<DrawRecorder> m_recorder;
    scene::CSceneManager* m_manager = nullptr;
    scene::CCameraSceneNode* m_camera = nullptr;
};

using Draws = std::vector<std::vector<std::uint16_t>>;

TEST_F(BatchSceneNodeTest, NothingRegistersBeforePostCompile)
{
    boost::intrusive_ptr<scene::CBatchMesh> mesh(new scene::CBatchMesh());
    ASSERT_TRUE(load(*mesh, testsupport::writeBatchMeshSet(twoBatches(), false, materialsLibrary())));
    auto* node = new scene::CBatchSceneNode(-1, mesh);
    m_manager->getRootSceneNode()->addChild(node);
    node->drop();
    node->setup(true, driver());
    m_manager->getRootSceneNode()->updateAbsolutePosition(true);
    EXPECT_TRUE(node->onRegisterSceneNode());
    for (int pass = 0; pass < 9; ++pass)
        EXPECT_EQ(m_manager->getRegisteredCount(static_cast<scene::E_SCENE_NODE_RENDER_PASS>(pass)), 0u);
}

TEST_F(BatchSceneNodeTest, SegmentsAreCulledAndTransparentRunsShareACall)
{
    scene::CBatchSceneNode* node = addBatchNode();
    EXPECT_EQ(node->getSolidBatchCount(), 1u);
    // Frustum box: only id 0 of the solid batch; the transparent segments back to front: A (z 60),
    // B (z 55), A (z 50): three calls.
    EXPECT_EQ(frame(), (Draws{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {3, 4, 5}}));

    // Three planes: the segment above the view stays; the one left of it goes.
    node->setSegmentCulling(scene::EAC_FRUSTUM_BOX_3);
    EXPECT_EQ(frame().front(), (std::vector<std::uint16_t>{0, 1, 2, 6, 7, 8}));

    // Without B, the two segments of A follow each other: one call.
    node->getBatchMesh()->getSegmentById(5)->Visible = 0;
    const Draws draws = frame();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1], (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));

    // A literal that is not listed reads as −1: with culling on nothing is listed or drawn.
    io::CAttributes attributes(nullptr);
    node->serializeAttributes(&attributes);
    EXPECT_STREQ(attributes.getEnum("SegmentAutomaticCulling"), "frustum_box_3");
    attributes.setAttribute("SegmentAutomaticCulling", "nonsense");
    node->deserializeAttributes(&attributes);
    EXPECT_EQ(node->getSegmentCulling(), -1);
    EXPECT_TRUE(frame().empty());
}

TEST_F(BatchSceneNodeTest, CachedIndicesAreGatheredOnlyWhenTheVisibleSetChanges)
{
    scene::CBatchSceneNode* node = addBatchNode();
    frame();
    const std::uint32_t first = node->getGatherCount();
    // The same visible set: the solid batch draws from its cache (transparent batches always gather).
    frame();
    const std::uint32_t transparentPerFrame = node->getGatherCount() - first;
    frame();
    EXPECT_EQ(node->getGatherCount() - first, 2 * transparentPerFrame);
    // Switching a segment on changes the set: the solid batch gathers again.
    node->setSegmentCulling(scene::EAC_OFF);
    const Draws draws = frame();
    EXPECT_EQ(node->getGatherCount() - first, 3 * transparentPerFrame + 1);
    EXPECT_EQ(draws.front(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Turning the cache off and on through attributes rebuilds it and gathers every solid batch.
    io::CAttributes attributes(nullptr);
    node->serializeAttributes(&attributes);
    attributes.setAttribute("HasVisibleIndexCache", false);
    node->deserializeAttributes(&attributes);
    EXPECT_FALSE(node->hasVisibleIndexCache());
    EXPECT_EQ(frame().front(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    attributes.setAttribute("HasVisibleIndexCache", true);
    node->deserializeAttributes(&attributes);
    EXPECT_TRUE(node->isBatchDirty(0));
    EXPECT_EQ(frame().front(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(BatchSceneNodeTest, CullingValuesTravelUnderTheirOwnLiterals)
{
    scene::CBatchSceneNode* node = addBatchNode();
    for (scene::E_CULLING_TYPE culling : {scene::EAC_OFF, scene::EAC_BOX, scene::EAC_FRUSTUM_BOX,
                                          scene::EAC_FRUSTUM_SPHERE, scene::EAC_FRUSTUM_BOX_3})
    {
        node->setSegmentCulling(culling);
        io::CAttributes attributes(nullptr);
        node->serializeAttributes(&attributes);
        node->setSegmentCulling(scene::EAC_OFF);
        node->deserializeAttributes(&attributes);
        EXPECT_EQ(node->getSegmentCulling(), culling);
    }
    EXPECT_EQ(node->getType(), scene::ESNT_BATCH);
    EXPECT_FALSE(node->getMaterial(3));
    EXPECT_EQ(node->getMaterialCount(), 3u);
}

} // namespace
} // namespace test
} // namespace vitrel
