#include "BatchMeshFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace vitrel
{
namespace test
{
namespace
{

class BatchMeshTest : public BatchMeshFixture
{
protected:
    /// Geometry of `segments` one-triangle segments: vertex v at (v, 10 v, 100 v), interleaved
    /// position-only, indices of segment k: 3k+2, 3k, 3k+1.
    boost::intrusive_ptr<scene::CMeshBuffer> geometry(std::uint32_t segments)
    {
        const std::uint32_t vertices = 3 * segments;
        std::uint8_t* v = new std::uint8_t[vertices * 12];
        for (std::uint32_t i = 0; i < vertices; ++i)
        {
            const float p[3] = {float(i), 10.0f * i, 100.0f * i};
            std::memcpy(v + 12 * i, p, 12);
        }
        std::uint8_t* ix = new std::uint8_t[vertices * 2];
        std::uint16_t* idx = reinterpret_cast<std::uint16_t*>(ix);
        for (std::uint32_t k = 0; k < segments; ++k)
        {
            idx[3 * k] = static_cast<std::uint16_t>(3 * k + 2);
            idx[3 * k + 1] = static_cast<std::uint16_t>(3 * k);
            idx[3 * k + 2] = static_cast<std::uint16_t>(3 * k + 1);
        }
        boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(0u);
        video::SVertexStream& s = *streams->getStreams();
        s.Buffer =
            driver()->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, vertices * 12, v, true);
        s.ValueType = video::EVAVT_FLOAT;
        s.ComponentCount = 3;
        s.Stride = 12;
        streams->setVertexCount(vertices);
        streams->updateHomogeneityInternal(false);
        video::CPrimitiveStream ps(
            driver()->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, vertices * 2, ix, true), 0,
            vertices, 0, vertices, video::EIT_16BIT, video::EPT_TRIANGLES);
        return boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, ps, false), false);
    }

    /// The positions the indices of segment `id` reach, in index order.
    static std::vector<float> reached(scene::CBatchMesh& mesh, std::uint32_t id)
    {
        const scene::CBatchMesh::SSegment* s = mesh.getSegmentById(id);
        const scene::CMeshBuffer& mb = *mesh.getMeshBuffer(s->getBatch());
        const float* v = static_cast<const float*>(mb.getVertexStreams()->getStreams()->Buffer->getData());
        const std::uint16_t* idx =
            static_cast<const std::uint16_t*>(mb.getPrimitiveStream().IndexBuffer->getData());
        std::vector<float> out;
        for (std::uint32_t i = s->IndexStart; i < s->IndexEnd; ++i)
        {
            EXPECT_GE(idx[i], s->VertexStart);
            EXPECT_LT(idx[i], s->VertexEnd);
            out.insert(out.end(), v + 3 * idx[i], v + 3 * idx[i] + 3);
        }
        return out;
    }
};

TEST_F(BatchMeshTest, SegmentsFollowEachOtherInsideTheirBatch)
{
    scene::CBatchMesh mesh;
    EXPECT_EQ(mesh.addBatch(), 0u);
    EXPECT_EQ(mesh.addSegment(4, 6, 3), 0u);
    EXPECT_EQ(mesh.addSegment(5, 9, -2), 1u);
    EXPECT_EQ(mesh.addBatch(), 1u);
    EXPECT_EQ(mesh.addSegment(7, 12, 0), 2u);
    const scene::CBatchMesh::SSegment* a = mesh.getSegment(0);
    const scene::CBatchMesh::SSegment* b = mesh.getSegment(1);
    const scene::CBatchMesh::SSegment* c = mesh.getSegment(2);
    EXPECT_EQ(a->VertexStart, 0u);
    EXPECT_EQ(a->IndexStart, 0u);
    EXPECT_EQ(b->VertexStart, 4u);
    EXPECT_EQ(b->VertexEnd, 9u);
    EXPECT_EQ(b->VertexCapacityEnd, 9u);
    EXPECT_EQ(b->IndexStart, 6u);
    EXPECT_EQ(b->IndexEnd, 15u);
    EXPECT_EQ(b->RenderingLayer, -2);
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(b->getBatch(), 0u);
    EXPECT_EQ(b->getPosition(), 1u);
    EXPECT_EQ(c->VertexStart, 0u);
    EXPECT_EQ(c->IndexStart, 0u);
    EXPECT_EQ(c->getBatch(), 1u);
    EXPECT_EQ(mesh.getBatches()[1].FirstSegment, 2u);
    // Indices past the batches answer null and change nothing.
    EXPECT_FALSE(mesh.getMaterial(2));
    EXPECT_FALSE(mesh.getMeshBuffer(2));
    mesh.setMaterial(2, material(0), nullptr);
    EXPECT_FALSE(mesh.getMaterial(1));
    EXPECT_EQ(mesh.getSegmentStride(), 44u);
}

