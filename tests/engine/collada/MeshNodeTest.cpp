/*
 * Tests how a mesh built from a geometry record behaves, on its own and under a scene node, with a
 * driver and a manager that log what reaches them. A case usually writes geometries with `open`,
 * turns one into a mesh with `build` and hands it to `addNode`, in that order. From there
 * `onRegisterSceneNode` ends in the manager's list and `render` in the driver's log, and both are
 * compared with exact expected entries. Either path names a buffer by its index + 1, passed as the
 * data pointer, so null names no buffer.
 */
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CMesh.h"
#include "engine/collada/CMeshSceneNode.h"
#include "engine/collada/CSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullShaderManager.h"
#include "tests/engine/collada/MeshFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;
using test::triangleGeometry;

/// One call of `registerNodeForRendering`.
struct SRegistration
{
    scene::ISceneNode* Node;
    // A plain pointer that holds no reference: good for comparing while the mesh keeps the
    // material.
    video::CMaterial* Material;
    // The data pointer as a number: 3 stands for buffer 2.
    std::uintptr_t Data;
    scene::E_SCENE_NODE_RENDER_PASS Pass;
    int Layer;
};

/// A scene manager that records registrations instead of listing them.
class CRecordingManager : public scene::CSceneManager
{
public:
    explicit CRecordingManager(video::IVideoDriver* driver)
        : CSceneManager(driver, nullptr, nullptr, nullptr, nullptr)
    {
    }
    bool registerNodeForRendering(scene::ISceneNode* node, const intrusive_ptr<video::CMaterial>& material,
                                  void* data, scene::E_SCENE_NODE_RENDER_PASS pass,
                                  const core::vector3d<float>*, int layer) override
    {
        // The data is stored as an integer and never followed, because it carries a number and not
        // an address.
        Registrations.push_back({node, material.get(), reinterpret_cast<std::uintptr_t>(data), pass, layer});
        return true;
    }
    std::vector<SRegistration> Registrations;
};

/// A driver that logs world transforms, materials and draws.
class CDrawLogDriver : public test::CBufferDriver
{
public:
    void setTransform(video::E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override
    {
        // The state is logged by its number, which gives the `transform 1` of the expected logs.
        // The call still goes on to the null driver, so the log adds to its handling and does not
        // replace it.
        Log.push_back("transform " + std::to_string(static_cast<int>(state)));
        CNullDriver::setTransform(state, matrix);
    }
    bool drawImpl(const intrusive_ptr<const video::CVertexStreams>& streams, const video::CPrimitiveStream& p,
                  video::CDriverBinding**) override
    {
        // Null streams are logged as 0 vertices, so such a draw shows up as a wrong log entry and
        // not as a crash.
        Log.push_back("draw " + std::to_string(p.IndexCount) + " of " +
                      std::to_string(streams ? streams->getVertexCount() : 0));
        return true;
    }
    std::vector<std::string> Log;
};

class MeshNodeTest : public test::MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // Replaces the buffer driver the base class has just made. Both pointers share this one
        // object: inherited code uses `m_driver`, and `m_drawDriver` reaches the log without a
        // cast.
        m_drawDriver.reset(new CDrawLogDriver());
        m_driver = m_drawDriver;
        auto* shaders = static_cast<video::CNullShaderManager*>(m_driver->getShaderManager());
        m_shader = shaders->createShader("mesh");
        m_sceneManager = new CRecordingManager(m_driver.get());
    }
    void TearDown() override
    {
        // The manager goes first, while the database and driver its nodes' meshes were built with
        // still exist; the base class gives those up last.
        m_sceneManager->drop();
        m_shader.reset();
        m_drawDriver.reset();
        MeshFixture::TearDown();
    }

    /// A material of a one-pass renderer, blending or not.
    intrusive_ptr<video::CMaterial> material(bool blend)
    {
        video::detail::renderpass::SRenderState state;
        // This one bit is the only state that differs between the two kinds of material. It is
        // what moves a buffer from pass 4 to pass 8 in the registration test.
        state.setBits(1, 16, 1, blend ? 1u : 0u);
        auto renderer =
            video::CMaterialRenderer::allocate(m_driver.get(), 1, "effect", {{"main", {{state, m_shader}}}});
        return video::CMaterial::allocate(renderer, blend ? "blend" : "solid", 0);
    }

    /// A mesh node under the manager's root showing `mesh`; the root holds it.
    collada::CMeshSceneNode* addNode(const intrusive_ptr<collada::IMesh>& mesh)
    {
        scene::ISceneNode* node =
            collada::CColladaDatabase::DefaultFactory.createMeshNode(m_database, mesh, nullptr);
        m_sceneManager->getRootSceneNode()->addChild(node);
        // Gives up the creator's reference once the root has its own. The returned pointer is
        // therefore valid only while the node stays in the scene.
        node->drop();
        return static_cast<collada::CMeshSceneNode*>(node);
    }

    intrusive_ptr<collada::IMesh> build(const char* id = "tri")
    {
        // Looks the id up in whatever file `open` loaded last, so a second `open` changes what the
        // same id finds.
        return collada::CColladaDatabase::DefaultFactory.createGeometry(m_database, m_driver.get(),
                                                                        m_database.getGeometry(id));
    }

    intrusive_ptr<CDrawLogDriver> m_drawDriver;
    intrusive_ptr<video::IShader> m_shader;
    CRecordingManager* m_sceneManager = nullptr;
};

