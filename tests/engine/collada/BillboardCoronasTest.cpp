/*
 * Builds small scenes in memory, loads them back through the collada database and compares the
 * billboard and corona nodes found there with results worked out by hand. The fixture writes one
 * scene file per build and hangs the loaded root under its own scene manager, which keeps it alive
 * for the rest of the test. The billboard tests that check a turn make a camera active before they
 * update absolute positions, because the turn is worked out from that camera. The corona tests
 * reuse the same scene, set the driver's matrices to the identity and read the quad's vertices
 * after a direct render call.
 */
#include "engine/collada/CBillboardSceneNode.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SCollada.h"
#include "engine/io/CAttributes.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tools/vdae/VdaeControllers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace vitrel;
using collada::CBillboardSceneNode;
using collada::CColladaDatabase;
using collada::CCoronasSceneNode;
using collada::CRootSceneNode;
using testsupport::VdaeNode;
using testsupport::VdaeWriter;
using vec3 = core::vector3d<float>;

const std::uint32_t CRNS = scene::makeSceneNodeTypeCode('c', 'r', 'n', 's');

// Compares each component by absolute difference. Failures are reported from inside this helper,
// so tests that loop over cases add a scoped trace to tell which case failed.
void expectNear(const vec3& actual, const vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// Applies only the 3×3 part of the matrix: a node moved to (7, 0, 0) still maps its Z axis to a
// plain direction. Translations are checked separately.
vec3 rotated(const core::CMatrix4<float>& m, const vec3& v)
{
    vec3 out;
    m.rotateVect(out, v);
    return out;
}

/// A scene whose node "P" (at `parent`) holds the billboard node "B" (at `local`), which
/// instances geometry "box" with the box (−1, −2, −3)–(1, 2, 3); and a node "K" instancing the
/// corona "glow".
class BillboardCoronasTest : public test::ResCacheFixture
{
protected:
    // Returns null if the file does not load, so callers assert on the result. Otherwise the
    // pointer is borrowed: the scene manager's root node owns the scene, and the caller must not
    // drop it.
    CRootSceneNode* build(const testsupport::VdaeBillboard& billboard, const vec3& parent = vec3(),
                          const vec3& local = vec3(),
                          const testsupport::VdaeCoronas& corona = {"glow", "Glow"})
    {
        VdaeWriter w;
        VdaeNode p, b, k;
        p.id = "P";
        p.position[0] = parent.X;
        p.position[1] = parent.Y;
        p.position[2] = parent.Z;
        b.id = "B";
        b.position[0] = local.X;
        b.position[1] = local.Y;
        b.position[2] = local.Z;
        b.hasBillboard = true;
        b.billboard = billboard;
        b.instances.push_back({3, "#box", "", 0, {}});
        // The braces copy `b`, so everything set on it, the instance included, has to be in place
        // before this line.
        p.children = {b};
        k.id = "K";
        k.instances.push_back({11, "#" + corona.id, "", 0, {}});
        testsupport::writeScene(w, {p, k});
        testsupport::VdaeGeometry box = test::triangleGeometry("box");
        // Replaces the triangle's own bounds. The corners lie √(1 + 4 + 9) = √14 from the origin,
        // the radius the bounding box test expects.
        const float min[3] = {-1, -2, -3}, max[3] = {1, 2, 3};
        std::copy(min, min + 3, box.min);
        std::copy(max, max + 3, box.max);
        testsupport::writeGeometries(w, {box});
        testsupport::writeCoronas(w, {corona});
        // Each build its own file: the cache keeps files by path.
        const std::string path = "bb" + std::to_string(m_files++) + ".vdae";
        writeBytes(path, w.build());
        CRootSceneNode* root =
            CColladaDatabase::constructScene(m_device->getVideoDriver(), path.c_str(), nullptr);
        if (root)
        {
            // The parent has to take its reference before the one from construction is dropped;
            // the other way round the root could be destroyed before it is returned.
            m_smgr->getRootSceneNode()->addChild(root);
            root->drop();
        }
        return root;
    }

    /// The active camera at `position` looking at `target`, its view matrix current.
    scene::CCameraSceneNode* camera(const vec3& position, const vec3& target)
    {
        scene::CSceneManager* manager = m_smgr;
        auto* camera = new scene::CCameraSceneNode(-1, position, target);
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        // No frame is drawn here, so the steps a frame would take are called by hand: the camera
        // is already attached and active, then gets its absolute position, and is registered last.
        camera->updateAbsolutePosition();
        camera->onRegisterSceneNode();
        return camera;
    }

    void SetUp() override
    {
        ResCacheFixture::SetUp();
        m_smgr = new scene::CSceneManager(m_device->getVideoDriver(), m_device->getFileSystem(), nullptr,
                                          nullptr, nullptr);
    }

    void TearDown() override
    {
        // Dropped before the base class tears down, because the manager was created with the
        // device's driver and file system. It is still null if setup ended before creating it.
        if (m_smgr)
            m_smgr->drop();
        ResCacheFixture::TearDown();
    }

    scene::CSceneManager* m_smgr = nullptr;
    // Numbers the files within one test: the first build writes bb0.vdae, the second bb1.vdae.
    // GoogleTest makes a new fixture object per test, so each test starts at 0 again.
    int m_files = 0;
};

TEST_F(BillboardCoronasTest, AFreeBillboardTurnsItsAxisToTheCameraAndKeepsItsUpAxis)
{
    // Camera at (10, 0, 0): f = (1, 0, 0), r = (0, 0, −1), u = (0, 1, 0); F is the identity for
    // axis Z and up Y, so R carries Z to (1, 0, 0). The local offset (0, 0, 2) turns with it and
    // the parent's position (5, 0, 0) comes after the turn.
    CRootSceneNode* root = build({0, 0, {0, 0, 1}, {0, 1, 0}}, vec3(5, 0, 0), vec3(0, 0, 2));
    ASSERT_NE(root, nullptr);
    camera(vec3(10, 0, 0), vec3(0, 0, 0));
    root->updateAbsolutePosition(true);
    auto* node = dynamic_cast<CBillboardSceneNode*>(root->getSceneNodeFromUID("B"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), scene::makeSceneNodeTypeCode('d', 'a', 'e', 'n'));
    const core::CMatrix4<float>& m = node->getAbsoluteTransformation();
    expectNear(rotated(m, vec3(0, 0, 1)), vec3(1, 0, 0));
    expectNear(rotated(m, vec3(0, 1, 0)), vec3(0, 1, 0));
    // The local offset (0, 0, 2) is turned to (2, 0, 0) and the parent's (5, 0, 0) is added,
    // giving 7. Adding before turning would give another point.
    expectNear(m.getTranslation(), vec3(7, 0, 0));
    // The clone is a plain empty node.
    scene::ISceneNode* clone = node->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(dynamic_cast<CBillboardSceneNode*>(clone), nullptr);
    clone->drop();
}

TEST_F(BillboardCoronasTest, TurnsFollowTheModeAndFacing)
{
    struct Case
    {
        const char* what;
        testsupport::VdaeBillboard billboard;
        vec3 parent;
        vec3 camera;
        vec3 axisGoesTo;
    };
    // A camera at (10, 0, 10) looking at the origin has the reversed view direction (10, 0,
    // 10)/√200, which is (h, 0, h).
    const float h = std::sqrt(0.5f);
    // The first number of a billboard is its mode (0 free, 2 axial) and the second its facing (0
    // towards the viewer's position, 2 the view plane). The node at (40, 0, −7) tells the facings
    // apart: turning towards the camera's position would send its axis along (−30, 0, 17) instead
    // of (h, 0, h).
    const Case cases[] = {
        // Facing the view plane: −view direction whatever the node's place.
        {"view plane", {0, 2, {0, 0, 1}, {0, 1, 0}}, vec3(-3, 0, 5), vec3(10, 0, 10), vec3(h, 0, h)},
        {"view plane elsewhere",
         {0, 2, {0, 0, 1}, {0, 1, 0}},
         vec3(40, 0, -7),
         vec3(10, 0, 10),
         vec3(h, 0, h)},
        // Axial about Y: the axis keeps its height and swings towards the viewer.
        {"axial", {2, 0, {0, 0, 1}, {0, 1, 0}}, vec3(), vec3(10, 5, 0), vec3(1, 0, 0)},
        // A viewer on the axis: p = 0, θ = −π/2.
        {"axial on axis", {2, 0, {0, 0, 1}, {0, 1, 0}}, vec3(), vec3(0, 10, 0), vec3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRootSceneNode* root = build(c.billboard, c.parent);
        ASSERT_NE(root, nullptr);
        camera(c.camera, vec3(0, 0, 0));
        root->updateAbsolutePosition(true);
        scene::ISceneNode* node = root->getSceneNodeFromUID("B");
        ASSERT_NE(node, nullptr);
        expectNear(rotated(node->getAbsoluteTransformation(), vec3(0, 0, 1)), c.axisGoesTo);
        expectNear(rotated(node->getAbsoluteTransformation(), vec3(0, 1, 0)), vec3(0, 1, 0));
        // Takes both this case's scene and its camera out, so the next case starts with an empty
        // scene. `root` and `node` must not be used after this.
        m_smgr->getRootSceneNode()->removeAll();
    }
}

// With the axis parallel to the up axis no direction is left to turn towards the camera, and the
// 3×3 part becomes zero. The local offset (4, 5, 6) is multiplied away, so only the parent's (1,
// 2, 3) remains as translation.
TEST_F(BillboardCoronasTest, AnAxisAlongTheUpAxisCollapsesTheSubtreeToThePoint)
{
    CRootSceneNode* root = build({0, 0, {0, 1, 0}, {0, 1, 0}}, vec3(1, 2, 3), vec3(4, 5, 6));
    ASSERT_NE(root, nullptr);
    camera(vec3(0, 0, 10), vec3(0, 0, 0));
    root->updateAbsolutePosition(true);
    const core::CMatrix4<float>& m = root->getSceneNodeFromUID("B")->getAbsoluteTransformation();
    expectNear(rotated(m, vec3(1, 1, 1)), vec3(0, 0, 0));
    expectNear(m.getTranslation(), vec3(1, 2, 3));
}

TEST_F(BillboardCoronasTest, TheBoxIsWidenedToEveryOrientation)
{
    // ρ = √14 from the corners (±1, ±2, ±3).
    const float rho = std::sqrt(14.0f);
    struct Case
    {
        const char* what;
        testsupport::VdaeBillboard billboard;
        vec3 min, max;
    };
    // An axial billboard keeps the box's extent along its axis, −2 to 2 about Y, and takes ρ ≈
    // 3.742 on the other two. That is wider than the tight radius √(1 + 9) ≈ 3.162 in the XZ
    // plane. An axis of length 0.9999 does not count as a coordinate axis and gets the full cube,
    // like a free billboard.
    const Case cases[] = {
        {"axial about Y", {2, 0, {0, 0, 1}, {0, 1, 0}}, vec3(-rho, -2, -rho), vec3(rho, 2, rho)},
        {"axial about X", {2, 0, {0, 0, 1}, {1, 0, 0}}, vec3(-1, -rho, -rho), vec3(1, rho, rho)},
        {"free", {0, 0, {0, 0, 1}, {0, 1, 0}}, vec3(-rho), vec3(rho)},
        {"axial about a near unit axis", {2, 0, {0, 0, 1}, {0, 0.9999f, 0}}, vec3(-rho), vec3(rho)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRootSceneNode* root = build(c.billboard, vec3(10, 0, 0));
        ASSERT_NE(root, nullptr);
        auto* node = dynamic_cast<CBillboardSceneNode*>(root->getSceneNodeFromUID("B"));
        ASSERT_NE(node, nullptr);
        // No camera exists in this test: the widened box has to hold for every view, so it is
        // computed without one.
        node->computeBoundingBox();
        expectNear(node->getBoundingBox().MinEdge, c.min);
        expectNear(node->getBoundingBox().MaxEdge, c.max);
        // The world box takes the parent's transformation only.
        root->updateAbsolutePosition(true);
        node->updateAbsolutePosition(false);
        expectNear(node->getTransformedBoundingBox().MinEdge, c.min + vec3(10, 0, 0));
        m_smgr->getRootSceneNode()->removeAll();
    }
}

class CoronaTest : public BillboardCoronasTest
{
protected:
    /// The corona node built from the scene, with the active camera at the origin looking down
    /// +Z and the driver's view and projection the identity.
    CCoronasSceneNode* corona(const testsupport::VdaeCoronas& record, const vec3& at)
    {
        // The billboard is only a filler here, since the scene always contains one; the corona
        // record is what matters.
        CRootSceneNode* root = build({0, 0, {0, 0, 1}, {0, 1, 0}}, vec3(), vec3(), record);
        if (!root)
            return nullptr;
        scene::ISceneNode* k = root->getSceneNodeFromUID("K");
        // The instance on "K" becomes its first child. A missing child or one of another class
        // gives null, which the tests assert on.
        auto* node =
            k && !k->getChildren().empty()
                ? dynamic_cast<CCoronasSceneNode*>(&const_cast<scene::ISceneNode&>(k->getChildren().front()))
                : nullptr;
        if (!node)
            return nullptr;
        camera(vec3(0, 0, 0), vec3(0, 0, 1));
        video::IVideoDriver* driver = m_device->getVideoDriver();
        // Set after the camera is registered, so the identity matrices are what render reads
        // whatever the camera did to the driver.
        driver->setTransform(video::ETS_VIEW, core::CMatrix4<float>());
        driver->setTransform(video::ETS_PROJECTION, core::CMatrix4<float>());
        node->setPosition(at);
        node->updateAbsolutePosition();
        return node;
    }
};

TEST_F(CoronaTest, TheRecordGivesNameSizeTypeAndWhiteVertices)
{
    CCoronasSceneNode* node = corona({"glow", "Glow", 0.5f, 0, 1, 2}, vec3());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), CRNS);
    EXPECT_STREQ(node->getName(), "Glow");
    EXPECT_EQ(node->getSize().Width, 0.5f);
    EXPECT_EQ(node->getSize().Height, 0.0f); // stored as written
    EXPECT_EQ(node->getBoundingBox().MinEdge, vec3(-1));
    EXPECT_EQ(node->getVertices()[0].Colour.color, 0xFFFFFFFFu);
    EXPECT_EQ(node->getVertices()[3].TexCoord[0], 0.0f);
    EXPECT_EQ(node->getVertices()[0].TexCoord[1], 1.0f);
    EXPECT_EQ(node->clone(), nullptr);

    io::CAttributes attributes;
    // Serialising first fills in the attributes, which are then overwritten by name and read back.
    node->serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getAttributeCount(), 3u);
    attributes.setAttribute("Width", 0.0f);
    attributes.setAttribute("Height", 3.0f);
    attributes.setAttribute("VColor", video::SColor(0x80112233u));
    node->deserializeAttributes(&attributes);
    // A width of 0 read from attributes turns into 1, whereas the record's height of 0 above was
    // kept as it was.
    EXPECT_EQ(node->getSize().Width, 1.0f);
    EXPECT_EQ(node->getSize().Height, 3.0f);
    // The colour attribute reaches vertex 0 only; vertex 1 stays white.
    EXPECT_EQ(node->getVertices()[0].Colour.color, 0x80112233u);
    EXPECT_EQ(node->getVertices()[1].Colour.color, 0xFFFFFFFFu);
}

