/*
 * Constructs scenes from files written by the tests and checks how geometry and controller
 * instances become mesh nodes with bound materials. openScene writes the effects, materials, a
 * mesh of two groups and the test's nodes; constructScene builds the tree from them, and meshNodes
 * collects the mesh nodes below a node found by its UID. The caller holds a reference to the
 * returned root and gives it back with drop after its last check. The remaining tests take
 * geometry from a second file or construct single geometries without a scene.
 */
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CMeshSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/IMesh.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tools/vdae/VdaeControllers.h"
#include "tools/vdae/VdaeEffects.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;
using collada::CRootSceneNode;
using test::triangleGeometry;
using testsupport::VdaeInstance;
using testsupport::VdaeNode;
using testsupport::VdaeWriter;

// The type code by which meshNodes recognises a mesh node before it casts.
const std::uint32_t DAEM = scene::makeSceneNodeTypeCode('d', 'a', 'e', 'm');

class MeshConstructionTest : public test::MeshFixture
{
protected:
    /// "scene.vdae": effects "solid" and "glass" (its pass blends), materials "mSolid" and
    /// "mGlass", geometry "tri" of two groups, and the nodes and controllers given.
    void openScene(const std::vector<VdaeNode>& nodes,
                   const std::vector<testsupport::VdaeController>& controllers = {})
    {
        testsupport::VdaeGeometry tri = triangleGeometry();
        // The second group repeats the first, so the mesh has two buffers and can take two
        // different materials.
        tri.groups.push_back(tri.groups[0]);
        open(
            {tri},
            [&](VdaeWriter& w)
            {
                testsupport::writeScene(w, nodes);
                // The controller section is written only for tests that pass controllers.
                if (!controllers.empty())
                    testsupport::writeControllers(w, controllers);
                testsupport::VdaeEffect solid, glass;
                solid.id = "solid";
                solid.nullTechniques = {{"main", {testsupport::VdaePass()}}};
                // Copied before the changes below, so "glass" differs from "solid" only in its id
                // and in the blend state of its single pass. That state is what the geometry
                // instance test reads back from the renderer.
                glass = solid;
                glass.id = "glass";
                testsupport::VdaeRenderStates blending;
                blending.blendEnable = true;
                glass.nullTechniques[0].passes[0].states = blending.pack();
                testsupport::writeEffects(w, {solid, glass});
                testsupport::VdaeMaterial mSolid, mGlass;
                mSolid.id = "mSolid";
                mSolid.effectUrl = "#solid";
                mGlass.id = "mGlass";
                mGlass.effectUrl = "#glass";
                // The index of "glass" in the effect list written above; "mSolid" keeps the
                // default index.
                mGlass.effectIndex = 1;
                // This order gives the record numbers used in the instances' binding lists: 0 is
                // "mSolid", 1 is "mGlass".
                testsupport::writeMaterials(w, {mSolid, mGlass});
            },
            [](VdaeWriter&, std::vector<std::uint8_t>&) {}, "scene.vdae");
    }

    // Scenes are built with the device's own driver, not with the m_driver that the mesh buffer
    // tests use.
    video::IVideoDriver* driver() const { return m_device->getVideoDriver(); }

    // Looks at direct children only and keeps their order. The pointers hold no reference, so they
    // are to be used before the root is dropped.
    static std::vector<collada::CMeshSceneNode*> meshNodes(scene::ISceneNode* parent)
    {
        std::vector<collada::CMeshSceneNode*> out;
        for (const scene::ISceneNode& child : parent->getChildren())
        {
            // The type code is compared first because the static_cast checks nothing itself. The
            // const_cast is needed since the child list is walked as const.
            if (child.getType() == DAEM)
                out.push_back(const_cast<collada::CMeshSceneNode*>(
                    static_cast<const collada::CMeshSceneNode*>(&child)));
        }
        return out;
    }
};