// Without a bake the new source only sets the segment's ends: vertex start + the source's vertex
// range, index start + 3 per source triangle; no material or batch buffer is needed for that.
TEST_F(BatchMeshTest, UpdateWithoutBakeOnlyResizesTheSegment)
{
    scene::CBatchMesh mesh;
    mesh.addBatch();
    mesh.addSegment(4, 6, 0);
    mesh.addSegment(5, 9, 0);
    boost::intrusive_ptr<scene::CMeshBuffer> source = geometry(2); // vertices 0..6, two triangles
    mesh.updateSegmentContent(reinterpret_cast<void*>(std::uintptr_t(1)), source.get(), 0, true, nullptr,
                              nullptr, driver());
    const scene::CBatchMesh::SSegment* s = mesh.getSegmentById(1);
    EXPECT_EQ(s->VertexStart, 4u);
    EXPECT_EQ(s->VertexEnd, 10u);
    EXPECT_EQ(s->IndexStart, 6u);
    EXPECT_EQ(s->IndexEnd, 12u);
    // A bake without a material rebuilds nothing and leaves the ranges.
    boost::intrusive_ptr<scene::CMeshBuffer> larger = geometry(3);
    mesh.updateSegmentContent(reinterpret_cast<void*>(std::uintptr_t(1)), larger.get(), 1, false, nullptr,
                              nullptr, driver());
    EXPECT_EQ(s->VertexEnd, 10u);
    EXPECT_EQ(s->IndexEnd, 12u);
}

TEST_F(BatchMeshTest, SetBufferClonesTheMaterialUnderARandomName)
{
    scene::CBatchMesh mesh;
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    boost::intrusive_ptr<video::CMaterial> source = material(0);
    mesh.setBuffer(0, geometry(1), source);
    boost::intrusive_ptr<video::CMaterial> clone = mesh.getMaterial(0);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone, source);
    EXPECT_EQ(clone->getMaterialRenderer(), source->getMaterialRenderer());
    const std::string name = clone->getName();
    EXPECT_EQ(name.size(), 14u);
    for (char ch : name)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << name;
    ASSERT_TRUE(mesh.getMaterialVertexAttributeMap(0));
    EXPECT_EQ(scene::getNbVertexAttributeMapsDataSize(mesh.getMaterialVertexAttributeMap(0)), 1u);
}

TEST_F(BatchMeshTest, MixedBatchPutsStaticSegmentsAndGeometryFirst)
{
    scene::CBatchMesh mesh;
    mesh.addBatch();
    for (int k = 0; k < 4; ++k)
        mesh.addSegment(3, 3, static_cast<std::int16_t>(k));
    mesh.setBuffer(0, geometry(4), material(0));
    std::vector<std::vector<float>> before;
    for (std::uint32_t id = 0; id < 4; ++id)
        before.push_back(reached(mesh, id));
    // Segments 0 and 2 move with a source: dynamic, static, dynamic, static.
    boost::intrusive_ptr<scene::CMeshBuffer> source = geometry(1);
    core::aabbox3d<float> nodeBox(-5, -5, -5, 5, 5, 5);
    for (std::uint32_t id : {0u, 2u})
    {
        mesh.getSegment(id)->Source = source.get();
        mesh.getSegment(id)->Box = &nodeBox;
    }
    EXPECT_EQ(mesh.sort(driver()), 1u);
    const scene::CBatchMesh::SBatch& batch = mesh.getBatches()[0];
    EXPECT_EQ(batch.StaticSegmentCount, 2u);
    EXPECT_EQ(mesh.getDynamicBatchCount(), 1u);
    EXPECT_TRUE(batch.MeshBuffer->hasPerSegmentBounds());
    const std::uint32_t order[4] = {1, 3, 0, 2};
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        const scene::CBatchMesh::SSegment* s = mesh.getSegment(k);
        EXPECT_EQ(s->Id, order[k]);
        EXPECT_EQ(s->getPosition(), k);
        EXPECT_EQ(s->VertexStart, 3 * k);
        EXPECT_EQ(s->VertexEnd, 3 * k + 3);
        EXPECT_EQ(s->IndexStart, 3 * k);
        EXPECT_EQ(s->RenderingLayer, static_cast<std::int16_t>(order[k]));
    }
    for (std::uint32_t id = 0; id < 4; ++id)
        EXPECT_EQ(reached(mesh, id), before[id]) << id;
    // Static segments got boxes of the mesh; dynamic ones keep their node's box.
    EXPECT_FALSE(mesh.getSegment(0)->OwnsBox);
    EXPECT_EQ(mesh.getSegment(2)->Box, &nodeBox);
    // The whole box holds the static geometry (vertices 3-5 and 9-11) and the node box.
    mesh.initStaticSegmentBoundingBoxes();
    const core::aabbox3d<float>& box = mesh.getBoundingBox();
    EXPECT_EQ(box.MinEdge, core::vector3d<float>(-5, -5, -5));
    EXPECT_EQ(box.MaxEdge, core::vector3d<float>(11, 110, 1100));
}

