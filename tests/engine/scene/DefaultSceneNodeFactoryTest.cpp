/*
 * Checks what the default scene node factory hands out: its table of codes and names, which
 * requests produce a node, and who owns the result. Each test works with a new factory built over
 * the fixture's scene manager, so a camera it makes becomes that manager's active one. Requests go
 * in by name or by type code, with a parent or with null. With a parent, the parent owns the node
 * and the test must not drop it; with null, the caller holds the reference and must drop it. The
 * last test goes through the manager's own factory instead.
 */
#include "SceneManagerTestSupport.h"

#include "engine/scene/CAnimatedMeshSceneNode.h"
#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/CDefaultSceneNodeFactory.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSkyBoxSceneNode.h"
#include "engine/scene/CTextSceneNode.h"
#include "engine/scene/ICameraSceneNode.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

// The bases are built before the member and destroyed after the destructor body, so the manager
// from SceneManagerFixture already exists when the factory receives it and is still there when the
// factory is dropped.
class DefaultSceneNodeFactoryTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    DefaultSceneNodeFactoryTest() : factory(new CDefaultSceneNodeFactory(manager, nullptr, nullptr)) {}
    // The factory is reference counted: drop() gives back the reference that new created, so it
    // must not be deleted directly.
    ~DefaultSceneNodeFactoryTest() override { factory->drop(); }

    /// The four characters of a code, first character from the lowest byte.
    static std::string chars(std::uint32_t code)
    {
        // Shifting makes the result independent of the host's byte order. For 0x6873656D the bytes
        // come out as 0x6D, 0x65, 0x73, 0x68, which reads "mesh". The array has no terminator,
        // hence the explicit length of 4 below.
        const char text[4] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24)};
        return std::string(text, 4);
    }

    CDefaultSceneNodeFactory* factory;
};

TEST_F(DefaultSceneNodeFactoryTest, ListsSixteenKindsInOrder)
{
    // Each row holds the four-character code and then the name. The row number is the index given
    // to the factory, so reordering rows here fails the test even if the pairs stay right.
    static const char* const expected[][2] = {{"cube", "cube"},         {"sphr", "sphere"},
                                              {"text", "text"},         {"terr", "terrain"},
                                              {"sky_", "skyBox"},       {"shdw", "shadowVolume"},
                                              {"mesh", "mesh"},         {"lght", "light"},
                                              {"emty", "empty"},        {"dmmy", "dummyTransformation"},
                                              {"cam_", "camera"},       {"bill", "billBoard"},
                                              {"amsh", "animatedMesh"}, {"ptcl", "particleSystem"},
                                              {"camM", "cameraMaya"},   {"camF", "cameraFPS"}};
    // Fatal on a mismatch, because the loop below relies on sixteen valid indices.
    ASSERT_EQ(factory->getCreatableSceneNodeTypeCount(), 16u);
    for (unsigned int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(chars(factory->getCreateableSceneNodeType(i)), expected[i][0]);
        EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(i), expected[i][1]);
        // Closes the circle: index to name to code must give the same code as index to code.
        EXPECT_EQ(factory->getTypeFromName(expected[i][1]), factory->getCreateableSceneNodeType(i));
    }
    EXPECT_EQ(ESNT_MESH, 0x6873656Du) << "the bytes in memory read \"mesh\"";
    // The valid indices are 0 to 15, so 16 is the first one past the end. The code lookup answers
    // it with ESNT_UNKNOWN, the name lookup with a null pointer.
    EXPECT_EQ(factory->getCreateableSceneNodeType(16), ESNT_UNKNOWN);
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(16u), nullptr);
    // An enumerator as argument selects the lookup by type code, whereas the unsigned 16u above
    // selects the lookup by index.
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(ESNT_CAMERA_FPS), "cameraFPS");
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(makeSceneNodeTypeCode('b', 'a', 's', 'n')), nullptr);
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(ESNT_ANY), nullptr);
}