TEST_F(MeshNodeTest, MeshesOfOneGeometryShareBuffersWhenTheFactorySaysSo)
{
    testsupport::VdaeGeometry g = triangleGeometry();
    // Two groups with the same content, to show that sharing works between meshes and not between
    // equal groups of one mesh.
    g.groups.push_back(g.groups[0]);
    testsupport::VdaeGeometry empty = triangleGeometry("empty");
    empty.groups.clear();
    // With no groups there is nothing to draw, so the box can be checked as coming from the record
    // alone.
    const float low[3] = {-2, -3, -4}, high[3] = {5, 6, 7};
    std::copy(low, low + 3, empty.min);
    std::copy(high, high + 3, empty.max);
    open({g, empty});

    // Differs from the default factory in this one answer, so any difference between `c` and `a`
    // comes from it.
    struct CNoSharing : collada::CColladaFactory
    {
        bool isSharingMeshBuffers(const collada::CColladaDatabase&, collada::SGeometry*) override
        {
            return false;
        }
    } noSharing;
    const intrusive_ptr<collada::IMesh> a = build(), b = build();
    const intrusive_ptr<collada::IMesh> c =
        noSharing.createGeometry(m_database, m_driver.get(), m_database.getGeometry("tri"));
    ASSERT_EQ(a->getMeshBufferCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(a->getMeshBuffer(i), b->getMeshBuffer(i));
        EXPECT_NE(a->getMeshBuffer(i), c->getMeshBuffer(i));
    }
    EXPECT_NE(a->getMeshBuffer(0), a->getMeshBuffer(1));
    EXPECT_EQ(a->getType(), 0);
    EXPECT_STREQ(a->getObjectID().c_str(), "tri");
    // The box is the record's, not one computed from the vertices: they span 0 to 1 in x and y,
    // while the record says -1 to 1 and 0 to 2.
    EXPECT_EQ(a->getBoundingBox(), core::aabbox3d<float>(-1, 0, 0, 1, 2, 0));

    const intrusive_ptr<collada::IMesh> none = build("empty");
    EXPECT_EQ(none->getMeshBufferCount(), 0u);
    EXPECT_EQ(none->getBoundingBox(), core::aabbox3d<float>(-2, -3, -4, 5, 6, 7));
    // With no buffers even index 0 is out of range, and the getters answer with null.
    EXPECT_FALSE(none->getMeshBuffer(0));
    EXPECT_FALSE(none->getMaterial(0));
    EXPECT_FALSE(none->getMaterialVertexAttributeMap(0));
    none->setMaterial(0, material(false), nullptr); // out of range: nothing
    EXPECT_FALSE(none->getMaterial(0));
}

TEST_F(MeshNodeTest, AClonesSharesEverythingButItsIdAndMaterialChanges)
{
    open({triangleGeometry()});
    const intrusive_ptr<collada::IMesh> source = build();
    const intrusive_ptr<video::CMaterial> solid = material(false), blend = material(true);
    source->setMaterial(0, solid, nullptr);
    // Set on the source so that the clone's false below proves the ready flag is not copied;
    // without this line both would be false anyway.
    source->setBufferReady(0, true);
    const intrusive_ptr<scene::IMesh> copy = source->clone();
    auto* clone = static_cast<collada::CMesh*>(copy.get());
    EXPECT_EQ(clone->getMeshBuffer(0), source->getMeshBuffer(0));
    EXPECT_EQ(clone->getMaterial(0), solid);
    EXPECT_STREQ(clone->getObjectID().c_str(), "");
    EXPECT_FALSE(clone->isBufferReady(0));
    EXPECT_EQ(clone->getBoundingBox(), source->getBoundingBox());
    // The buffers are shared but the material slots are not: the source must still show the solid
    // material after this.
    clone->setMaterial(0, blend, nullptr);
    EXPECT_EQ(source->getMaterial(0), solid);
}

