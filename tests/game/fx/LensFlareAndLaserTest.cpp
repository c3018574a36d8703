/*
 * Checks the lens flare and laser ray scene nodes against positions, sizes, colours and boxes
 * worked out by hand. NodeFixture gives each test its own scene manager and a driver that records
 * draws, and the two fixtures here add the effect file for their node. The tests then call the
 * node directly: they set its fields, refresh its absolute position, register or render it, and
 * read back billboard state, raw vertex bytes or the recorded draws. A ray that a test moves gets
 * updateAbsolutePosition before it is rendered or culled, since both work from its world
 * transformation.
 */
#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CLaserRaySceneNode.h"
#include "game/fx/LensFlareSceneNode.h"
#include "tests/game/fx/NodeFixture.h"
#include "tools/vdae/GameData.h"

#include <cstring>

namespace
{

using namespace vitrel;
using fxtest::NodeFixture;
using scenetest::vector3df;

// Compares component by component with a tolerance of 1e-4, for results that pass through square
// roots or rotations; exact results use EXPECT_EQ instead.
void expectNear(const vector3df& actual, const vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f) << what;
}

// Puts one flare without billboards under the global root, so that each test adds the elements it
// needs.
class LensFlareTest : public NodeFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the manager used below; the effect file is then
        // written before the node exists, so it is there whenever the node loads it.
        NodeFixture::SetUp();
        writeBytes(testsupport::LensFlareFileName, testsupport::buildLensFlare());
        flare = new LensFlareSceneNode(-1);
        manager->getGlobalRoot()->addChild(flare);
        // The root's reference now keeps the node alive, so the member is a plain pointer that
        // must not be dropped again.
        flare->drop();
    }

    LensFlareSceneNode* flare = nullptr;
};

TEST_F(LensFlareTest, BillboardsLieOnTheLineFromTheSunToTheViewAxis)
{
    // The scale is set before the billboards are added, so it must also reach later elements: size
    // 4 becomes 8.
    flare->SetScale(2.0f);
    flare->AddBillboard(nullptr, false, 10.0f, 0.0f);
    flare->AddBillboard(nullptr, false, 4.0f, 1.0f);
    flare->AddBillboard(nullptr, true, 3.0f, 2.0f);
    const auto& billboards = flare->GetBillboards();
    ASSERT_EQ(billboards.size(), 3u);
    EXPECT_STREQ(billboards[0]->getName(), "flare: 1");
    EXPECT_STREQ(billboards[2]->getName(), "flare: 3");
    // The sun and the later elements get layers of opposite sign, 1024 and -1024.
    EXPECT_EQ(billboards[0]->getRenderingLayer(), 1024);
    EXPECT_EQ(billboards[1]->getRenderingLayer(), -1024);
    EXPECT_EQ(billboards[1]->getParent(), flare);
    EXPECT_EQ(billboards[1]->getSize(), core::dimension2d<float>(8, 8));
    // Techniques: the sun 0, later elements 1, flagged ones 2 more.
    ASSERT_EQ(flare->getMaterialCount(), 3u);
    ASSERT_NE(flare->getMaterial(0), nullptr);
    EXPECT_EQ(flare->getMaterial(0)->getTechnique(), 0);
    EXPECT_EQ(flare->getMaterial(1)->getTechnique(), 1);
    EXPECT_EQ(flare->getMaterial(2)->getTechnique(), 3);
    EXPECT_EQ(flare->getType(),
              static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 's', 'l', 'f')));

    // The camera at the origin looks down −Z; the sun is fixed at (6, 0, −8), 10 away, so the
    // view axis at that distance is Q = (0, 0, −10) and the flare line L = Q − S = (−6, 0, −2).
    addCamera(vector3df(0, 0, 0), vector3df(0, 0, -1));
    flare->m_offset = vector3df(6, 0, -8);
    flare->SetFixed(true);
    flare->updateAbsolutePosition();
    flare->render(nullptr);
    // Billboard positions are relative to the flare node, so each is the element's own position
    // value times L: 0 gives the sun itself, 1 gives (-6, 0, -2) and 2 gives twice that.
    expectNear(billboards[0]->getPosition(), vector3df(0, 0, 0), "position 0 stays on the sun");
    expectNear(billboards[1]->getPosition(), vector3df(-6, 0, -2), "position 1 on the view axis");
    expectNear(billboards[2]->getPosition(), vector3df(-12, 0, -4), "position 2 beyond it");

    // Looking straight at the sun every element sits on it.
    manager->getActiveCamera()->setTarget(vector3df(6, 0, -8));
    // Only the camera's target changed, so render must work out the line afresh on each call. The
    // view axis at distance 10 is now (6, 0, -8), the sun itself, which makes L zero.
    flare->render(nullptr);
    expectNear(billboards[2]->getPosition(), vector3df(0, 0, 0), "looking at the sun");
}