TEST_F(CoronaTest, TheQuadIsPlacedAndSpunByHand)
{
    // View and projection identity, camera at the origin looking at (0, 0, 1): n = (0, 0, −1),
    // right (1, 0, 0), up (0, 1, 0). A corona at (3, 4, 5): s = (1.2, 1.6), ctr = (1.2, 1.6, 1).
    // Width 0.5 and height 0.25 give half extents (1, 0, 0) and (0, 0.5, 0).
    CCoronasSceneNode* node = corona({"glow", "Glow", 0.5f, 0.25f, 0, 0}, vec3(3, 4, 5));
    ASSERT_NE(node, nullptr);
    node->render(nullptr);
    // Vertex 0 is centre + right − up: (1.2 + 1, 1.6 − 0.5, 1) = (2.2, 1.1, 1). Vertex 1 adds both
    // half extents, vertex 2 subtracts both, and vertex 3 is centre − right + up.
    expectNear(node->getVertices()[0].Position, vec3(2.2f, 1.1f, 1));
    expectNear(node->getVertices()[1].Position, vec3(2.2f, 2.1f, 1));
    expectNear(node->getVertices()[2].Position, vec3(0.2f, 1.1f, 1));
    expectNear(node->getVertices()[3].Position, vec3(0.2f, 2.1f, 1));
    expectNear(node->getVertices()[2].Normal, vec3(0, 0, -1));
}