// Whole vertices of the shared buffer move, whatever the streams' offsets inside a vertex: here
// the position lies behind the normal, at byte 12 of a 24-byte vertex.
TEST_F(BatchMeshTest, MixedBatchMovesWholeVerticesOfTheSharedBuffer)
{
    // Two one-triangle segments; vertex v holds the normal (v, v, v) then the position
    // (10 v, 20 v, 30 v).
    std::uint8_t* v = new std::uint8_t[6 * 24];
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        const float vertex[6] = {float(i), float(i), float(i), 10.0f * i, 20.0f * i, 30.0f * i};
        std::memcpy(v + 24 * i, vertex, 24);
    }
    std::uint8_t* ix = new std::uint8_t[12];
    const std::uint16_t indices[6] = {2, 0, 1, 5, 3, 4};
    std::memcpy(ix, indices, 12);
    boost::intrusive_ptr<video::IBuffer> vb =
        driver()->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 6 * 24, v, true);
    boost::intrusive_ptr<video::CVertexStreams> streams =
        video::CVertexStreams::allocate(1u << video::EVA_NORMAL);
    for (std::uint32_t k = 0; k < 2; ++k)
    {
        video::SVertexStream& s = streams->getStreams()[k];
        s.Buffer = vb;
        s.Offset = k == 0 ? 12 : 0;
        s.ValueType = video::EVAVT_FLOAT;
        s.ComponentCount = 3;
        s.Stride = 24;
    }
    streams->setVertexCount(6);
    streams->updateHomogeneityInternal(false);
    video::CPrimitiveStream ps(
        driver()->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 12, ix, true), 0, 6, 0, 6,
        video::EIT_16BIT, video::EPT_TRIANGLES);
    scene::CBatchMesh mesh;
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    mesh.addSegment(3, 3, 1);
    mesh.setBuffer(
        0, boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, ps, false), false),
        material(0));
    boost::intrusive_ptr<scene::CMeshBuffer> source = geometry(1);
    core::aabbox3d<float> nodeBox(-5, -5, -5, 5, 5, 5);
    mesh.getSegment(0)->Source = source.get();
    mesh.getSegment(0)->Box = &nodeBox;
    mesh.sort(driver());

    // Segment 1 (static) now leads with vertices 0-2, segment 0 (dynamic) follows with 3-5.
    const float* out = static_cast<const float*>(vb->getData());
    const std::uint16_t* idx = static_cast<const std::uint16_t*>(ps.IndexBuffer->getData());
    const float expected[6] = {3, 4, 5, 0, 1, 2};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        const float* vertex = out + 6 * i;
        EXPECT_EQ(vertex[0], expected[i]) << "normal of vertex " << i;
        EXPECT_EQ(vertex[2], expected[i]) << "normal of vertex " << i;
        EXPECT_EQ(vertex[3], 10 * expected[i]) << "position of vertex " << i;
        EXPECT_EQ(vertex[5], 30 * expected[i]) << "position of vertex " << i;
    }
    EXPECT_EQ(std::vector<std::uint16_t>(idx, idx + 6), (std::vector<std::uint16_t>{2, 0, 1, 5, 3, 4}));
}