TEST_F(LensFlareTest, ScaleAlphaAndVisibility)
{
    flare->AddBillboard(nullptr, false, 10.0f, 0.0f);
    flare->AddBillboard(nullptr, false, 4.0f, 1.0f);
    const auto& billboards = flare->GetBillboards();
    // Here the scale follows the billboards and must resize those already present: 10 becomes 5
    // and 4 becomes 2. GetSizes still returns the unscaled sizes, so repeated scaling does not
    // accumulate.
    flare->SetScale(0.5f);
    EXPECT_EQ(billboards[0]->getSize(), core::dimension2d<float>(5, 5));
    EXPECT_EQ(billboards[1]->getSize(), core::dimension2d<float>(2, 2));
    EXPECT_EQ(flare->GetSizes(), (std::vector<float>{10.0f, 4.0f}));

    // Alpha acts on the later elements only. At zero they are hidden by the time the node has
    // registered, while the sun stays visible.
    flare->SetAlpha(0);
    flare->onRegisterSceneNode();
    EXPECT_TRUE(billboards[0]->isVisible());
    EXPECT_FALSE(billboards[1]->isVisible());
    flare->SetAlpha(128);
    video::SColor top, bottom;
    billboards[1]->getColor(top, bottom);
    // The fourth component is the alpha; the colour itself stays white.
    EXPECT_EQ(top, video::SColor(255, 255, 255, 128));
    EXPECT_EQ(bottom, video::SColor(255, 255, 255, 128));
    billboards[0]->getColor(top, bottom);
    EXPECT_EQ(top, video::SColor(255, 255, 255, 255));
    flare->onRegisterSceneNode();
    EXPECT_TRUE(billboards[1]->isVisible());
    // The node registered once in the transparent pass each time it was visible.
    EXPECT_EQ(manager->getRegisteredCount(scene::ESNRP_TRANSPARENT), 2u);
    // Rendering empties the pass lists. Without it the two earlier registrations would still be
    // counted below and hide whether the invisible flare registered.
    manager->renderLists(driver.get());
    flare->setVisible(false);
    flare->onRegisterSceneNode();
    EXPECT_FALSE(billboards[0]->isVisible());
    EXPECT_EQ(manager->getRegisteredCount(scene::ESNRP_TRANSPARENT), 0u);
}

TEST_F(LensFlareTest, FollowsTheCameraUnlessFixedAndTurnsItsOffset)
{
    addCamera(vector3df(1, 2, 3), vector3df(0, 0, 0));
    flare->SetInitialPos(vector3df(1, 0, 5));
    flare->onAnimate(0);
    // The camera position (1, 2, 3) plus the offset (1, 0, 5).
    EXPECT_EQ(flare->getPosition(), vector3df(2, 2, 8));
    // The turn is about Z: the offset's X of 1 moves to Y and its Z of 5 is kept.
    flare->RotateYaw(90.0f);
    expectNear(flare->m_offset, vector3df(0, 1, 5), "RotateYaw(90)");
    flare->SetFixed(true);
    flare->onAnimate(0);
    // Once fixed, the offset is the position itself and the camera's (1, 2, 3) is no longer added.
    expectNear(flare->getPosition(), vector3df(0, 1, 5), "fixed at the offset");
}

class LaserRayTest : public NodeFixture
{
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        writeBytes(testsupport::SimpleAdditiveFileName, testsupport::buildSimpleAdditive());
    }

    // Reads the position of one vertex, the first three floats of its record. The bytes are copied
    // out rather than cast, so the read depends on neither alignment nor aliasing.
    static vector3df position(const CLaserRaySceneNode& ray, int vertex)
    {
        float xyz[3];
        std::memcpy(xyz, ray.GetVertexData() + vertex * CLaserRaySceneNode::VERTEX_SIZE, sizeof(xyz));
        return vector3df(xyz[0], xyz[1], xyz[2]);
    }
};

