/*
 * Compiles small scene subtrees into batch nodes and checks how their triangles are grouped. The
 * fixture builds a manager on the base fixture's driver and hangs a group node under its root; the
 * tests fill that group with one-triangle mesh buffers and pass it to compile(). The returned node
 * is not part of the scene, and the caller drops it when done. Grouping follows the materials:
 * library material 0 is solid and 1 is blending, so the two end up in separate batches with the
 * solid one first.
 */
#include "BatchMeshFixture.h"

#include "engine/scene/CBatchDriver.h"
#include "engine/scene/CBatchSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSceneManager.h"

#include <gtest/gtest.h>

namespace vitrel
{
namespace test
{
namespace
{

// Records what compile() reports per segment, so that a test can check the order and the arguments
// afterwards.
struct SUserCallback : scene::ISegmentCompileCallback
{
    void operator()(scene::CBatchMesh* mesh, void* data, const scene::SCompileInfo& info) override
    {
        // The pointer carries a small integer, not an address, so it is converted back and must
        // not be dereferenced.
        Ids.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)));
        Meshes.push_back(mesh);
        Managers.push_back(info.SceneManager);
    }
    std::vector<std::uint32_t> Ids;
    // Plain pointers that hold no reference. They may outlive their mesh, so they are fit for
    // comparison while the batch node is alive, not for use later.
    std::vector<scene::CBatchMesh*> Meshes;
    std::vector<scene::CSceneManager*> Managers;
};

class CompileTest : public BatchMeshFixture
{
protected:
    void SetUp() override
    {
        BatchMeshFixture::SetUp();
        // The base SetUp has to run first, because the manager is built on the driver it provides.
        m_manager = new scene::CSceneManager(driver(), nullptr, nullptr, nullptr, nullptr);
        m_group = new scene::CEmptySceneNode(-1);
        m_manager->getRootSceneNode()->addChild(m_group);
        // The root node's reference keeps the group alive from here on, so m_group stays valid
        // until the manager is dropped.
        m_group->drop();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the manager goes before the base fixture it was built on.
        m_manager->drop();
        BatchMeshFixture::TearDown();
    }

    /// A mesh node of one indexed triangle at x = `x`, drawn with library material `material`.
    scene::CMeshSceneNode* addMeshNode(float x, unsigned short material, int layer)
    {
        return addMeshNode(x, std::vector<unsigned short>{material}, layer);
    }

    /// A mesh node with one buffer of one indexed triangle at x = `x` per library material.
    scene::CMeshSceneNode* addMeshNode(float x, const std::vector<unsigned short>& materials, int layer)
    {
        boost::intrusive_ptr<scene::CMesh> mesh(new scene::CMesh());
        for (unsigned short material : materials)
            addTriangle(*mesh, x, material);
        // The node's own transform is the identity; triangles are told apart by the x written into
        // their vertices.
        auto* node = new scene::CMeshSceneNode(mesh, -1, core::vector3d<float>(0, 0, 0), core::quaternion(),
                                               core::vector3d<float>(1, 1, 1));
        node->setRenderingLayer(layer);
        m_group->addChild(node);
        node->drop();
        // The group owns the node after the drop, so callers get a borrowed pointer and must not
        // drop it.
        return node;
    }

    void addTriangle(scene::CMesh& mesh, float x, unsigned short material)
    {
        // Three vertices of three 4-byte floats make 36 bytes, hence the stride of 12 below; three
        // 16-bit indices make 6.
        std::uint8_t* v = new std::uint8_t[36];
        const float p[9] = {x, 0, 10, x + 1, 0, 10, x, 1, 10};
        std::memcpy(v, p, 36);
        std::uint8_t* ix = new std::uint8_t[6];
        const std::uint16_t indices[3] = {0, 1, 2};
        std::memcpy(ix, indices, 6);
        boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(0u);
        video::SVertexStream& s = *streams->getStreams();
        s.Buffer = driver()->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 36, v, true);
        s.ValueType = video::EVAVT_FLOAT;
        s.ComponentCount = 3;
        s.Stride = 12;
        streams->setVertexCount(3);
        video::CPrimitiveStream ps(
            driver()->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 6, ix, true), 0, 3, 0, 3,
            video::EIT_16BIT, video::EPT_TRIANGLES);
        // Passing false adopts the reference that creation gives. Adding another would keep the
        // buffer from being freed.
        boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(streams, ps, false), false);
        // this-> is needed because the parameter hides the fixture's method of the same name.
        boost::intrusive_ptr<video::CMaterial> m = this->material(material);
        mesh.addMeshBuffer(buffer, m,
                           video::CMaterialVertexAttributeMap::allocate(m->getMaterialRenderer(), streams));
    }

    scene::CSceneManager* m_manager = nullptr;
    scene::ISceneNode* m_group = nullptr;
};