// Each buffer with a material registers in the pass its first pass asks for, with its index + 1;
// a shadow caster registers each once more in pass 7. A buffer without material is left out.
TEST_F(MeshNodeTest, BuffersRegisterInTheirPasses)
{
    testsupport::VdaeGeometry g = triangleGeometry();
    g.groups.assign(3, g.groups[0]);
    open({g});
    const intrusive_ptr<collada::IMesh> mesh = build();
    const intrusive_ptr<video::CMaterial> solid = material(false), blend = material(true);
    // Buffer 1 is left without a material on purpose. The data values then jump from 1 to 3, which
    // shows that they follow the buffer index and not the count of registrations.
    mesh->setMaterial(0, blend, nullptr);
    mesh->setMaterial(2, solid, nullptr);
    collada::CMeshSceneNode* node = addNode(mesh);

    struct SRow
    {
        bool shadowCaster;
        std::vector<std::pair<int, std::uintptr_t>> expected; // pass, data
    };
    // Order matters: a caster's pass 7 entry comes straight after the same buffer's own pass,
    // before the next buffer.
    const SRow rows[] = {
        {false, {{8, 1}, {4, 3}}},
        {true, {{8, 1}, {7, 1}, {4, 3}, {7, 3}}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.shadowCaster);
        node->setNodeHierarchyAsShadowCaster(row.shadowCaster);
        // The manager only appends, so entries of the row before would be counted again without
        // this.
        m_sceneManager->Registrations.clear();
        EXPECT_TRUE(node->onRegisterSceneNode());
        ASSERT_EQ(m_sceneManager->Registrations.size(), row.expected.size());
        for (std::size_t i = 0; i < row.expected.size(); ++i)
        {
            const SRegistration& r = m_sceneManager->Registrations[i];
            EXPECT_EQ(r.Node, node);
            EXPECT_EQ(r.Pass, row.expected[i].first);
            EXPECT_EQ(r.Data, row.expected[i].second);
            EXPECT_EQ(r.Material, (r.Data == 1 ? blend : solid).get());
            EXPECT_EQ(r.Layer, INT_MAX);
        }
    }
}

TEST_F(MeshNodeTest, RenderDrawsTheBufferItsDataNames)
{
    testsupport::VdaeGeometry g = triangleGeometry();
    g.groups.push_back(g.groups[0]);
    // Two indices and another primitive make this group's draw differ from group 0's, so the log
    // tells which buffer was drawn.
    g.groups[1].indices = {0, 1};
    g.groups[1].primitive = 2;
    open({g});
    const intrusive_ptr<collada::IMesh> mesh = build();
    mesh->setMaterial(1, material(false), nullptr);
    collada::CMeshSceneNode* node = addNode(mesh);

    // Null data names no buffer: the transform is set and nothing is drawn.
    node->render(nullptr);
    EXPECT_EQ(m_drawDriver->Log, std::vector<std::string>({"transform 1"}));
    m_drawDriver->Log.clear();
    // Data 2 is buffer 1, logged as 2 indices out of the 3 vertices in its streams.
    node->render(reinterpret_cast<void*>(2));
    EXPECT_EQ(m_drawDriver->Log, std::vector<std::string>({"transform 1", "draw 2 of 3"}));
    // Buffer 0 has no material: only the transform is set.
    m_drawDriver->Log.clear();
    node->render(reinterpret_cast<void*>(1));
    EXPECT_EQ(m_drawDriver->Log, std::vector<std::string>({"transform 1"}));
    // The answer is 3, the geometry's vertices, although the draw takes only 2 indices.
    EXPECT_EQ(node->getRenderVertexCount(reinterpret_cast<void*>(2)), 3);
}