TEST_F(LaserRayTest, BuildsUnderTheGlobalRootWithItsEffectAndBuffers)
{
    auto* ray = new CLaserRaySceneNode(nullptr);
    EXPECT_EQ(ray->getParent(), manager->getGlobalRoot());
    // One reference belongs to the parent and one to the creator, which is why each of these tests
    // ends with drop.
    EXPECT_EQ(ray->getReferenceCount(), 2);
    EXPECT_EQ(ray->getType(),
              static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 'l', 'r', 'y')));
    EXPECT_EQ(ray->getAutomaticCulling(), scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(ray->getBoundingBox(), core::aabbox3d<float>(-1, -1, -1, 1, 1, 1));
    // Index 5 is past the single material, yet the node still returns one.
    ASSERT_NE(ray->getMaterial(5), nullptr);
    EXPECT_EQ(ray->getMaterialCount(), 1u);
    EXPECT_STREQ(ray->getMaterial(0)->getMaterialRenderer()->getName(), "SimpleAdditive-fx");
    // Texture coordinates and the opaque white colour of the eight vertices.
    const float u[8] = {0.5f, 0, 0, 0.5f, 1, 0.5f, 0.5f, 1};
    // The first quad's u covers 0 to 0.5 and the second's 0.5 to 1, so each shows its own half of
    // the texture; v runs from 0 at the near end to 1 at the far end.
    const float v[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    ASSERT_NE(ray->GetVertexData(), nullptr);
    for (int i = 0; i < 8; ++i)
    {
        float uv[2];
        // A vertex takes 24 bytes: the position at 0, the texture coordinates at 12 and the four
        // colour bytes at 20.
        std::memcpy(uv, ray->GetVertexData() + i * 24 + 12, sizeof(uv));
        EXPECT_EQ(uv[0], u[i]) << i;
        EXPECT_EQ(uv[1], v[i]) << i;
        EXPECT_EQ(std::memcmp(ray->GetVertexData() + i * 24 + 20, "\xff\xff\xff\xff", 4), 0) << i;
    }
    // The colour reaches all eight vertices at once, without a render, in the byte order red,
    // green, blue, alpha.
    ray->SetColor(video::SColor(10, 20, 30, 40));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::memcmp(ray->GetVertexData() + i * 24 + 20, "\x0a\x14\x1e\x28", 4), 0) << i;
    ray->SetWidth(3);
    EXPECT_EQ(ray->GetHalfWidth(), 1.5f);
    ray->drop();
}