TEST_F(CompileTest, AnEmptySubtreeGivesAnEmptyBatchNode)
{
    scene::CBatchSceneNode* node = m_manager->compile(m_group, nullptr, false, nullptr, nullptr, 0u);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getID(), -1);
    // The result is detached from the scene it was compiled from, so it has no manager yet.
    EXPECT_EQ(node->getSceneManager(), nullptr);
    EXPECT_EQ(node->getBatchMesh()->getMeshBufferCount(), 0u);
    node->drop();
}

TEST_F(CompileTest, MeshNodesBecomeBatchesAndSegments)
{
    // The blending nodes, on layer 3, and the solid ones, on layer 5, alternate, so equal
    // materials have to be gathered across the group. The fifth node is hidden and must add
    // nothing: four segments, not five.
    addMeshNode(0, 1, 3);
    addMeshNode(2, 0, 5);
    addMeshNode(4, 1, 3);
    addMeshNode(6, 0, 5);
    addMeshNode(8, 0, 5)->setVisible(false);
    SUserCallback user;
    // The second round repeats the compilation on the same manager, so state left over from the
    // first would show up as extra batches, segments or ids.
    for (int round = 0; round < 2; ++round)
    {
        user.Ids.clear();
        scene::CBatchSceneNode* node = m_manager->compile(m_group, nullptr, false, &user, nullptr, 0u);
        const scene::CBatchMesh& mesh = *node->getBatchMesh();
        // Solid and blending materials cannot share a batch: two batches of two segments.
        ASSERT_EQ(mesh.getMeshBufferCount(), 2u) << round;
        EXPECT_EQ(mesh.getSegmentCount(), 4u);
        // Solid batches come first, so this count is also the index of the first blending batch,
        // here 1.
        EXPECT_EQ(node->getSolidBatchCount(), 1u);
        EXPECT_FALSE(scene::CBatchMesh::isTransparent(mesh.getMaterial(0).get()));
        EXPECT_TRUE(scene::CBatchMesh::isTransparent(mesh.getMaterial(1).get()));
        EXPECT_EQ(std::string(mesh.getMaterial(0)->getName()).size(), 14u);
        for (std::uint32_t b = 0; b < 2; ++b)
        {
            const scene::CBatchMesh::SBatch& batch = mesh.getBatches()[b];
            EXPECT_EQ(batch.getSegmentCount(), 2u);
            // Two triangles of three indices were merged into one index range.
            EXPECT_EQ(batch.MeshBuffer->getPrimitiveStream().IndexCount, 6u);
            const std::int16_t layer = mesh.getSegment(batch.FirstSegment)->RenderingLayer;
            // The solid batch leads although its layer, 5, is the higher one, and segments keep
            // the layer of the node they came from.
            EXPECT_EQ(layer, b == 0 ? 5 : 3);
        }
        EXPECT_EQ(user.Ids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
        // Managers and Meshes are not cleared between rounds, so the last entry is the one that
        // belongs to this compilation.
        EXPECT_EQ(user.Managers.back(), m_manager);
        EXPECT_EQ(user.Meshes.back(), node->getBatchMesh().get());
        // The compile buffer is released: the next compilation starts with a fresh one.
        EXPECT_EQ(m_manager->getBatchDriver()->getCurrentBatchBuffer(), nullptr);
        // After compiling, the manager must be back on its real driver, or later drawing would go
        // elsewhere.
        EXPECT_EQ(m_manager->getCurrentDriver(), driver());
        node->drop();
    }
}

// A mesh with a solid and a blending buffer is captured once: one segment per buffer, each in the
// batch of its material, and both buffers' triangles are in the batches.
TEST_F(CompileTest, AMixedMeshIsCapturedOnceWithAllItsBuffers)
{
    addMeshNode(0, std::vector<unsigned short>{0, 1}, 0);
    scene::CBatchSceneNode* node = m_manager->compile(m_group, nullptr, false, nullptr, nullptr, 0u);
    const scene::CBatchMesh& mesh = *node->getBatchMesh();
    ASSERT_EQ(mesh.getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh.getSegmentCount(), 2u);
    for (std::uint32_t b = 0; b < 2; ++b)
    {
        EXPECT_EQ(mesh.getBatches()[b].getSegmentCount(), 1u) << b;
        // Three indices are one triangle. Capturing the mesh once for the solid and again for the
        // blending buffer would show here as six, or as extra segments above.
        EXPECT_EQ(mesh.getBatches()[b].MeshBuffer->getPrimitiveStream().IndexCount, 3u) << b;
    }
    EXPECT_FALSE(scene::CBatchMesh::isTransparent(mesh.getMaterial(0).get()));
    EXPECT_TRUE(scene::CBatchMesh::isTransparent(mesh.getMaterial(1).get()));
    node->drop();
}

} // namespace
} // namespace test
} // namespace vitrel