TEST_F(CoronaTest, SpinGrowsWithDistanceAndItsSignFlipsTheAxis)
{
    // 50 units away at a rate of 1: θ = 2π/100 · 50 = π, so both half extents change sign.
    CCoronasSceneNode* node = corona({"glow", "Glow", 0.5f, 0.25f, 1, 0}, vec3(0, 0, 50));
    ASSERT_NE(node, nullptr);
    node->render(nullptr);
    // The centre is (0, 0, 1), so without spin vertex 1 would be at (1, 0.5, 1); half a turn
    // negates both offsets.
    expectNear(node->getVertices()[1].Position, vec3(-1, -0.5f, 1));

    CCoronasSceneNode* plus = corona({"glow", "Glow", 0.5f, 0.25f, 0, 1}, vec3(3, 4, 5));
    ASSERT_NE(plus, nullptr);
    plus->render(nullptr);
    const vec3 turnedPlus = plus->getVertices()[1].Position;
    CCoronasSceneNode* minus = corona({"glow", "Glow", 0.5f, 0.25f, 0, -1}, vec3(3, 4, 5));
    ASSERT_NE(minus, nullptr);
    minus->render(nullptr);
    // A negative rate reverses both the angle and the axis, and the two reversals cancel, so the
    // quad matches the one for the positive rate.
    expectNear(minus->getVertices()[1].Position, turnedPlus);
}

