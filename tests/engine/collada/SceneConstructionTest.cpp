/*
 * Builds whole scenes from a binary image and checks the nodes that come out: transforms, bounding
 * boxes, cameras, lights, and the factory that creates them. sceneImage writes the image and build
 * stores it as scene.vdae and constructs the scene, which the manager caches by file name. The
 * returned root belongs to the test; dropping it also gives up its handle on the cached file.
 * Later tests compare the ways into construction, namely whole scene, single node, open file and
 * mesh loader, and what each leaves done or cached.
 */
#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CLightSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SCollada.h"
#include "engine/io/IReadFile.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IMeshLoader.h"
#include "engine/video/CMaterial.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tests/engine/video/ImageFileUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CRootSceneNode;
using testsupport::VdaeNode;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

const std::uint32_t DAEN = scene::makeSceneNodeTypeCode('d', 'a', 'e', 'n');
const std::uint32_t DAEC = scene::makeSceneNodeTypeCode('d', 'a', 'e', 'c');

/// A scene: node "A" (name "Alpha", sid "sa", user property "up", at (1, 2, 3)) instancing a
/// camera, a light and a geometry, with an invisible child "B" at (0, 0, 5) and a grandchild
/// "C"; node "D" holding only the second camera and the other lights. Cameras and lights are
/// written at the record offsets; every light has colour (255, 128, 0, 255) and intensity 2.
class SceneConstructionTest : public test::ResCacheFixture
{
protected:
    // Needs at least one camera, since cameras[0] is read without a check; the second is optional.
    // Ids given here must match those the tests look up.
    std::vector<std::uint8_t> sceneImage(const std::vector<testsupport::VdaeCamera>& cameras,
                                         std::uint32_t upAxis = 1)
    {
        VdaeWriter w;
        VdaeNode a, b, c, d;
        a.id = "A";
        a.name = "Alpha";
        a.sid = "sa";
        a.userProperty = "up";
        a.position[0] = 1;
        a.position[1] = 2;
        a.position[2] = 3;
        // The leading number selects the kind of instance: 1 for the cameras, 4 for the lights, 3
        // for the geometry. 7 is a kind that construction is expected to pass over.
        a.instances.push_back({1, "#" + cameras[0].id, "", 0, {}});
        a.instances.push_back({4, "#point", "", 0, {}});
        a.instances.push_back({3, "#mesh", "", 0, {}});
        a.instances.push_back({7, "#ignored", "", 0, {}});
        b.id = "B";
        b.visible = false;
        b.position[2] = 5;
        c.id = "C";
        // Children are stored by value, so the tree is put together from the innermost node
        // outwards: a change made to c after this line would not reach b.
        b.children = {c};
        a.children = {b};
        d.id = "D";
        if (cameras.size() > 1)
            d.instances.push_back({1, "#" + cameras[1].id, "", 0, {}});
        for (const char* light : {"spot", "directional", "ambient", "odd"})
            d.instances.push_back({4, std::string("#") + light, "", 0, {}});
        testsupport::writeScene(w, {a, d});
        w.put32(w.root() + 12, upAxis);

        testsupport::writeCameras(w, cameras);
        // Five floats shared by all the light records: attenuation (1, 0.5, 0.25), then outer cone
        // angle 30 and falloff 3. The tests see which light types pick up which of them.
        const VdaePlace params = w.alloc(20);
        w.putFloats(params, {1.0f, 0.5f, 0.25f, 30.0f, 3.0f});
        // The number is the light type as the file stores it, which differs from the type of the
        // finished light: 1, 2, 3 and 0 become 0, 1, 2 and 3. The 7 matches none of these and
        // shows what an unknown type turns into.
        const std::pair<const char*, std::uint32_t> lights[] = {
            {"point", 1}, {"spot", 2}, {"directional", 3}, {"ambient", 0}, {"odd", 7}};
        // Each light record takes 24 bytes: id at 0, type at 8, colour at 12, intensity at 16 and
        // the reference to the parameters at 20.
        const VdaePlace lib = w.array(w.root() + 68, 5, 24);
        for (std::uint32_t i = 0; i < 5; ++i)
        {
            const VdaePlace at = lib + i * 24;
            w.refStr(at, lights[i].first);
            w.put32(at + 8, lights[i].second);
            w.put32(at + 12, 0xFF0080FFu); // bytes 255, 128, 0, 255
            w.putFloat(at + 16, 2.0f);
            w.ref(at + 20, params);
        }
        return w.build();
    }