TEST_F(MeshNodeTest, TheNodeReportsItsMeshAndKeepsIt)
{
    open({triangleGeometry()});
    const intrusive_ptr<collada::IMesh> mesh = build();
    collada::CMeshSceneNode* node = addNode(mesh);
    EXPECT_EQ(node->getType(), scene::makeSceneNodeTypeCode('d', 'a', 'e', 'm'));
    EXPECT_STREQ(node->getUID(), "tri");
    EXPECT_EQ(node->getMaterialCount(), 1u);
    EXPECT_EQ(node->getAutomaticCulling(), scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(node->getBoundingBox(), mesh->getBoundingBox());
    // Replaces `m_database` with another file. The first mesh lives on through the references held
    // here and by the node.
    open(
        {triangleGeometry("other")}, [](testsupport::VdaeWriter&) {},
        [](testsupport::VdaeWriter&, std::vector<std::uint8_t>&) {}, "other.vdae");
    // The node already has a mesh, so this call leaves it as it is; the next line expects the
    // first one.
    node->setMesh(build("other"));
    EXPECT_EQ(node->getMesh(), intrusive_ptr<scene::IMesh>(mesh));
}

/// A mesh of `count` one-vertex buffers, all marked ready, that counts preparation requests.
class CCountingMesh : public collada::IMesh
{
public:
    CCountingMesh(const collada::CColladaDatabase& database, std::uint32_t count) : IMesh(database)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // The inner `false` makes the pointer take over the reference the new buffer starts
            // with. Adding another would leave the buffer alive after the mesh is gone.
            m_buffers.push_back(
                intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(video::CVertexStreams::allocate(0x1),
                                                                         video::CPrimitiveStream(), false),
                                                  false));
            // For index 32 and up this has no effect: the ready set has no place for them, and
            // `isBufferReady` goes on answering false.
            setBufferReady(i, true);
        }
    }
    intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    std::uint32_t getMeshBufferCount() const override { return static_cast<std::uint32_t>(m_buffers.size()); }
    intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(std::uint32_t i) const override
    {
        return i < m_buffers.size() ? m_buffers[i] : nullptr;
    }
    // One material serves every buffer, so none of them is skipped for lack of one. `setMaterial`
    // does nothing here; tests assign `Material` directly.
    intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t) const override { return Material; }
    intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t) const override
    {
        return nullptr;
    }
    void setMaterial(std::uint32_t, const intrusive_ptr<video::CMaterial>&,
                     const intrusive_ptr<video::CMaterialVertexAttributeMap>&) override
    {
    }
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    void setBoundingBox(const core::aabbox3d<float>&) override {}
    int getType() const override { return 2; }
    int onPrepareBufferForRendering(collada::E_PREPARE_BUFFER_STEP step, video::IVideoDriver*,
                                    unsigned int buffer) override
    {
        // Requests for other steps are answered but not recorded, so the list holds one entry per
        // buffer prepared for drawing.
        if (step == collada::EPBS_DRAWING)
            Prepared.push_back(buffer);
        return EPR_FILLED;
    }
    void releaseProcessBuffer(video::IVideoDriver*, unsigned int buffer) override
    {
        Released.push_back(buffer);
    }

    intrusive_ptr<video::CMaterial> Material;
    std::vector<unsigned int> Prepared, Released;

private:
    std::vector<intrusive_ptr<scene::CMeshBuffer>> m_buffers;
    core::aabbox3d<float> m_box;
};

// The ready set addresses buffers 0 to 31: a buffer beyond it is prepared for every draw, and its
// process buffer handed back after it.
TEST_F(MeshNodeTest, BuffersBeyondTheReadySetArePreparedEveryDraw)
{
    open({triangleGeometry()});
    // 34 buffers have indices 0 to 33, so exactly two, 32 and 33, lie past the ready set.
    intrusive_ptr<CCountingMesh> mesh(new CCountingMesh(m_database, 34));
    mesh->Material = material(false);
    EXPECT_FALSE(mesh->isBufferReady(32));
    collada::CMeshSceneNode* node = addNode(mesh);
    // Data is index + 1: 1 and 32 draw buffers 0 and 31, the two ends of the ready set, and 33 and
    // 34 draw the first two beyond it.
    for (std::uintptr_t data : {1u, 32u, 33u, 34u})
        node->render(reinterpret_cast<void*>(data));
    EXPECT_EQ(mesh->Prepared, std::vector<unsigned int>({32, 33}));
    EXPECT_EQ(mesh->Released, std::vector<unsigned int>({32, 33}));
}

} // namespace