TEST_F(LaserRayTest, UpdateBoxGrowsTheBoxOfOriginAndEnd)
{
    auto* ray = new CLaserRaySceneNode(manager->getRootSceneNode());
    EXPECT_EQ(ray->getParent(), manager->getRootSceneNode());
    // Reading the world box once before the change gives the node a chance to cache it, so the
    // later comparison would catch a stale copy.
    ray->updateAbsolutePosition();
    (void)ray->getTransformedBoundingBox();
    ray->UpdateBox(vector3df(10, -4, 0), 2);
    // The box of (0, 0, 0) and (10, -4, 0) spans (0, -4, 0) to (10, 0, 0); growing it by 2 on
    // every side gives these bounds.
    EXPECT_EQ(ray->getBoundingBox(), core::aabbox3d<float>(-2, -6, -2, 12, 2, 2));
    // Marked stale: the world box follows.
    EXPECT_EQ(ray->getTransformedBoundingBox(), core::aabbox3d<float>(-2, -6, -2, 12, 2, 2));
    ray->setBoundingBox(core::aabbox3d<float>(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(ray->getBoundingBox(), core::aabbox3d<float>(0, 0, 0, 1, 1, 1));
    ray->drop();
}

TEST_F(LaserRayTest, QuadsFaceTheCameraAndCollapse)
{
    auto* ray = new CLaserRaySceneNode(nullptr);
    ray->updateAbsolutePosition();
    // Nothing to draw before the owner sets an end point, nor without a camera.
    ray->render(nullptr);
    EXPECT_TRUE(driver->draws.empty());
    EXPECT_EQ(position(*ray, 0), vector3df(0, 0, 0));
    const vector3df end(10, 0, 0);
    // The ray keeps the address, not the value, so the vector must outlive every render that uses
    // it.
    ray->m_endPoint = &end;
    ray->render(nullptr);
    EXPECT_TRUE(driver->draws.empty());

    // The beam along +X seen from +Z: w = d × e with d = (0, 0, −1) is (0, −1, 0).
    addCamera(vector3df(0, 0, 10), vector3df(0, 0, 0));
    ray->SetWidth(2);
    ray->m_secondQuadHalfWidth = 0.5f;
    ray->render(nullptr);
    ASSERT_EQ(driver->draws.size(), 1u);
    // Both quads go out in one draw of two triangles each, even while the second is collapsed.
    EXPECT_EQ(driver->draws[0].Indices, 12u);
    EXPECT_EQ(driver->draws[0].Vertices, 8u);
    EXPECT_EQ(ray->GetLocalEnd(), end);
    // With half width 1, vertices 0 and 3 lie at +w and 1 and 2 at -w, the first pair at the
    // origin and the other at the end.
    EXPECT_EQ(position(*ray, 0), vector3df(0, -1, 0));
    EXPECT_EQ(position(*ray, 1), vector3df(0, 1, 0));
    EXPECT_EQ(position(*ray, 2), vector3df(10, 1, 0));
    EXPECT_EQ(position(*ray, 3), vector3df(10, -1, 0));
    // The second quad starts collapsed (offset −1).
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(position(*ray, i), vector3df(0, 0, 0)) << i;

    // Offset 10 with length 5 continues the beam past its end.
    ray->m_secondQuadOffset = 10.0f;
    ray->m_secondQuadLength = 5.0f;
    ray->render(nullptr);
    // The offset is measured from the beam's origin, not its end: the quad runs from 10 to 10 + 5,
    // with its own half width of 0.5.
    EXPECT_EQ(position(*ray, 4), vector3df(10, -0.5f, 0));
    EXPECT_EQ(position(*ray, 5), vector3df(10, 0.5f, 0));
    EXPECT_EQ(position(*ray, 6), vector3df(15, 0.5f, 0));
    EXPECT_EQ(position(*ray, 7), vector3df(15, -0.5f, 0));

    // A turned, moved node: the end is brought into node space. The node at (0, 5, 0) turned 90°
    // about Z has local X along world +Y, so the world end (0, 15, 0) is local (10, 0, 0).
    ray->setPosition(vector3df(0, 5, 0));
    ray->setRotation(core::quaternion(0.0f, 0.0f, -0.70710678f, 0.70710678f));
    ray->updateAbsolutePosition();
    const core::CMatrix4<float>& m = ray->getAbsoluteTransformation();
    // Confirms the direction of the turn first, so that a failure below points to the ray and not
    // to the quaternion's sign.
    expectNear(vector3df(m[0], m[1], m[2]), vector3df(0, 1, 0), "local X row");
    const vector3df turnedEnd(0, 15, 0);
    ray->m_endPoint = &turnedEnd;
    ray->render(nullptr);
    expectNear(ray->GetLocalEnd(), vector3df(10, 0, 0), "local end");
    // The vertices are in node space, so the draw must carry the node's world transformation.
    EXPECT_EQ(driver->draws.back().Translation, vector3df(0, 5, 0));

    // The camera on the beam's line: w is zero and both quads collapse onto the axis.
    ray->setPosition(vector3df(0, 0, 0));
    ray->setRotation(core::quaternion());
    ray->updateAbsolutePosition();
    ray->m_endPoint = &end;
    // The camera still targets the origin, so from here it looks along +X, parallel to the beam,
    // and the cross product vanishes.
    manager->getActiveCamera()->setPosition(vector3df(-5, 0, 0));
    manager->getActiveCamera()->updateAbsolutePosition();
    ray->render(nullptr);
    EXPECT_EQ(position(*ray, 0), vector3df(0, 0, 0));
    EXPECT_EQ(position(*ray, 3), vector3df(10, 0, 0));
    EXPECT_EQ(position(*ray, 4), position(*ray, 5));
    ray->drop();
}

TEST_F(LaserRayTest, RegistersForTheAutomaticPassAndIsCulledByItsBox)
{
    addCamera(vector3df(0, 0, 0), vector3df(0, 0, -1));
    auto* ray = new CLaserRaySceneNode(nullptr);
    // The new box around the origin, which the camera sits in.
    ray->setPosition(vector3df(0, 0, -50));
    // The default box of ±1 now spans z from -51 to -49, straight ahead of the camera.
    ray->updateAbsolutePosition();
    // The camera is set up before each registration, because culling tests the boxes against its
    // view.
    manager->setupCamera();
    manager->registerSceneNodes();
    // The pass follows from the material, so the two counts are summed and the test holds for
    // either one.
    const std::size_t registered = manager->getRegisteredCount(scene::ESNRP_SOLID) +
                                   manager->getRegisteredCount(scene::ESNRP_TRANSPARENT);
    EXPECT_EQ(registered, 1u);
    manager->renderLists(driver.get());
    // Moved behind the camera with its small box, it is culled until the box covers the view.
    ray->setPosition(vector3df(0, 0, 50));
    ray->updateAbsolutePosition();
    manager->setupCamera();
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(scene::ESNRP_SOLID) +
                  manager->getRegisteredCount(scene::ESNRP_TRANSPARENT),
              0u);
    manager->renderLists(driver.get());
    // The local box now spans z from -101 to 1. With the node at z = 50 that is -51 to 51 in the
    // world, which reaches in front of the camera although the node itself stays behind it.
    ray->UpdateBox(vector3df(0, 0, -100), 1);
    manager->setupCamera();
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(scene::ESNRP_SOLID) +
                  manager->getRegisteredCount(scene::ESNRP_TRANSPARENT),
              1u);
    manager->renderLists(driver.get());
    ray->drop();
}

} // namespace
