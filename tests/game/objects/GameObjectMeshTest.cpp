// Mesh records of game objects on real scene files: the scene and its placement, level-of-detail
// switching, the materials driven each frame (scrolling, fading, the blended point light), the
// screen texture and material sets.

#include "ObjectFakes.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IMeshSceneNode.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/video/CMeshBuffer.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IActorsCollision.h"
#include "game/objects/RimLight.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tools/video/MaterialRendererBuilder.h"
#include "tools/vdae/VdaeControllers.h"
#include "tools/vdae/VdaeEffects.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using MaterialPtr = boost::intrusive_ptr<video::CMaterial>;
using RendererPtr = boost::intrusive_ptr<video::CMaterialRenderer>;
using testsupport::VdaeNode;
using vec3 = core::vector3d<float>;

// MeshNodes accepts these two type codes as mesh nodes. A skin instance comes out as DAES, which
// the skinned test checks, so leaving either code out would hide nodes from the material hand-out
// in Construct.
const std::uint32_t DAEM = scene::makeSceneNodeTypeCode('d', 'a', 'e', 'm');
const std::uint32_t DAES = scene::makeSceneNodeTypeCode('d', 'a', 'e', 's');

/// A node with one instance of the triangle geometry "tri".
VdaeNode MeshNode(const std::string& id, float y = 0.0f)
{
    // The instance refers to the geometry by the id "#tri", so a file using this node must also
    // contain a geometry "tri"; WriteScene adds it.
    VdaeNode node;
    node.id = id;
    node.position[1] = y;
    node.instances.push_back({3, "#tri", "", 0, {}});
    return node;
}

/// The Collada mesh nodes of a tree, depth first.
void MeshNodes(scene::ISceneNode* node, std::vector<scene::IMeshSceneNode*>& out)
{
    // A node is appended before its children are visited, so the result follows the order of the
    // nodes in the scene file. Nothing is cleared first: a caller that reuses its vector has to
    // empty it, or the old nodes stay in front.
    if (node->getType() == DAEM || node->getType() == DAES)
        out.push_back(dynamic_cast<scene::IMeshSceneNode*>(node));
    // The children are iterated as const while the recursion takes a mutable node, hence the
    // const_cast.
    for (const scene::ISceneNode& child : node->getChildren())
        MeshNodes(const_cast<scene::ISceneNode*>(&child), out);
}

// An animator without effect. Construct hangs one on each scene root so that the placement test
// can tell that InitComponentMesh removes the animators a scene arrives with.
class BareAnimator : public scene::ISceneNodeAnimator
{
public:
    void animateNode(scene::ISceneNode*, unsigned int) override {}
    scene::ISceneNodeAnimator* createClone() override { return new BareAnimator(); }
};

/// An actors-collision component of a given height.
class HeightComponent : public fakes::FakeComponent, public IActorsCollision
{
public:
    HeightComponent(CGameObject* owner, float height) : FakeComponent(owner, 16), m_height(height) {}
    float GetHeight() const override { return m_height; }
    float GetRadius() const override { return 0.5f; }
    float m_height;
};