TEST_F(DefaultSceneNodeFactoryTest, NamesMatchExactly)
{
    EXPECT_EQ(factory->getTypeFromName("skyBox"), ESNT_SKY_BOX);
    // Lookup is case-sensitive and compares the whole name: a prefix or a trailing blank is enough
    // to miss. The last two entries are codes from the table, which do not count as names.
    for (const char* name : {"skybox", "SKYBOX", "sky", "skyBox ", "", "sky_", "emty"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(factory->getTypeFromName(name), ESNT_UNKNOWN);
        EXPECT_EQ(factory->addSceneNode(name, manager->getRootSceneNode()), nullptr);
    }
    EXPECT_EQ(factory->getTypeFromName(nullptr), ESNT_UNKNOWN);
    // Nothing was added to the root before the loop, so an empty child list shows that none of the
    // failed requests left a node behind.
    EXPECT_TRUE(manager->getRootSceneNode()->getChildren().empty());
}

TEST_F(DefaultSceneNodeFactoryTest, CreatesBuiltKindsUnderAParentOrForTheCaller)
{
    struct Row
    {
        const char* name;
        // Used twice: as the type the node must report, and as the code for the second request,
        // which goes in by type instead of by name.
        E_SCENE_NODE_TYPE type;
    };
    const Row rows[] = {{"light", ESNT_LIGHT},
                        {"empty", ESNT_EMPTY},
                        {"dummyTransformation", ESNT_DUMMY_TRANSFORMATION},
                        {"camera", ESNT_CAMERA}};
    ISceneNode* parent = addNode("parent");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ISceneNode* attached = factory->addSceneNode(row.name, parent);
        ASSERT_NE(attached, nullptr);
        EXPECT_EQ(attached->getType(), row.type);
        // The factory calls take no ID, so nodes come out with -1.
        EXPECT_EQ(attached->getID(), -1);
        EXPECT_EQ(attached->getParent(), parent);
        // The parent holds the only reference, except that a camera is also the active camera.
        EXPECT_EQ(attached->getReferenceCount(), row.type == ESNT_CAMERA ? 2 : 1);

        // The same kind again, this time by type code and without a parent, so that both ways of
        // asking and both kinds of ownership are covered for each row.
        ISceneNode* owned = factory->addSceneNode(row.type, nullptr);
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(owned->getType(), row.type);
        EXPECT_EQ(owned->getParent(), nullptr);
        // A camera counts 2 here as well: one reference for the caller and one for the manager,
        // which makes it active even without a parent.
        EXPECT_EQ(owned->getReferenceCount(), row.type == ESNT_CAMERA ? 2 : 1);
        // Gives back the caller's reference. The light, empty and dummy nodes end here, while the
        // camera lives on through the manager.
        owned->drop();
    }
    // One attached node for each of the four rows; the nodes made with a null parent must not show
    // up here.
    EXPECT_EQ(parent->getChildren().size(), 4u);
}

TEST_F(DefaultSceneNodeFactoryTest, ACameraBecomesTheActiveCameraEvenUnattached)
{
    // An attached camera comes first, so that the check on the loose one below proves a change of
    // active camera and not just a first assignment.
    ISceneNode* attached = factory->addSceneNode("camera", manager->getRootSceneNode());
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(manager->getActiveCamera(), attached);

    ISceneNode* loose = factory->addSceneNode(ESNT_CAMERA, nullptr);
    ASSERT_NE(loose, nullptr);
    auto* camera = static_cast<ICameraSceneNode*>(loose);
    EXPECT_EQ(manager->getActiveCamera(), camera);
    EXPECT_EQ(camera->getPosition(), core::vector3d<float>(0, 0, 0));
    EXPECT_EQ(camera->getTarget(), core::vector3d<float>(0, 0, 100));
    EXPECT_FALSE(camera->getFarToInifinity());
    // The loose camera has two references at this point, so this drop leaves the manager's. That
    // is why reading through camera afterwards is still valid.
    loose->drop();
    EXPECT_EQ(camera->getReferenceCount(), 1) << "the manager keeps its active camera";
}