TEST_F(CoronaTest, NoCameraOrNoProjectedDepthLeavesTheQuadAlone)
{
    CCoronasSceneNode* node = corona({"glow", "Glow", 0.5f, 0.25f, 0, 0}, vec3(3, 4, 0));
    ASSERT_NE(node, nullptr);
    node->render(reinterpret_cast<void*>(1)); // depth 0: no division by it, nothing drawn
    // The positions start at zero, so zero after the call shows that render wrote nothing.
    expectNear(node->getVertices()[1].Position, vec3());
    // At this place the quad would be drawn, with vertex 1 at (2.2, 2.1, 1) as in the placement
    // test, so what stops it now is the missing camera alone.
    node->setPosition(vec3(3, 4, 5));
    node->updateAbsolutePosition();
    m_smgr->setActiveCamera(nullptr);
    node->render(nullptr);
    expectNear(node->getVertices()[1].Position, vec3());
}

TEST_F(BillboardCoronasTest, ACoronaNameRunningOffTheFileRefusesTheImage)
{
    // The record's name points at the image's end, where no text can end: the load-time check
    // refuses the file.
    VdaeWriter w;
    VdaeNode k;
    k.id = "K";
    k.instances.push_back({11, "#glow", "", 0, {}});
    testsupport::writeScene(w, {k});
    testsupport::writeCoronas(w, {{"glow", "Glow"}});
    std::vector<std::uint8_t> image = w.build();
    // Pointers in the image are stored with the base added, so subtracting it gives a file offset.
    // The word at offset 4 of the corona record is then set to base + image size, one past the
    // last byte.
    const std::uint32_t library = testsupport::getWord(image, w.fileOffset(w.root() + 144)) - w.base();
    testsupport::setWord(image, library + 4, w.base() + static_cast<std::uint32_t>(image.size()));
    writeBytes("unended.vdae", image);
    EXPECT_EQ(CColladaDatabase::constructScene(m_device->getVideoDriver(), "unended.vdae", nullptr), nullptr);
}

} // namespace