// Loads small scene files through the real Collada path and lets game objects work on them. A test
// writes a file, fills m_queue, then calls Object; InitComponentMesh loads the scene through the
// Construct hook, which puts the queued materials on the mesh buffers. After that the test moves
// the camera or the fake level, calls Update and reads the material parameters back. The queue has
// to be filled before Object, because the hook runs inside it.
class GameObjectMeshTest : public test::ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        // Construct is registered as a static function and gets nothing but the file name, so it
        // reaches the device and the queue through this pointer. It has to be set before any
        // object loads a scene.
        s_fixture = this;
        CGameObject::SetSceneConstructor(&Construct);
        video::IVideoDriver* driver = m_device->getVideoDriver();
        // One renderer carries the fade factor and both scrolling factors, so the same material
        // serves the fading tests, the scrolling test and the copying of scroll values to a clone.
        // The parameter names matter: Float and Vector look them up by name.
        m_fade = test::CMaterialRendererBuilder()
                     .parameter("FadeFactor", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                     .parameter("TexFactorX", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                     .parameter("TexFactorY", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                     .technique("t")
                     .build(driver, 0, "fade");
        m_light = test::CMaterialRendererBuilder()
                      .parameter("inPLightPos", video::ESPT_CONSTANT, video::ESPVT_FLOAT3)
                      .parameter("inPLightColor", video::ESPT_CONSTANT, video::ESPVT_FLOAT3)
                      .technique("t")
                      .build(driver, 0, "light");
        m_screen = test::CMaterialRendererBuilder()
                       .parameter("ScreenTexture", video::ESPT_TEXTURE, video::ESPVT_SAMPLER2D)
                       .parameter("size", video::ESPT_CONSTANT, video::ESPVT_FLOAT2)
                       .technique("t")
                       .build(driver, 0, "screen");
        m_rim = test::CMaterialRendererBuilder()
                    .parameter("RimLightIntensity", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                    .technique("t")
                    .build(driver, 0, "rim");
        // A renderer without parameters. Its materials give the features nothing to drive and
        // serve as the counter-example in the tests.
        m_plain = test::CMaterialRendererBuilder().technique("t").build(driver, 0, "plain");
        // A failure here leaves SetUp before the scene manager exists, and TearDown still runs.
        // That is why TearDown tests m_sceneManager and m_camera before using them.
        ASSERT_TRUE(m_fade && m_light && m_screen && m_rim && m_plain);
        m_sceneManager = new scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The objects go first, while the scene manager and the root node that holds their scenes
        // still exist.
        m_objects.clear();
        if (m_camera)
        {
            // The camera stops being the active one before it leaves the tree. PlaceCamera has
            // given up the creation reference, so m_camera must not be used after the removal.
            m_sceneManager->setActiveCamera(nullptr);
            m_camera->remove();
        }
        if (m_sceneManager)
            m_sceneManager->drop();
        // Materials and renderers were built with the driver of the base fixture's device, so the
        // references held here are released before the base class is torn down.
        m_queue.clear();
        m_fade.reset();
        m_light.reset();
        m_screen.reset();
        m_rim.reset();
        m_plain.reset();
        // Hook and pointer are static and would outlive this test; clearing them keeps a later
        // load from reaching a destroyed fixture.
        CGameObject::SetSceneConstructor(nullptr);
        s_fixture = nullptr;
        ResCacheFixture::TearDown();
    }

    /// Builds the scene and hands the queued materials to its mesh buffers in tree order, as the
    /// scene's own effects would.
    static scene::ISceneNode* Construct(const char* file)
    {
        GameObjectMeshTest& self = *s_fixture;
        collada::CRootSceneNode* root =
            collada::CColladaDatabase::constructScene(self.m_device->getVideoDriver(), file, nullptr);
        // A file that does not load is passed on as null, and the object then stays without a
        // scene node.
        if (root == nullptr)
            return nullptr;
        root->addAnimator(new BareAnimator());
        // Gives up the reference that came with new, so that the node's list alone keeps the
        // animator alive and removing it there ends its life.
        root->getAnimators().front()->drop();
        std::vector<scene::IMeshSceneNode*> nodes;
        MeshNodes(root, nodes);
        for (scene::IMeshSceneNode* node : nodes)
        {
            const boost::intrusive_ptr<scene::IMesh> mesh = node->getMesh();
            // Each mesh buffer takes one entry until the queue runs out; the buffers after that
            // keep the material they were loaded with. With two nodes and a single queued
            // material, node A gets it and node B stays as it was. Entries left over remain for
            // the next scene.
            for (std::uint32_t i = 0; i < mesh->getMeshBufferCount() && !self.m_queue.empty(); ++i)
            {
                // No vertex attribute map is passed, which lets a test tell an untouched material
                // from a clone: the clone comes with a map.
                mesh->setMaterial(i, self.m_queue.front(), nullptr);
                self.m_queue.pop_front();
            }
        }
        return root;
    }

    /// Writes a scene of `nodes` (with the triangle geometry) to `path`.
    void WriteScene(const std::string& path, const std::vector<VdaeNode>& nodes)
    {
        testsupport::VdaeWriter w;
        testsupport::writeScene(w, nodes);
        testsupport::writeGeometries(w, {test::triangleGeometry("tri")});
        writeBytes(path, w.build());
    }

    MaterialPtr Material(const RendererPtr& renderer)
    {
        // Each call allocates a new material, even for the same renderer. To make two nodes share
        // one, a test has to queue the same pointer twice.
        return video::CMaterial::allocate(renderer, renderer->getName(), 0);
    }

    /// An object at `position` built from a mesh record of `file` with the given features, its
    /// scene placed under the scene manager's root.
    CGameObject* Object(const std::string& file, const vec3& position, bool scrolling = false,
                        bool fadeIn = false, bool fadeOut = false, bool pointLight = false,
                        bool screen = false)
    {
        auto* object = new CGameObject(1);
        // The fixture owns the object, so the returned pointer is valid until TearDown. The
        // position is set before InitComponentMesh, since that is when the scene takes over the
        // placement.
        m_objects.emplace_back(object);
        object->SetPosition(position);
        CComponentMesh record;
        record.m_meshFile = file.c_str();
        record.m_scrolling = scrolling;
        record.m_fadeIn = fadeIn;
        record.m_fadeOut = fadeOut;
        record.m_pointLight = pointLight;
        record.m_screenTexture = screen;
        object->InitComponentMesh(&record);
        // Without a node there is nothing to attach. Otherwise the absolute transforms are updated
        // by hand, because the tests call Update directly and run no scene pass that would do it.
        if (object->GetSceneNode() != nullptr)
        {
            m_sceneManager->getRootSceneNode()->addChild(object->GetSceneNode());
            object->GetSceneNode()->updateAbsolutePosition(true);
        }
        return object;
    }

    void PlaceCamera(const vec3& position)
    {
        // The camera is created on first use. A test that has not called this yet therefore runs
        // without an active camera, a state the level-of-detail test relies on.
        if (!m_camera)
        {
            m_camera = new scene::CCameraSceneNode(-1, position, position + vec3(0, 1, 0));
            m_sceneManager->getRootSceneNode()->addChild(m_camera);
            // The root node holds its own reference from addChild, so the one from new is released
            // and m_camera is a plain observer.
            m_camera->drop();
            m_sceneManager->setActiveCamera(m_camera);
        }
        m_camera->setPosition(position);
        // Updates the absolute position at once, so that the next Update of an object sees the new
        // camera place.
        m_camera->updateAbsolutePosition();
    }

    static float Float(const MaterialPtr& material, const char* name)
    {
        // Starts at a value none of the tests expects, so a parameter that was not read shows up
        // as −1 and cannot pass for a real 0.
        float value = -1.0f;
        material->getParameter(material->getMaterialRenderer()->getParameterID(name), 0u, value);
        return value;
    }
    static vec3 Vector(const MaterialPtr& material, const char* name)
    {
        vec3 value(-1, -1, -1);
        material->getParameter(material->getMaterialRenderer()->getParameterID(name), 0u, value);
        return value;
    }

    static GameObjectMeshTest* s_fixture;
    // Materials for the next scene, taken from the front. Tests that need particular materials
    // assign the whole queue before each call of Object.
    std::deque<MaterialPtr> m_queue;
    RendererPtr m_fade, m_light, m_screen, m_rim, m_plain;
    scene::CSceneManager* m_sceneManager = nullptr;
    scene::CCameraSceneNode* m_camera = nullptr;
    std::vector<std::unique_ptr<CGameObject>> m_objects;
};

GameObjectMeshTest* GameObjectMeshTest::s_fixture = nullptr;

void ExpectNear(const vec3& actual, const vec3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

TEST_F(GameObjectMeshTest, BatchIdsAreReadUpToTheLastSeparatorAndBuildNoScene)
{
    WriteScene("crate.vdae", {MeshNode("A")});
    struct Row
    {
        const char* text;
        std::vector<std::int32_t> ids;
    };
    // A number counts once a separator follows it. "12, 13, " gives both ids, while in "12, 13"
    // nothing follows the 13, so it is dropped.
    const Row rows[] = {{"12, 13, ", {12, 13}}, {"12, 13", {12}}};
    for (const Row& row : rows)
    {
        CGameObject object(1);
        CComponentMesh record;
        record.m_meshFile = "crate.vdae";
        record.m_batchIds = row.text;
        object.InitComponentMesh(&record);
        EXPECT_EQ(object.GetBatchIds(), row.ids) << row.text;
        // A batched object keeps its ids and the name of its mesh file but gets no scene node of
        // its own.
        EXPECT_TRUE(object.IsBatched());
        EXPECT_EQ(object.GetSceneNode(), nullptr);
        EXPECT_EQ(object.GetMeshFile(), "crate.vdae");
    }
}

TEST_F(GameObjectMeshTest, TheSceneTakesThePlacementAndLosesItsAnimators)
{
    WriteScene("crate.vdae", {MeshNode("A")});
    CGameObject object(1);
    // Placement comes before InitComponentMesh, as the new node copies position, scale and
    // rotation from the object at that moment.
    object.SetPosition(vec3(1, 2, 3));
    object.SetScale(vec3(2, 2, 2));
    object.SetRotation(vec3(0, 0, 90));
    CComponentMesh record;
    record.m_meshFile = "crate.vdae";
    object.InitComponentMesh(&record);
    scene::ISceneNode* node = object.GetSceneNode();
    ASSERT_NE(node, nullptr);
    // Construct attached an animator to this root, so an empty list means that InitComponentMesh
    // took it off.
    EXPECT_TRUE(node->getAnimators().empty());
    EXPECT_EQ(node->getPosition(), vec3(1, 2, 3));
    EXPECT_EQ(node->getScale(), vec3(2, 2, 2));
    core::quaternion expected;
    object.GetQuaternionRotation(expected);
    // Compared with the object's own quaternion instead of fixed numbers, so the test does not
    // depend on how the angles are converted.
    EXPECT_EQ(node->getRotation(), expected);
    EXPECT_EQ(object.GetMaterialFeatures(), 0);
    EXPECT_TRUE(object.GetMaterials().empty());
    EXPECT_TRUE(object.GetLodNodes().empty());

    // A file that does not load leaves the object without a node.
    CGameObject missing(2);
    record.m_meshFile = "missing.vdae";
    test::LogCapture log;
    missing.InitComponentMesh(&record);
    EXPECT_EQ(missing.GetSceneNode(), nullptr);
    // Both calls have to cope with an object that has no scene node; the test passes if they
    // simply return.
    missing.SwitchMaterials(0);
    missing.Update(16);
}

TEST_F(GameObjectMeshTest, LevelOfDetailFollowsTheCameraDistance)
{
    // Nodes 0 and 1 exist, 2 does not: node 3 is never reached.
    WriteScene("lod2.vdae", {MeshNode("lod_00-node"), MeshNode("lod_01-node"), MeshNode("lod_03-node")});
    WriteScene("lod3.vdae", {MeshNode("lod_00-node"), MeshNode("lod_01-node"), MeshNode("lod_02-node")});
    CGameObject* two = Object("lod2.vdae", vec3(0, 0, 0));
    CGameObject* three = Object("lod3.vdae", vec3(0, 0, 0));
    ASSERT_EQ(two->GetLodNodes().size(), 2u);
    ASSERT_EQ(three->GetLodNodes().size(), 3u);
    EXPECT_STREQ(two->GetLodNodes()[1]->getUID(), "lod_01-node");

    // Without an active camera every level is hidden.
    two->Update(16);
    EXPECT_FALSE(two->GetLodNodes()[0]->isVisible());
    EXPECT_FALSE(two->GetLodNodes()[1]->isVisible());

    struct Row
    {
        float distance;
        std::size_t shownOfTwo, shownOfThree;
    };
    // Both objects stand at the origin, so the camera's Z is the distance. Level 0 still shows at
    // 500 and level 1 at 700. At 2000 the object with three levels moves on to its last one, while
    // the object with two stays on level 1 and does not vanish.
    const Row rows[] = {{400, 0, 0}, {500, 0, 0}, {700, 1, 1}, {2000, 1, 2}};
    for (const Row& row : rows)
    {
        PlaceCamera(vec3(0, 0, row.distance));
        for (CGameObject* object : {two, three})
        {
            object->Update(16);
            const std::size_t shown = object == two ? row.shownOfTwo : row.shownOfThree;
            for (std::size_t n = 0; n < object->GetLodNodes().size(); ++n)
                EXPECT_EQ(object->GetLodNodes()[n]->isVisible(), n == shown)
                    << "distance " << row.distance << ", node " << n;
        }
    }
}

TEST_F(GameObjectMeshTest, OnlyMaterialsOfTheFeaturesAreDrivenAndSharedFadingMaterialsAreCloned)
{
    WriteScene("props.vdae", {MeshNode("A"), MeshNode("B"), MeshNode("C")});
    const MaterialPtr shared = Material(m_fade);
    // Nodes A and B share one fading material and node C has the plain one. The list below thus
    // holds two entries: C's material has no fade factor to drive.
    m_queue = {shared, shared, Material(m_plain)};
    CGameObject* object = Object("props.vdae", vec3(0, 0, 0), false, false, true);
    EXPECT_EQ(object->GetMaterialFeatures(), CGameObject::EMF_FADE_OUT);
    const std::vector<CGameObject::TMaterial>& list = object->GetMaterials();
    ASSERT_EQ(list.size(), 2u);
    std::vector<scene::IMeshSceneNode*> nodes;
    MeshNodes(object->GetSceneNode(), nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(list[0].m_material, shared);
    EXPECT_EQ(list[0].m_node, nodes[0]);
    EXPECT_EQ(list[0].m_sourceIndex, -1);
    EXPECT_FALSE(list[0].m_attributeMap);
    // Each node fades by its own distance, so a shared material cannot carry both values. The
    // first node keeps the original, marked by source index −1. The second gets a clone whose
    // source index 0 names the list entry it was copied from, and the clone and its new attribute
    // map must both be set on the mesh.
    EXPECT_NE(list[1].m_material, shared);
    EXPECT_EQ(list[1].m_material->getMaterialRenderer(), m_fade);
    EXPECT_EQ(list[1].m_node, nodes[1]);
    EXPECT_EQ(list[1].m_sourceIndex, 0);
    EXPECT_TRUE(list[1].m_attributeMap);
    EXPECT_EQ(nodes[1]->getMesh()->getMaterial(0), list[1].m_material);
    EXPECT_EQ(nodes[1]->getMesh()->getMaterialVertexAttributeMap(0), list[1].m_attributeMap);

    // Fade in wins over fade out; the point light only goes without fading.
    m_queue = {Material(m_fade), Material(m_light)};
    WriteScene("two.vdae", {MeshNode("A"), MeshNode("B")});
    CGameObject* both = Object("two.vdae", vec3(0, 0, 0), true, true, true, true);
    EXPECT_EQ(both->GetMaterialFeatures(), CGameObject::EMF_SCROLLING | CGameObject::EMF_FADE_IN);
    // The fading material is listed once although scrolling and fading both use it. The light
    // material is absent because the point light feature was turned down.
    EXPECT_EQ(both->GetMaterials().size(), 1u);
}

TEST_F(GameObjectMeshTest, FadeFactorFollowsTheDistanceAlongTheNodeAxis)
{
    // The level is not handed to the objects, yet they take their fade distances from it, so it
    // has to stay in scope until the last Update.
    fakes::FakeLevel level;
    level.m_fadeNear = 100;
    level.m_fadeFar = 300;
    WriteScene("fade.vdae", {MeshNode("A"), MeshNode("B")});
    const MaterialPtr shared = Material(m_fade);
    m_queue = {shared, shared};
    CGameObject* fadeOut = Object("fade.vdae", vec3(0, 0, 0), false, false, true);
    // One material for two nodes: only node A fades in this scene, which is why its list has a
    // single entry.
    m_queue = {Material(m_fade)};
    CGameObject* fadeIn = Object("fade.vdae", vec3(0, 0, 0), false, true, false);
    ASSERT_EQ(fadeOut->GetMaterials().size(), 2u);
    ASSERT_EQ(fadeIn->GetMaterials().size(), 1u);

    struct Row
    {
        float s, out, in;
    };
    // Only the distance along the node's Y axis counts: the camera's X offset changes nothing.
    const Row rows[] = {{50, 1, 0}, {100, 1, 0}, {200, 0.5f, 0.5f}, {300, 0, 1}, {400, 0, 1}};
    for (const Row& row : rows)
    {
        // If X counted, s = 50 would be a distance of about 779, far beyond 300, and fade out
        // would give 0 instead of 1. The camera is on the negative side of the axis here and on
        // the positive side in the test of the default distances, so the sign plays no part.
        PlaceCamera(vec3(777, -row.s, 0));
        fadeOut->Update(16);
        fadeIn->Update(16);
        EXPECT_NEAR(Float(fadeOut->GetMaterials()[0].m_material, "FadeFactor"), row.out, 1e-5f) << row.s;
        EXPECT_NEAR(Float(fadeOut->GetMaterials()[1].m_material, "FadeFactor"), row.out, 1e-5f) << row.s;
        EXPECT_NEAR(Float(fadeIn->GetMaterials()[0].m_material, "FadeFactor"), row.in, 1e-5f) << row.s;
    }

    // The clone follows the scrolling of its source.
    const MaterialPtr& source = fadeOut->GetMaterials()[0].m_material;
    // This object has no scrolling feature, so the factors are set on the source by hand. The next
    // Update has to carry them over to the clone through its source index.
    source->setParameter(m_fade->getParameterID("TexFactorX"), 0u, 0.25f);
    source->setParameter(m_fade->getParameterID("TexFactorY"), 0u, 0.75f);
    fadeOut->Update(16);
    EXPECT_EQ(Float(fadeOut->GetMaterials()[1].m_material, "TexFactorX"), 0.25f);
    EXPECT_EQ(Float(fadeOut->GetMaterials()[1].m_material, "TexFactorY"), 0.75f);
}

TEST_F(GameObjectMeshTest, FadeDistancesWithoutALevelAreTheDefaults)
{
    WriteScene("fade.vdae", {MeshNode("A")});
    m_queue = {Material(m_fade)};
    CGameObject* object = Object("fade.vdae", vec3(0, 0, 0), false, true, false);
    PlaceCamera(vec3(0, 550, 0));
    object->Update(16);
    // (550 − 100) / (1000 − 100)
    EXPECT_NEAR(Float(object->GetMaterials()[0].m_material, "FadeFactor"), 0.5f, 1e-5f);
}

TEST_F(GameObjectMeshTest, TextureScrollingFollowsTheObjectTime)
{
    WriteScene("belt.vdae", {MeshNode("A")});
    m_queue = {Material(m_fade)};
    CGameObject* object = Object("belt.vdae", vec3(0, 0, 0), true);
    ASSERT_EQ(object->GetMaterials().size(), 1u);
    const MaterialPtr& material = object->GetMaterials()[0].m_material;
    // A full cycle takes 50000, and the times passed to Update add up. 12500 / 50000 gives 0.25;
    // the total of 62500 is 1.25 cycles and wraps to 0.25; 87500 is 1.75 cycles and wraps to 0.75.
    object->Update(12500);
    EXPECT_NEAR(Float(material, "TexFactorY"), 0.25f, 1e-5f);
    object->Update(50000); // one full cycle later
    EXPECT_NEAR(Float(material, "TexFactorY"), 0.25f, 1e-4f);
    object->Update(25000);
    EXPECT_NEAR(Float(material, "TexFactorY"), 0.75f, 1e-4f);
}

TEST_F(GameObjectMeshTest, PointLightBlendsTheLevelsLightsAndTheSun)
{
    WriteScene("lamp.vdae", {MeshNode("A")});
    fakes::FakeLevel level;
    level.m_sun = vec3(0, 0, 1);
    // Inside near: weight 1; halfway between near and far: 1 − 40/80 = 0.5; out of range: none.
    level.m_lights = {{vec3(0, 0, 10), 20, 100}, {vec3(0, 60, 0), 20, 100}, {vec3(500, 0, 0), 20, 100}};
    m_queue = {Material(m_light)};
    CGameObject* object = Object("lamp.vdae", vec3(0, 0, 0), false, false, false, true);
    ASSERT_EQ(object->GetMaterials().size(), 1u);
    const MaterialPtr& material = object->GetMaterials()[0].m_material;
    // The weights are 1 for the near light, 0.5 for the one at distance 60 and 0.02 for the sun,
    // 1.52 together. Y is 0.5 · 60 = 30 and Z is 10 + 0.02 · 1000 = 30 before the division. The
    // light at 500 is beyond its far distance of 100 and adds nothing.
    object->Update(16);
    // ((0, 0, 10) + 0.5 (0, 60, 0) + 0.02 (0, 0, 1000)) / 1.52
    ExpectNear(Vector(material, "inPLightPos"), vec3(0, 30.0f / 1.52f, 30.0f / 1.52f));
    EXPECT_EQ(Vector(material, "inPLightColor"), vec3(1, 1, 1));

    // The sample point is raised by 0.7 of the object's height: the light at (0, 0, 70) is only
    // reached with a height of 100.
    level.m_lights = {{vec3(0, 0, 70), 0, 1}};
    object->Update(16);
    // No light reaches the sample point, so the sun is the sole sample and its small weight
    // cancels out: 0.02 · 1000 / 0.02 = 1000.
    ExpectNear(Vector(material, "inPLightPos"), vec3(0, 0, 1000));
    object->AddComponent(new HeightComponent(object, 100));
    EXPECT_EQ(object->GetHeight(), 100.0f);
    object->Update(16);
    // With the height of 100 the sample point is at Z = 70, right on the light, which gets weight
    // 1. The sun adds 0.02 · 1000 = 20, not 0.02 · 1070: its position is measured from the object
    // itself and not from the raised point.
    ExpectNear(Vector(material, "inPLightPos"), vec3(0, 0, (70.0f + 20.0f) / 1.02f));
}

TEST_F(GameObjectMeshTest, WithoutALevelTheLightIsTheDefaultSunSample)
{
    WriteScene("lamp.vdae", {MeshNode("A")});
    m_queue = {Material(m_light)};
    CGameObject* object = Object("lamp.vdae", vec3(5, 6, 7), false, false, false, true);
    // The length of (0.3, 0.4, 1) is √1.25, about 1.118, so X is 5 + 300 / 1.118. The object
    // stands away from the origin to show that its position is added to the sun's direction.
    object->Update(16);
    // (5, 6, 7) + 1000 (0.3, 0.4, 1) / √1.25
    ExpectNear(Vector(object->GetMaterials()[0].m_material, "inPLightPos"),
               vec3(5 + 268.32816f, 6 + 357.77088f, 7 + 894.42719f), 2e-3f);
}

TEST_F(GameObjectMeshTest, ScreenTextureIsBoundOnlyWithPostEffects)
{
    WriteScene("glass.vdae", {MeshNode("A"), MeshNode("B")});
    m_queue = {Material(m_screen), Material(m_plain)};
    CGameObject* without = Object("glass.vdae", vec3(0, 0, 0), false, false, false, false, true);
    EXPECT_EQ(without->GetMaterialFeatures(), CGameObject::EMF_SCREEN_TEXTURE);
    std::vector<scene::IMeshSceneNode*> nodes;
    MeshNodes(without->GetSceneNode(), nodes);
    // Without a level the feature flag is still set, but the node stays on the normal rendering
    // layer.
    EXPECT_EQ(nodes[0]->getRenderingLayer(), 0);

    fakes::FakeLevel level;
    // The level is filled in before the second object is built, because texture, size and layer
    // are checked right after Object without any Update.
    level.m_hasPostEffects = true;
    const boost::intrusive_ptr<video::ITexture> screen = test::makeFixtureTexture();
    level.m_screenTexture = screen.get();
    level.m_screenSize = core::vector2d<float>(512, 300);
    const MaterialPtr glass = Material(m_screen);
    m_queue = {glass, Material(m_plain)};
    CGameObject* with = Object("glass.vdae", vec3(0, 0, 0), false, false, false, false, true);
    // MeshNodes appends, so without this nodes[0] would still be a node of the first object.
    nodes.clear();
    MeshNodes(with->GetSceneNode(), nodes);
    // The move to the late layer is made per node: A has a material with a screen texture, while B
    // with the plain one stays on layer 0.
    EXPECT_EQ(nodes[0]->getRenderingLayer(), 10000);
    EXPECT_EQ(nodes[1]->getRenderingLayer(), 0);
    boost::intrusive_ptr<video::ITexture> bound;
    EXPECT_TRUE(glass->getParameter(m_screen->getParameterID("ScreenTexture"), 0u, bound));
    EXPECT_EQ(bound, screen);
    core::vector2d<float> size;
    glass->getParameter(m_screen->getParameterID("size"), 0u, size);
    // The material gets twice the level's screen size: 2 · 512 = 1024 and 2 · 300 = 600.
    EXPECT_EQ(size, core::vector2d<float>(1024, 600));
}

/// A file with the material "damaged" on a null-profile effect.
std::vector<std::uint8_t> DamageFile()
{
    testsupport::VdaeWriter w;
    w.refStr(w.root(), "0,0,0,777");
    testsupport::VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {{"t", std::vector<testsupport::VdaePass>(1)}};
    testsupport::writeEffects(w, {fx});
    testsupport::VdaeMaterial material;
    // AddMaterialToAllNodes finds the material by this id. The effect it points to gives the
    // renderer its name, so the tests recognise the new material by "fx".
    material.id = "damaged";
    material.effectUrl = "#fx";
    testsupport::writeMaterials(w, {material});
    return w.build();
}

TEST_F(GameObjectMeshTest, MaterialSetsAreAddedSwitchedAndSet)
{
    WriteScene("door.vdae", {MeshNode("A"), MeshNode("B")});
    writeBytes("damage.vdae", DamageFile());
    const MaterialPtr first = Material(m_fade);
    const MaterialPtr second = Material(m_plain);
    m_queue = {first, second};
    CGameObject* object = Object("door.vdae", vec3(0, 0, 0));
    std::vector<scene::IMeshSceneNode*> nodes;
    MeshNodes(object->GetSceneNode(), nodes);
    ASSERT_EQ(nodes.size(), 2u);

    // Failures change nothing, not even the collection of set 0.
    {
        test::LogCapture log;
        // The four refused cases are a null file, an empty material name, a file that does not
        // exist and a name the file does not contain.
        EXPECT_EQ(object->AddMaterialToAllNodes(nullptr, "damaged"), -1);
        EXPECT_EQ(object->AddMaterialToAllNodes("damage.vdae", ""), -1);
        EXPECT_EQ(object->AddMaterialToAllNodes("none.vdae", "damaged"), -1);
        EXPECT_EQ(object->AddMaterialToAllNodes("damage.vdae", "intact"), -1);
        EXPECT_EQ(object->GetMaterialSetCount(), 0);
        EXPECT_TRUE(object->GetMaterialNodes().empty());
    }

    // The first successful call also collects the materials in use as set 0, so the new one
    // becomes set 1. Adding the same material again is not merged with the first; it makes set 2,
    // and the count is 3.
    EXPECT_EQ(object->AddMaterialToAllNodes("damage.vdae", "damaged"), 1);
    EXPECT_EQ(object->AddMaterialToAllNodes("damage.vdae", "damaged"), 2);
    EXPECT_EQ(object->GetMaterialSetCount(), 3);
    ASSERT_EQ(object->GetMaterialNodes().size(), 2u);
    // The first index of m_packs is the mesh buffer and the second the material set. Both nodes
    // share the loaded material, and each pack stores the attribute map that goes with it.
    const MaterialPtr damaged = object->GetMaterialNodes()[0].m_packs[0][1].m_material;
    ASSERT_TRUE(damaged);
    EXPECT_STREQ(damaged->getMaterialRenderer()->getName(), "fx");
    EXPECT_EQ(object->GetMaterialNodes()[1].m_packs[0][1].m_material, damaged);
    EXPECT_TRUE(object->GetMaterialNodes()[1].m_packs[0][1].m_attributeMap);

    object->SwitchMaterials(1);
    EXPECT_EQ(object->GetCurrentMaterialSet(), 1);
    EXPECT_EQ(nodes[0]->getMesh()->getMaterial(0), damaged);
    EXPECT_EQ(nodes[1]->getMesh()->getMaterial(0), damaged);
    EXPECT_EQ(nodes[1]->getMesh()->getMaterialVertexAttributeMap(0),
              object->GetMaterialNodes()[1].m_packs[0][1].m_attributeMap);

    // The current set again does nothing, even after the mesh was changed by other means.
    nodes[0]->getMesh()->setMaterial(0, second, nullptr);
    // The check compares set numbers and does not look at the mesh, so a material put there
    // directly survives until a different set is chosen.
    object->SwitchMaterials(1);
    EXPECT_EQ(nodes[0]->getMesh()->getMaterial(0), second);

    object->SwitchMaterials(0);
    EXPECT_EQ(nodes[0]->getMesh()->getMaterial(0), first);
    EXPECT_EQ(nodes[1]->getMesh()->getMaterial(0), second);

    // A placement record brings a reused object back to set 0.
    object->SwitchMaterials(2);
    EXPECT_EQ(nodes[0]->getMesh()->getMaterial(0), object->GetMaterialNodes()[0].m_packs[0][2].m_material);
    CComponentBase placement;
    object->InitComponentBase(&placement, false);
    EXPECT_EQ(object->GetCurrentMaterialSet(), 0);
    EXPECT_EQ(nodes[0]->getMesh()->getMaterial(0), first);

    // Set 0 holds the fading material and the plain one, which has no such parameter; the value
    // reaches the first and the second is no obstacle. A null name leaves the values as they are.
    object->SetMaterialsParamf(0, "FadeFactor", 0.25f);
    EXPECT_EQ(Float(first, "FadeFactor"), 0.25f);
    object->SetMaterialsParamf(0, nullptr, 0.5f);
    EXPECT_EQ(Float(first, "FadeFactor"), 0.25f);
}

TEST_F(GameObjectMeshTest, SetsOutOfRangeAreRefusedWithALogLine)
{
    WriteScene("door.vdae", {MeshNode("A")});
    const MaterialPtr first = Material(m_fade);
    m_queue = {first};
    CGameObject* object = Object("door.vdae", vec3(0, 0, 0));
    // Collects set 0 without adding another, so index 0 is the one valid set and 1 is the first
    // beyond the end.
    object->CollectNodesWithMaterial();
    ASSERT_EQ(object->GetMaterialSetCount(), 1);
    for (int set : {1, -1, 7})
    {
        test::LogCapture log;
        object->SwitchMaterials(set);
        object->SetMaterialsParamf(set, "FadeFactor", 0.5f);
        // One error line from each of the two calls. Neither may change the current set or the
        // material, whose fade factor is still 0 at the end.
        EXPECT_EQ(log.entries.size(), 2u) << set;
        for (const test::LogCapture::SEntry& entry : log.entries)
            EXPECT_EQ(entry.level, ELL_ERROR);
        EXPECT_EQ(object->GetCurrentMaterialSet(), 0);
    }
    EXPECT_EQ(Float(first, "FadeFactor"), 0.0f);
}

/// A two-joint skin over the triangle, instanced by node "S".
std::vector<std::uint8_t> SkinFile()
{
    testsupport::VdaeWriter w;
    VdaeNode j0, j1, s;
    j0.id = j0.sid = "j0";
    j1.id = j1.sid = "j1";
    s.id = "S";
    // The skin is instanced by its own id, "#skin", and names the geometry "strip" as its source.
    // The joint names in the controller match the sids of the nodes j0 and j1.
    s.instances.push_back({2, "#skin", "", 3, {}});
    testsupport::writeScene(w, {j0, j1, s});
    testsupport::VdaeGeometry strip = test::triangleGeometry("strip");
    testsupport::writeGeometries(w, {strip});
    testsupport::VdaeController c;
    c.skin.id = "skin";
    c.skin.source = "#strip";
    c.skin.jointNames = {"j0", "j1"};
    c.skin.maxInfluences = 4;
    // One influence per vertex of the triangle. Each vertex is bound half to joint 0 and half to
    // joint 1, so the weights add up to 1; the other two of the four slots have weight 0.
    c.skin.influences.assign(3, testsupport::VdaeInfluence{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}});
    testsupport::writeControllers(w, {c});
    return w.build();
}

TEST_F(GameObjectMeshTest, SkinnedMeshNodesTakeRimLightAndMaterialSets)
{
    writeBytes("soldier.vdae", SkinFile());
    writeBytes("damage.vdae", DamageFile());
    const MaterialPtr rim = Material(m_rim);
    rim->setParameter(m_rim->getParameterID("RimLightIntensity"), 0u, 2.0f);
    m_queue = {rim};
    CGameObject* object = Object("soldier.vdae", vec3(0, 0, 0));
    std::vector<scene::IMeshSceneNode*> nodes;
    MeshNodes(object->GetSceneNode(), nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->getType(), DAES);
    ASSERT_EQ(nodes[0]->getMesh()->getMaterial(0), rim);

    // Scaling multiplies the stored value, 2 · 1.5 = 3, while setting replaces it. Both start from
    // the scene node and have to find the material on the skinned mesh below it.
    ScaleRimlightIntensity(object->GetSceneNode(), 1.5f);
    EXPECT_EQ(Float(rim, "RimLightIntensity"), 3.0f);
    SetRimlightIntensity(object->GetSceneNode(), 0.25f);
    EXPECT_EQ(Float(rim, "RimLightIntensity"), 0.25f);

    // The rim light material becomes set 0 and the loaded one set 1, just as for unskinned meshes.
    EXPECT_EQ(object->AddMaterialToAllNodes("damage.vdae", "damaged"), 1);
    ASSERT_EQ(object->GetMaterialNodes().size(), 1u);
    EXPECT_EQ(object->GetMaterialNodes()[0].m_node, nodes[0]);
    object->SwitchMaterials(1);
    EXPECT_STREQ(nodes[0]->getMesh()->getMaterial(0)->getMaterialRenderer()->getName(), "fx");
}

} // namespace