TEST_F(DefaultSceneNodeFactoryTest, UncreatableKindsMakeNothing)
{
    ISceneNode* root = manager->getRootSceneNode();
    // Gives the root one child and the manager an active camera, so the checks at the end can show
    // that failed requests alter neither.
    ISceneNode* active = factory->addSceneNode(ESNT_CAMERA, root);
    {
        // Each capture lives in a block of its own, so the silence demanded here and the single
        // message demanded below cannot mix.
        test::LogCapture log;
        // Listed, but never made; unlisted codes and names likewise, all without a message.
        EXPECT_EQ(factory->addSceneNode("shadowVolume", root), nullptr);
        // Enumerators, a packed code and a plain 0 share one list, so all are brought to
        // std::uint32_t and cast back for the call.
        for (std::uint32_t code :
             {std::uint32_t(ESNT_UNKNOWN), std::uint32_t(ESNT_ANY), std::uint32_t(ESNT_SCENE_MANAGER),
              makeSceneNodeTypeCode('b', 'a', 's', 'n'), 0u})
            EXPECT_EQ(factory->addSceneNode(static_cast<E_SCENE_NODE_TYPE>(code), root), nullptr)
                << chars(code);
        EXPECT_EQ(factory->addSceneNode("unknown", root), nullptr);
        EXPECT_TRUE(log.entries.empty());
    }
    // Listed kinds whose classes the engine does not have say so, once per request.
    {
        test::LogCapture log;
        EXPECT_EQ(factory->addSceneNode("particleSystem", root), nullptr);
        EXPECT_EQ(log.only(), "Scene node factory cannot create particleSystem nodes: not supported");
    }
    // The one child is the camera made at the start.
    EXPECT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(manager->getActiveCamera(), active);
}

TEST_F(DefaultSceneNodeFactoryTest, OrbitAndFirstPersonCamerasCarryTheirAnimatorAndBecomeActive)
{
    ISceneNode* root = manager->getRootSceneNode();
    const struct
    {
        const char* Name;
        E_SCENE_NODE_ANIMATOR_TYPE Animator;
    } cases[] = {{"cameraMaya", ESNAT_CAMERA_MAYA}, {"cameraFPS", ESNAT_CAMERA_FPS}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.Name);
        ISceneNode* node = factory->addSceneNode(row.Name, root);
        ASSERT_NE(node, nullptr);
        // The node reports ESNT_CAMERA and not the code it was requested under, so only the
        // animator tells the two kinds apart afterwards.
        EXPECT_EQ(node->getType(), ESNT_CAMERA) << "a plain camera";
        EXPECT_EQ(manager->getActiveCamera(), node);
        // Fatal on a mismatch, since front() below needs an element.
        ASSERT_EQ(node->getAnimators().size(), 1u);
        EXPECT_EQ(node->getAnimators().front()->getType(), row.Animator);
        EXPECT_EQ(node->getAnimators().front()->getReferenceCount(), 1) << "the node's only";
        EXPECT_EQ(static_cast<ICameraSceneNode*>(node)->getTarget(), core::vector3d<float>(0, 0, 100));
    }
}