// A geometry instance becomes a mesh node with the instance's layer; its buffers get the bound
// materials, shared through the root, so two instances draw the same buffers with the same
// materials.
TEST_F(MeshConstructionTest, GeometryInstancesBecomeMeshNodesWithBoundMaterials)
{
    VdaeNode a, b;
    a.id = "A";
    // The first value tells the kind of instance: 3 for a geometry, 2 for a controller in the
    // morph test. The 5 is the rendering layer checked below, and the list binds record 0 to
    // buffer 0 and record 1 to buffer 1.
    a.instances.push_back(VdaeInstance{3, "#tri", "", 5, {0, 1}});
    b.id = "B";
    // Only one binding for two buffers: record 1 goes to buffer 0, and buffer 1 is left without a
    // material.
    b.instances.push_back(VdaeInstance{3, "#tri", "", 0, {1}});
    openScene({a, b});
    CRootSceneNode* root = m_database.constructScene(driver());
    ASSERT_NE(root, nullptr);

    const std::vector<collada::CMeshSceneNode*> first = meshNodes(root->getSceneNodeFromUID("A"));
    const std::vector<collada::CMeshSceneNode*> second = meshNodes(root->getSceneNodeFromUID("B"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->getRenderingLayer(), 5);
    // The mesh node takes its UID from the geometry; "A" stays the UID of the parent node.
    EXPECT_STREQ(first[0]->getUID(), "tri");
    const intrusive_ptr<scene::IMesh> mesh = first[0]->getMesh();
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    ASSERT_TRUE(mesh->getMaterial(0));
    ASSERT_TRUE(mesh->getMaterial(1));
    // The renderer bears the id of the effect, not that of the material "mSolid".
    EXPECT_STREQ(mesh->getMaterial(0)->getMaterialRenderer()->getName(), "solid");
    EXPECT_STREQ(mesh->getMaterial(1)->getMaterialRenderer()->getName(), "glass");
    EXPECT_TRUE(
        mesh->getMaterial(1)->getMaterialRenderer()->getTechnique(0)->Passes[0].RenderState.getBlendEnable());
    // The null driver is of no vertex-input family: no attribute maps.
    EXPECT_FALSE(mesh->getMaterialVertexAttributeMap(0));

    const intrusive_ptr<scene::IMesh> other = second[0]->getMesh();
    // Each instance has a mesh object of its own, which lets the two bind different materials to
    // the buffers they share.
    EXPECT_NE(other, mesh);
    EXPECT_EQ(other->getMeshBuffer(0), mesh->getMeshBuffer(0));
    EXPECT_EQ(other->getMaterial(0), mesh->getMaterial(1)); // one material per record and root
    EXPECT_FALSE(other->getMaterial(1));                    // no second binding
    root->drop();
}

// A controller instance binds every bound material through the root, also those past the mesh's
// buffers: the third binding (record 0, "mSolid") has no buffer, yet the root shares a material
// for it beside the one of record 1 that both buffers take.
TEST_F(MeshConstructionTest, ControllerInstancesShareEveryBoundMaterialThroughTheRoot)
{
    testsupport::VdaeController morph;
    morph.morph = true;
    morph.morphRecord.id = "morph";
    morph.morphRecord.source = "#tri";
    morph.morphRecord.targets = {0};
    morph.morphRecord.weights = {0.5f};
    VdaeNode m;
    m.id = "M";
    // Three bindings for the two buffers of "tri": both buffers take record 1, and record 0 is
    // left over.
    m.instances.push_back(VdaeInstance{2, "#morph", "", 0, {1, 1, 0}});
    openScene({m}, {morph});
    CRootSceneNode* root = m_database.constructScene(driver());
    ASSERT_NE(root, nullptr);
    // The bindings 1, 1, 0 name two different records, and the repeated one is counted once.
    EXPECT_EQ(root->getMaterialCount(), 2u);
    const std::vector<collada::CMeshSceneNode*> nodes = meshNodes(root->getSceneNodeFromUID("M"));
    ASSERT_EQ(nodes.size(), 1u);
    const intrusive_ptr<scene::IMesh> mesh = nodes[0]->getMesh();
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    ASSERT_TRUE(mesh->getMaterial(0));
    ASSERT_TRUE(mesh->getMaterial(1));
    EXPECT_STREQ(mesh->getMaterial(0)->getMaterialRenderer()->getName(), "glass");
    // The same object, not just an equal one: the second binding of record 1 finds the material
    // made for the first.
    EXPECT_EQ(mesh->getMaterial(1), mesh->getMaterial(0));
    root->drop();
}

TEST_F(MeshConstructionTest, GeometriesOfOtherFilesAreFetchedBesideThisOne)
{
    // Opened before the scene file, because m_database stands for the file opened last and the
    // scene has to be built from "scene.vdae".
    open(
        {triangleGeometry("far")}, [](VdaeWriter& w) { w.refStr(w.root(), "0,0,0,777"); },
        [](VdaeWriter&, std::vector<std::uint8_t>&) {}, "other.vdae");
    VdaeNode a;
    a.id = "A";
    // Of these four instances only the first can be resolved. The others name a geometry that
    // "other.vdae" lacks, a file that does not exist, and a geometry that the scene file lacks.
    a.instances.push_back(VdaeInstance{3, "#far", "other.vdae", 0, {}});
    a.instances.push_back(VdaeInstance{3, "#near", "other.vdae", 0, {}});
    a.instances.push_back(VdaeInstance{3, "#far", "missing.vdae", 0, {}});
    a.instances.push_back(VdaeInstance{3, "#absent", "", 0, {}});
    openScene({a});
    // Capturing starts after both files are open, so the entries come from constructing the scene.
    test::LogCapture log;
    CRootSceneNode* root = m_database.constructScene(driver());
    ASSERT_NE(root, nullptr);
    const std::vector<collada::CMeshSceneNode*> nodes = meshNodes(root->getSceneNodeFromUID("A"));
    // An instance that cannot be resolved yields no node, and the rest of the scene is still
    // built.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_STREQ(nodes[0]->getUID(), "far");
    // The message names the file first and then the geometry id without its "#".
    EXPECT_TRUE(logged(log, "Geometry not found: other.vdae near", ELL_ERROR));
    EXPECT_TRUE(logged(log, "File not found: missing.vdae", ELL_ERROR));
    root->drop();
}

TEST_F(MeshConstructionTest, GeometriesWithoutMeshOfThisFileBuildNothing)
{
    testsupport::VdaeGeometry outside = triangleGeometry("outside");
    // Marks the geometry as one whose mesh is not in this file. It can still be found by its id,
    // yet constructing it gives null.
    outside.external = 1;
    open({triangleGeometry(), outside});
    EXPECT_TRUE(m_database.constructGeometry(driver(), "tri"));
    EXPECT_TRUE(m_database.constructGeometry(driver(), 0));
    EXPECT_FALSE(m_database.constructGeometry(driver(), "outside"));
    // The file holds geometries 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(m_database.constructGeometry(driver(), 2));
    // A bare nullptr would also fit the overload that takes an id, so the cast selects the one for
    // geometry records.
    EXPECT_FALSE(m_database.constructGeometry(driver(), static_cast<collada::SGeometry*>(nullptr)));
}

} // namespace