    static const std::vector<testsupport::VdaeCamera>& defaultCameras()
    {
        // The perspective camera targets node C and the orthographic one has no target, so both
        // ways of aiming are covered. The list is built once and shared by the tests.
        static const std::vector<testsupport::VdaeCamera> cameras = {
            {"persp", 0, 90.0f, 2.0f, 0.5f, 800.0f, "#C"}, {"ortho", 1, 10.0f, 2.0f, 1.0f, 100.0f, ""}};
        return cameras;
    }

    // The caller must drop the returned root. The file name is the same on each call, so a
    // scene.vdae still in the cache would be used in place of the bytes just written.
    CRootSceneNode* build(const std::vector<std::uint8_t>& image, collada::CColladaFactory* factory = nullptr)
    {
        writeBytes("scene.vdae", image);
        return CColladaDatabase::constructScene(m_device->getVideoDriver(), "scene.vdae", factory);
    }

    static scene::ISceneNode* childOfType(scene::ISceneNode* node, std::uint32_t type, int skip = 0)
    {
        for (const scene::ISceneNode& child : node->getChildren())
            if (child.getType() == type && skip-- == 0)
                return const_cast<scene::ISceneNode*>(&child);
        return nullptr;
    }
};

TEST_F(SceneConstructionTest, NodesCarryTheirRecordsTransformsAndVisibility)
{
    // Capturing has to start before the build, as the messages of interest are logged during
    // construction.
    test::LogCapture log;
    CRootSceneNode* root = build(sceneImage(defaultCameras()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(), scene::makeSceneNodeTypeCode('d', 'a', 'e', 'r'));
    EXPECT_NE(std::strstr(root->getUID(), "scene.vdae"), nullptr);
    EXPECT_STREQ(root->getName(), "Scene"); // the visual scene's name
    // The two children are A and D; B and C hang further down, below A.
    ASSERT_EQ(root->getChildren().size(), 2u);

    scene::ISceneNode* a = root->getSceneNodeFromUID("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getType(), DAEN);
    EXPECT_STREQ(a->getName(), "Alpha");
    EXPECT_STREQ(a->getScopeID(), "sa");
    EXPECT_STREQ(a->getUserPropertyStr(), "up");
    EXPECT_EQ(a->getPosition(), core::vector3d<float>(1, 2, 3));
    // camera, light and child B; the geometry "mesh" is not in the file, so its instance builds
    // nothing; type 7 is ignored silently.
    EXPECT_EQ(a->getChildren().size(), 3u);
    EXPECT_EQ(std::count_if(log.entries.begin(), log.entries.end(),
                            [](const test::LogCapture::SEntry& e)
                            { return e.text.find("ignored") != std::string::npos; }),
              0);

    scene::ISceneNode* b = root->getSceneNodeFromUID("B");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getParent(), a);
    ASSERT_NE(root->getSceneNodeFromUID("C"), nullptr);
    EXPECT_EQ(root->getSceneNodeFromUID("C")->getParent(), b);
    // world position of C: A's (1, 2, 3) plus B's (0, 0, 5)
    EXPECT_EQ(root->getSceneNodeFromUID("C")->getAbsolutePosition(), core::vector3d<float>(1, 2, 8));

    // moved away and reset to the record's rest transform, recursively
    b->setPosition(core::vector3d<float>(9, 9, 9));
    a->setPosition(core::vector3d<float>(7, 7, 7));
    a->resetTransform(true);
    EXPECT_EQ(a->getPosition(), core::vector3d<float>(1, 2, 3));
    EXPECT_EQ(b->getPosition(), core::vector3d<float>(0, 0, 5));

    // nodes whose children are only cameras, lights or empty nodes keep the default box
    EXPECT_EQ(root->getSceneNodeFromUID("D")->getBoundingBox(), core::aabbox3d<float>());
    // The box is filled with values no computation here would give. When false is returned it must
    // come back unchanged, so a caller has to look at the result before using the box.
    core::aabbox3d<float> box(5, 5, 5, 6, 6, 6);
    EXPECT_FALSE(static_cast<collada::CSceneNode*>(a)->computeBoundingBox(box));
    EXPECT_EQ(box, core::aabbox3d<float>(5, 5, 5, 6, 6, 6));

    // The copy is a plain empty node, not another node of type DAEN, and the caller owns it.
    scene::ISceneNode* copy = a->clone();
    EXPECT_EQ(copy->getType(), scene::ESNT_EMPTY);
    copy->drop();
    root->drop();
}

TEST_F(SceneConstructionTest, ABoundingBoxTakesRotatedNodeChildrenIntoParentSpace)
{
    // A database without a file is enough here, as the nodes are made directly and have no record
    // behind them.
    CColladaDatabase db;
    collada::CSceneNode parent(db, nullptr);
    collada::CSceneNode* child = new collada::CSceneNode(db, nullptr);
    child->setPosition(core::vector3d<float>(10, 0, 0));
    core::quaternion turn;
    turn.fromAngleAxis(0.78539816f, core::vector3d<float>(0, 0, 1)); // 45° about Z
    child->setRotation(turn);
    parent.addChild(child);
    // The parent holds its own reference after addChild, so the child lives on until the parent, a
    // local object, is destroyed.
    child->drop();
    parent.computeBoundingBox();
    // the unit box turned by 45° spans ±√2 in X and Y
    const core::aabbox3d<float>& box = parent.getBoundingBox();
    // The child's box runs from -1 to 1 on each axis. Turned by 45°, its corners reach 1.4142 in X
    // and Y, and the child's position moves X by 10: from 8.5858 to 11.4142. Z is the axis of
    // rotation and keeps its -1. Leaving out the rotation would give 9 to 11.
    EXPECT_NEAR(box.MinEdge.X, 10 - std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(box.MaxEdge.X, 10 + std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(box.MaxEdge.Y, std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(box.MinEdge.Z, -1, 1e-5);
    // Nodes without a record answer with an empty UID but with null for the user property, so
    // callers of the latter need a null check.
    EXPECT_STREQ(parent.getUID(), "");
    EXPECT_EQ(parent.getUserProperty(), nullptr);
    EXPECT_EQ(parent.getUserPropertyStr(), nullptr);
}

TEST_F(SceneConstructionTest, CamerasTakeProjectionUpAxisAndTarget)
{
    CRootSceneNode* root = build(sceneImage(defaultCameras(), 2));
    ASSERT_NE(root, nullptr);
    auto* persp = static_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID("persp"));
    auto* ortho = static_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID("ortho"));
    ASSERT_NE(persp, nullptr);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(persp->getType(), DAEC);
    // The file gives 90° across and a ratio of 2. The vertical half angle has the tangent tan(45°)
    // / 2 = 0.5, which leads to 2 * atan(0.5). The ratio is used up in this step: the camera
    // itself goes on reporting 4/3.
    EXPECT_NEAR(persp->getFOV(), 2 * std::atan(0.5), 1e-5); // 0.9273
    EXPECT_NEAR(persp->getAspectRatio(), 4.0f / 3.0f, 1e-6);
    EXPECT_FALSE(persp->isOrthogonal());
    EXPECT_FLOAT_EQ(persp->getNearValue(), 0.5f);
    EXPECT_FLOAT_EQ(persp->getFarValue(), 800.0f);
    EXPECT_EQ(persp->getUpVector(), core::vector3d<float>(0, 0, 1));

    EXPECT_TRUE(ortho->isOrthogonal());
    EXPECT_FLOAT_EQ(ortho->getAspectRatio(), 2.0f);
    // The size 10 divided by the ratio 2 gives a half height of 5, so the full height is 10 and
    // the matrix entry is 2 / 10 = 0.2.
    EXPECT_FLOAT_EQ(ortho->getProjectionMatrix()[5], 2.0f / (2.0f * 5.0f)); // MAG 10 / 2

    // the target "#C" is resolved after loading and followed when it moves
    // (the camera interface's non-const form keeps answering null)
    const scene::ISceneNode* target = static_cast<const collada::CCameraSceneNode*>(persp)->getTargetNode();
    EXPECT_EQ(target, root->getSceneNodeFromUID("C"));
    root->getSceneNodeFromUID("C")->setPosition(core::vector3d<float>(4, 0, 0));
    // The camera reads the target's absolute position, so the move of C has to be passed down the
    // tree before the camera is registered. The sum is A (1, 2, 3) + B (0, 0, 5) + C (4, 0, 0) =
    // (5, 2, 8).
    root->updateAbsolutePosition(true);
    // Registering the node is the step that refreshes the camera's target; moving C alone does not
    // show in getTarget.
    persp->onRegisterSceneNode();
    EXPECT_EQ(persp->getTarget(), core::vector3d<float>(5, 2, 8));

    // without a target the camera looks down its negative Z axis
    EXPECT_EQ(static_cast<const collada::CCameraSceneNode*>(ortho)->getTargetNode(), nullptr);
    ortho->onRegisterSceneNode();
    EXPECT_EQ(ortho->getTarget(), core::vector3d<float>(0, 0, -100));
    root->drop();
}

TEST_F(SceneConstructionTest, UpAxisValuesChooseTheUpVector)
{
    // Values 0, 1 and 2 choose X, Y and Z. Anything else, such as 5, falls back to Y.
    const struct
    {
        std::uint32_t axis;
        core::vector3d<float> up;
    } cases[] = {{0, {1, 0, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {5, {0, 1, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.axis);
        // Each round writes different bytes under the same name, so the cache must be empty or a
        // round could be given the previous image.
        m_manager->unloadAll();
        CRootSceneNode* root = build(sceneImage(defaultCameras(), c.axis));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(static_cast<scene::ICameraSceneNode*>(root->getSceneNodeFromUID("persp"))->getUpVector(),
                  c.up);
        root->drop();
    }
}

TEST_F(SceneConstructionTest, LightsTakeColourIntensityAndParametersPerType)
{
    CRootSceneNode* root = build(sceneImage(defaultCameras()));
    ASSERT_NE(root, nullptr);
    // Each channel is its byte / 255 times the intensity 2: 255 gives 2, 128 gives 1.0039 and 0
    // gives 0. Alpha is scaled as well, and nothing is clamped to 1.
    const video::SColorf col(2.0f, 128.0f * 2.0f / 255.0f, 0.0f, 2.0f);
    const video::SColorf zero(0, 0, 0, 0), black(0, 0, 0, 1), white(1, 1, 1, 1);
    // The ambient light puts its colour in the ambient term and zeroes the other two, alpha
    // included. The others keep a black ambient term with alpha 1. The unknown type becomes type 0
    // with a white diffuse term, and only its specular term takes the colour.
    const struct
    {
        const char* id;
        std::uint16_t type;
        video::SColorf ambient, diffuse, specular;
    } cases[] = {{"point", 0, black, col, col},
                 {"spot", 1, black, col, col},
                 {"directional", 2, black, col, col},
                 {"ambient", 3, col, zero, zero},
                 {"odd", 0, black, white, col}};
    // Alpha is compared too; without it zero and black would pass for each other.
    auto near = [](const video::SColorf& a, const video::SColorf& b)
    {
        return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
               std::fabs(a.a - b.a) < 1e-5f;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        collada::CLightSceneNode* node = root->getLight(c.id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(), scene::ESNT_LIGHT);
        EXPECT_STREQ(node->getUID(), c.id);
        const video::CLight& light = *node->getLight();
        EXPECT_EQ(light.Type, c.type);
        EXPECT_TRUE(near(light.AmbientColor, c.ambient));
        EXPECT_TRUE(near(light.DiffuseColor, c.diffuse));
        EXPECT_TRUE(near(light.SpecularColor, c.specular));
    }
    const video::CLight& spot = *root->getLight("spot")->getLight();
    EXPECT_EQ(spot.Attenuation, core::vector3d<float>(1.0f, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(spot.OuterConeAngle, 30.0f);
    EXPECT_FLOAT_EQ(spot.Falloff, 3.0f);
    EXPECT_EQ(root->getLight("point")->getLight()->Attenuation, core::vector3d<float>(1.0f, 0.5f, 0.25f));
    // The shared parameters hold 30 for the cone angle, but a point light takes only the
    // attenuation from them. The spot light above takes all five.
    EXPECT_FLOAT_EQ(root->getLight("point")->getLight()->OuterConeAngle, 45.0f); // default kept
    EXPECT_EQ(root->getLight("POINT"), nullptr);                                 // case-sensitive
    root->drop();
}

TEST_F(SceneConstructionTest, DisabledLightsBuildNoLightNodes)
{
    // The switch is global and is read while nodes are being constructed, so it has to be set
    // before build.
    scene::m_zor_DisableLight = 1;
    CRootSceneNode* root = build(sceneImage(defaultCameras()));
    ASSERT_NE(root, nullptr);
    // This second handle keeps scene.vdae loaded after root is dropped, and the lit scene further
    // down is built from it.
    CColladaDatabase db("scene.vdae", &CColladaDatabase::DefaultFactory);
    // Asking for a light directly is blocked as well, not just light instances met while walking
    // the nodes.
    EXPECT_EQ(db.constructLight("point", root), nullptr);
    // The switch goes back before the lookups. They still find no light, because the nodes were
    // never made; clearing it adds nothing to a finished scene.
    scene::m_zor_DisableLight = 0;
    EXPECT_EQ(root->getSceneNodeFromUID("point"), nullptr);
    EXPECT_EQ(root->getLight("point"), nullptr);
    EXPECT_EQ(root->getSceneNodeFromUID("A")->getChildren().size(), 2u); // camera and B
    root->drop();

    // The same database now yields the lights, so building with the switch on left the loaded
    // records as they were. A has three children again: camera, light and B.
    CRootSceneNode* lit = db.constructScene(m_device->getVideoDriver());
    ASSERT_NE(lit, nullptr);
    EXPECT_NE(lit->getLight("point"), nullptr);
    EXPECT_EQ(lit->getSceneNodeFromUID("A")->getChildren().size(), 3u);
    lit->drop();
}

/// Overrides only the camera: every camera instance gets its class, the rest stays default.
class CameraOnlyFactory : public collada::CColladaFactory
{
public:
    // Adds nothing to the camera but a type of its own, by which dynamic_cast can tell that a node
    // came from this factory.
    struct CMarkedCamera : collada::CCameraSceneNode
    {
        using collada::CCameraSceneNode::CCameraSceneNode;
    };
    // The record pointer is dereferenced at once, so it must not be null. The new node is handed
    // to the caller, which takes over its reference.
    collada::CCameraSceneNode* createCameraNode(const CColladaDatabase& database,
                                                collada::SCamera* camera) override
    {
        ++calls;
        return new CMarkedCamera(database, *camera);
    }
    int calls = 0;
};

TEST_F(SceneConstructionTest, AFactoryOverridingOnlyCamerasGetsItsCameraEverywhere)
{
    // The factory is a local object passed by pointer and stays owned by the test. It outlives
    // root, which is dropped before the function ends.
    CameraOnlyFactory factory;
    CRootSceneNode* root = build(sceneImage(defaultCameras()), &factory);
    ASSERT_NE(root, nullptr);
    // One call for each camera instance: persp under A and ortho under D.
    EXPECT_EQ(factory.calls, 2);
    EXPECT_NE(dynamic_cast<CameraOnlyFactory::CMarkedCamera*>(root->getSceneNodeFromUID("persp")), nullptr);
    EXPECT_NE(dynamic_cast<CameraOnlyFactory::CMarkedCamera*>(root->getSceneNodeFromUID("ortho")), nullptr);
    EXPECT_EQ(root->getSceneNodeFromUID("A")->getType(), DAEN);
    EXPECT_NE(root->getLight("point"), nullptr);
    root->drop();
}

TEST_F(SceneConstructionTest, FileFormsKeepTheFileCachedAndBuildSingleNodes)
{
    writeBytes("scene.vdae", sceneImage(defaultCameras()));
    // Only B and what lies below it are built, under a new root of its own; A, its parent in the
    // file, is left out.
    CRootSceneNode* root = CColladaDatabase::constructNode(m_device->getVideoDriver(), "scene.vdae", "B",
                                                           &CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    EXPECT_STREQ(root->getChildren().front().getUID(), "B");
    // This form runs the post-load step itself. Building through constructVisualScene, as a later
    // test does, leaves that step undone.
    EXPECT_TRUE(root->isPostLoadDone());
    root->drop(); // the root held the last handle: auto-unload takes the file
    EXPECT_EQ(m_manager->get("scene.vdae", false), nullptr);
    // a construction that builds nothing leaves no handle, yet the file stays cached
    EXPECT_EQ(CColladaDatabase::constructNode(m_device->getVideoDriver(), "scene.vdae", "nothing",
                                              &CColladaDatabase::DefaultFactory),
              nullptr);
    EXPECT_NE(m_manager->get("scene.vdae", false), nullptr);
    EXPECT_EQ(CColladaDatabase::constructScene(m_device->getVideoDriver(), "missing.vdae", nullptr), nullptr);

    // The open-file forms, streamed and in place, key the cache by the file's name.
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "streamed");
        // The smart pointer holds the file for the whole round, so it outlives the node built from
        // it. Each round uses a name of its own, which keeps the second from finding the first
        // one's cache entry.
        const boost::intrusive_ptr<io::IReadFile> file =
            test::memoryFile(sceneImage(defaultCameras()), inPlace ? "placed.vdae" : "streamed.vdae");
        CRootSceneNode* single =
            inPlace ? CColladaDatabase::constructNode(m_device->getVideoDriver(), file.get(), "B", true,
                                                      &CColladaDatabase::DefaultFactory)
                    : CColladaDatabase::constructNode(m_device->getVideoDriver(), file.get(), "B",
                                                      &CColladaDatabase::DefaultFactory);
        ASSERT_NE(single, nullptr);
        ASSERT_EQ(single->getChildren().size(), 1u);
        EXPECT_STREQ(single->getChildren().front().getUID(), "B");
        EXPECT_TRUE(single->isPostLoadDone());
        // Asked for while single still holds the file. A node id that matches nothing gives null
        // and leaves the scene already built alone.
        EXPECT_EQ(CColladaDatabase::constructNode(m_device->getVideoDriver(), file.get(), "nothing",
                                                  &CColladaDatabase::DefaultFactory),
                  nullptr);
        single->drop();
    }

    // Cameras come from the nodes that hold their instances, never from an instance record.
    CColladaDatabase db("scene.vdae", &CColladaDatabase::DefaultFactory);
    collada::SInstance instance{};
    EXPECT_EQ(db.constructCamera(&instance, nullptr), nullptr);
}

TEST_F(SceneConstructionTest, AnUnmatchedSceneURLStillFinishesAnEmptyRoot)
{
    std::vector<std::uint8_t> image = sceneImage(defaultCameras());
    writeBytes("scene.vdae", image);
    CColladaDatabase db("scene.vdae", &CColladaDatabase::DefaultFactory);
    // An id that matches nothing gives a null root, whether a node or a visual scene is asked for.
    // By index, scene 0 is found and built.
    CRootSceneNode* root = db.constructNode(m_device->getVideoDriver(), "nothing");
    EXPECT_EQ(root, nullptr);
    root = db.constructVisualScene(m_device->getVideoDriver(), "nothing", nullptr);
    EXPECT_EQ(root, nullptr);
    root = db.constructVisualScene(m_device->getVideoDriver(), 0, nullptr);
    ASSERT_NE(root, nullptr);
    // The scene is complete with both top nodes, but this call stops before the post-load step,
    // which is left to the caller.
    EXPECT_FALSE(root->isPostLoadDone());
    EXPECT_EQ(root->getChildren().size(), 2u);
    root->drop();
}

TEST_F(SceneConstructionTest, LightLinksResolveThroughTheSceneOrAreLogged)
{
    CRootSceneNode* root = build(sceneImage(defaultCameras()));
    ASSERT_NE(root, nullptr);
    // Started after the build, so only messages from resolving are captured.
    test::LogCapture log;
    // The entry has no material and names no light of the scene. Resolving must log an error and
    // return, leaving a root that can still be dropped.
    root->addURLToResolve(boost::intrusive_ptr<video::CMaterial>(), 1, 0, res::String());
    root->resolveURLs();
    EXPECT_TRUE(logged(log, "failed to resolve light parameter", ELL_ERROR));
    root->drop();
}

} // namespace

namespace
{

TEST_F(SceneConstructionTest, TheMeshLoaderHangsTheSceneUnderTheManagersRoot)
{
    // The hooks are global state, so a copy is kept to put back.
    const SDeviceHooks saved = getDeviceHooks();
    // Has to come before the scene manager is created, since the manager takes up its mesh loader
    // during construction.
    collada::installDeviceHooks();
    auto* smgr = new scene::CSceneManager(m_device->getVideoDriver(), m_device->getFileSystem(), nullptr,
                                          nullptr, nullptr);
    // Restored straight away and before any assertion, so a failure below cannot leave the hooks
    // installed for other tests. The manager keeps the loader it already has.
    getDeviceHooks() = saved;
    ASSERT_EQ(smgr->getMeshLoaderCount(), 1u);
    scene::IMeshLoader* loader = smgr->getMeshLoader(0);
    // The extension is looked for anywhere in the name, not just at its end, so a.vdae.bak is
    // accepted. The dot counts too: ".dae" is not ".vdae".
    EXPECT_TRUE(loader->isALoadableFileExtension("levels/a.vdae.bak"));
    EXPECT_FALSE(loader->isALoadableFileExtension("levels/a.dae"));

    writeBytes("scene.vdae", sceneImage(defaultCameras()));
    io::IReadFile* file = m_device->getFileSystem()->createAndOpenFile("scene.vdae");
    ASSERT_NE(file, nullptr);
    // Null is the expected result even on success: the loader returns no mesh and instead adds the
    // scene below the manager's root node, as the child count shows.
    EXPECT_EQ(loader->createMesh(file), nullptr);
    // The scene stays usable after this reference is given up; C is still found below.
    file->drop();
    ASSERT_EQ(smgr->getRootSceneNode()->getChildren().size(), 1u);
    const scene::ISceneNode& root = smgr->getRootSceneNode()->getChildren().front();
    EXPECT_EQ(root.getType(), scene::makeSceneNodeTypeCode('d', 'a', 'e', 'r'));
    EXPECT_NE(root.getSceneNodeFromUID("C"), nullptr);
    smgr->drop();
}

} // namespace