// After the sort the static records take the entries of the static box array in storage order,
// wherever their batches stand; a second sort keeps the entries' values.
TEST_F(BatchMeshTest, StaticRecordsTakeTheStaticBoxesInStorageOrder)
{
    scene::CBatchMesh mesh;
    // Batch 0 (glass) holds storage positions 0 and 1, batch 1 (solid) position 2; the sort puts
    // the solid batch first.
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    mesh.addSegment(3, 3, 0);
    mesh.setBuffer(0, geometry(2), material(1));
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    mesh.setBuffer(1, geometry(1), material(0));
    EXPECT_EQ(mesh.sort(driver()), 1u);
    EXPECT_EQ(mesh.getBatches()[0].FirstSegment, 2u);
    const core::aabbox3d<float>* first = mesh.getSegment(0)->Box;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mesh.getSegment(1)->Box, first + 1);
    EXPECT_EQ(mesh.getSegment(2)->Box, first + 2);
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_FALSE(mesh.getSegment(k)->OwnsBox);

    // Position 2's triangle is (0,0,0) (1,10,100) (2,20,200).
    mesh.initStaticSegmentBoundingBoxes();
    mesh.sort(driver());
    EXPECT_EQ(mesh.getSegment(2)->Box->MaxEdge, core::vector3d<float>(2, 20, 200));
    EXPECT_EQ(mesh.getSegment(2)->Box->MinEdge, core::vector3d<float>(0, 0, 0));
}

TEST_F(BatchMeshTest, TransparentBatchesGoBehindTheSolidOnes)
{
    scene::CBatchMesh mesh;
    const unsigned short kinds[4] = {0, 1, 0, 1}; // A solid, B glass, C solid, D glass
    for (std::uint32_t b = 0; b < 4; ++b)
    {
        mesh.addBatch();
        mesh.addSegment(3, 3, static_cast<std::int16_t>(b));
        mesh.setBuffer(b, geometry(1), material(kinds[b]));
    }
    std::vector<video::CMaterial*> before;
    for (std::uint32_t b = 0; b < 4; ++b)
        before.push_back(mesh.getMaterial(b).get());
    std::uint32_t order[4];
    // Worked by hand: B swaps with D, then D with C: A C D B.
    EXPECT_EQ(mesh.sortBatches(driver(), order), 2u);
    EXPECT_EQ(std::vector<std::uint32_t>(order, order + 4), (std::vector<std::uint32_t>{0, 2, 3, 1}));
    for (std::uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(mesh.getMaterial(b).get(), before[order[b]]);

    scene::CBatchMesh solid;
    for (std::uint32_t b = 0; b < 3; ++b)
    {
        solid.addBatch();
        solid.addSegment(3, 3, static_cast<std::int16_t>(b));
        solid.setBuffer(b, geometry(1), material(0));
    }
    std::vector<video::CMaterial*> solidBefore;
    for (std::uint32_t b = 0; b < 3; ++b)
        solidBefore.push_back(solid.getMaterial(b).get());
    EXPECT_EQ(solid.sort(driver()), 3u);
    for (std::uint32_t b = 0; b < 3; ++b)
        EXPECT_EQ(solid.getMaterial(b).get(), solidBefore[b]);
    // After the sort every segment's info entry names its new batch.
    EXPECT_EQ(mesh.sort(driver()), 2u);
    for (std::uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(mesh.getSegment(mesh.getBatches()[b].FirstSegment)->getBatch(), b);
}

TEST_F(BatchMeshTest, ABatchWithoutStaticSegmentsAddsTheDefaultBox)
{
    scene::CBatchMesh mesh;
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    mesh.setBuffer(0, geometry(1), material(0));
    mesh.addBatch();
    mesh.setBuffer(1, geometry(1), material(0));
    mesh.sort(driver());
    EXPECT_EQ(mesh.getDynamicBatchCount(), 1u);
    mesh.updateBoundingBox();
    // Vertices (0,0,0) (1,10,100) (2,20,200) merged with (−1,−1,−1)-(1,1,1).
    EXPECT_EQ(mesh.getStaticBoundingBox().MinEdge, core::vector3d<float>(-1, -1, -1));
    EXPECT_EQ(mesh.getStaticBoundingBox().MaxEdge, core::vector3d<float>(2, 20, 200));
}

} // namespace
} // namespace test
} // namespace vitrel