TEST_F(DefaultSceneNodeFactoryTest, MeshBillboardSkyAndTextKindsAreMadeOwnedByTheirParent)
{
    ISceneNode* root = manager->getRootSceneNode();
    struct SCase
    {
        const char* Name;
        E_SCENE_NODE_TYPE Type;
        // A captureless lambda converts to this function pointer. It checks the concrete class by
        // dynamic_cast, which the type code alone does not prove.
        bool (*IsClass)(ISceneNode*);
    };
    const SCase cases[] = {
        {"cube", ESNT_MESH, [](ISceneNode* n) { return dynamic_cast<CMeshSceneNode*>(n) != nullptr; }},
        {"sphere", ESNT_MESH, [](ISceneNode* n) { return dynamic_cast<CMeshSceneNode*>(n) != nullptr; }},
        {"mesh", ESNT_MESH, [](ISceneNode* n) { return dynamic_cast<CMeshSceneNode*>(n) != nullptr; }},
        {"animatedMesh", ESNT_ANIMATED_MESH,
         [](ISceneNode* n) { return dynamic_cast<CAnimatedMeshSceneNode*>(n) != nullptr; }},
        {"text", ESNT_TEXT, [](ISceneNode* n) { return dynamic_cast<CTextSceneNode*>(n) != nullptr; }},
        {"billBoard", ESNT_BILLBOARD,
         [](ISceneNode* n) { return dynamic_cast<CBillboardSceneNode*>(n) != nullptr; }},
        {"skyBox", ESNT_SKY_BOX, [](ISceneNode* n) { return dynamic_cast<CSkyBoxSceneNode*>(n) != nullptr; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ISceneNode* node = factory->addSceneNode(c.Name, root);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(c.IsClass(node));
        EXPECT_EQ(node->getType(), c.Type);
        EXPECT_EQ(node->getID(), -1);
        EXPECT_EQ(node->getParent(), root);
        EXPECT_EQ(node->getReferenceCount(), 1) << "the parent holds the only reference";
    }

    // The shapes come with a generated mesh whose buffers have no material; "mesh" has none.
    auto* cube = static_cast<CMeshSceneNode*>(factory->addSceneNode("cube", nullptr));
    // Taking the pointer adds a reference of its own: 1 for the node plus 1 here makes 2. A
    // reference kept by the factory would make it 3.
    const boost::intrusive_ptr<IMesh> cubeMesh = cube->getMesh();
    ASSERT_TRUE(cubeMesh);
    EXPECT_EQ(cubeMesh->getReferenceCount(), 2) << "the node and this pointer: the factory's is dropped";
    // A maximum of 0.5 fits a cube of edge 1 centred on the origin, just as 5.0 below fits a
    // sphere of radius 5.
    EXPECT_EQ(cubeMesh->getBoundingBox().MaxEdge.X, 0.5f);
    EXPECT_EQ(cube->getMaterial(0), nullptr);
    EXPECT_EQ(cube->getReferenceCount(), 1) << "without parent the caller holds the creation reference";
    cube->drop();
    auto* sphere = static_cast<CMeshSceneNode*>(factory->addSceneNode("sphere", nullptr));
    ASSERT_TRUE(sphere->getMesh());
    EXPECT_EQ(sphere->getMesh()->getBoundingBox().MaxEdge.Y, 5.0f);
    sphere->drop();

    // dynamic_cast gives null both for a failed creation and for a wrong class, so the one
    // assertion below covers both.
    auto* text = dynamic_cast<CTextSceneNode*>(factory->addSceneNode("text", nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getText(), L"example");
    // Alpha comes first: fully opaque, with red and green at 255 and blue at 100.
    EXPECT_EQ(text->getTextColor(), video::SColor(255, 255, 255, 100));
    text->drop();

    auto* bill = dynamic_cast<CBillboardSceneNode*>(factory->addSceneNode("billBoard", nullptr));
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->getSize(), core::dimension2d<float>(1, 1));
    // The box is a single point at the origin although the size is 1 by 1, so it does not follow
    // from the size.
    EXPECT_EQ(bill->getBoundingBox().MinEdge, core::vector3d<float>(0, 0, 0));
    EXPECT_EQ(bill->getBoundingBox().MaxEdge, core::vector3d<float>(0, 0, 0));
    bill->drop();
}

TEST_F(DefaultSceneNodeFactoryTest, TheManagerCreatesThroughItsOwnDefaultFactory)
{
    // No parent is named, yet the node lands under the root, unlike a factory call with a null
    // parent. The root owns it, so there is no drop() here.
    ISceneNode* node = manager->addSceneNode("dummyTransformation");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), ESNT_DUMMY_TRANSFORMATION);
    EXPECT_EQ(node->getParent(), manager->getRootSceneNode());
    EXPECT_STREQ(manager->getSceneNodeTypeName(ESNT_LIGHT), "light");
}

} // namespace
