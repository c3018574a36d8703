/*
 * Checks which boxes and nodes the manager leaves out of a frame, for five culling types and the
 * frustum behind them. The fixture sets up one camera, whose frustum gives the numbers for a table
 * of boxes; each box goes through isCulled twice, directly and as the box of a node. Further tests
 * take away the culling switch and the camera, or draw frames and read the log to see a culled
 * subtree missing. The last one tries intersects3 on a frustum built by hand, without a manager.
 */
#include "SceneManagerTestSupport.h"

#include "engine/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

// A camera at the origin looking along +z with the default projection: near 1, far 3000, half
// angles tan 36° = 0.7265 up and down and 0.9687 to the sides. At z = 10 the left and right planes
// lie at x = ∓9.687, the bottom and top planes at y = ∓7.265; the frustum's box is
// (−2906, −2180, 0)–(2906, 2180, 3000).
class SceneManagerCullingTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    void SetUp() override
    {
        camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        // Two of the tests call isCulled without drawing a frame, so the camera is set up here and
        // not left to a draw.
        manager->setupCamera();
    }

    CCameraSceneNode* camera = nullptr;
};

struct CullingCase
{
    const char* What;
    aabbox3d<float> Box;
    // Culled for types 0, 1, 2, 4, 8.
    bool Culled[5];
};

TEST_F(SceneManagerCullingTest, BoxesAgainstEachPlaneByType)
{
    const E_CULLING_TYPE types[5] = {EAC_OFF, EAC_BOX, EAC_FRUSTUM_BOX, EAC_FRUSTUM_SPHERE,
                                     EAC_FRUSTUM_BOX_3};
    // The flags follow the order of `types`. For the box left of the left plane: at z = 11 the
    // plane lies at x = −10.66, so a box ending at −11.5 is out for both types that test this
    // plane, while the frustum's box reaches to −2906 and keeps it. EAC_FRUSTUM_SPHERE culls none
    // of these boxes.
    const std::vector<CullingCase> cases = {
        {"in the middle", {-1, -1, 50, 1, 1, 51}, {false, false, false, false, false}},
        {"beyond the far plane", {-1, -1, 3000.5f, 1, 1, 3001}, {false, true, true, false, true}},
        {"across the far plane", {-1, -1, 2999.5f, 1, 1, 3000.5f}, {false, false, false, false, false}},
        {"before the near plane", {-1, -1, 0.2f, 1, 1, 0.6f}, {false, false, true, false, false}},
        {"across the near plane", {-1, -1, 0.9f, 1, 1, 1.1f}, {false, false, false, false, false}},
        {"left of the left plane", {-12, -1, 10, -11.5f, 1, 11}, {false, false, true, false, true}},
        {"just inside the left plane", {-10, -1, 10, -9.5f, 1, 11}, {false, false, false, false, false}},
        {"right of the right plane", {11.5f, -1, 10, 12, 1, 11}, {false, false, true, false, true}},
        {"just inside the right plane", {9.5f, -1, 10, 10, 1, 11}, {false, false, false, false, false}},
        {"below the bottom plane", {-1, -9, 10, 1, -8.5f, 11}, {false, false, true, false, false}},
        {"just inside the bottom plane", {-1, -7.5f, 10, 1, -7, 11}, {false, false, false, false, false}},
        {"above the top plane", {-1, 8.5f, 10, 1, 9, 11}, {false, false, true, false, false}},
        {"behind the camera", {-1, -1, -5, 1, 1, -4}, {false, true, true, false, true}},
        {"beside the frustum's box", {2907, -1, 2990, 2908, 1, 2991}, {false, true, true, false, true}},
    };
    for (const CullingCase& c : cases)
    {
        for (int t = 0; t < 5; ++t)
        {
            EXPECT_EQ(manager->isCulled(c.Box, types[t]), c.Culled[t]) << c.What << ", type " << types[t];
            TestNode node;
            node.setBox(c.Box);
            node.setAutomaticCulling(types[t]);
            EXPECT_EQ(manager->isCulled(&node), c.Culled[t]) << c.What << ", node of type " << types[t];
        }
    }
}

TEST_F(SceneManagerCullingTest, SwitchAndCameraDecideWhetherAnythingIsCulled)
{
    const aabbox3d<float> behind(-1, -1, -5, 1, 1, -4);
    TestNode node;
    node.setBox(behind);
    node.setAutomaticCulling(EAC_BOX);
    EXPECT_TRUE(manager->isCulled(&node));

    manager->setCullingEnabled(false);
    EXPECT_FALSE(manager->isCulled(&node));
    EXPECT_TRUE(manager->isCulled(behind, EAC_BOX)) << "the box test ignores the switch";
    // Back on before the camera is removed, so that the two false results below come from the
    // missing camera and not from the switch.
    manager->setCullingEnabled(true);

    manager->setActiveCamera(nullptr);
    EXPECT_FALSE(manager->isCulled(&node));
    EXPECT_FALSE(manager->isCulled(behind, EAC_BOX));
}

TEST_F(SceneManagerCullingTest, CulledNodesAndTheirSubtreesAreNotRegistered)
{
    RenderNode* behind = addNode("behind", vector3df(0, 0, -100));
    behind->setAutomaticCulling(EAC_BOX);
    behind->add(ESNRP_SKY_BOX);
    // −100 + 200 puts the child at z = 100, in front of the camera. It is missing from the log
    // because its parent is culled, not because of its own place.
    addNode("child", vector3df(0, 0, 200), behind)->add(ESNRP_SKY_BOX);
    RenderNode* ahead = addNode("ahead", vector3df(0, 0, 100));
    ahead->setAutomaticCulling(EAC_FRUSTUM_BOX);
    ahead->add(ESNRP_SKY_BOX);
    manager->getRootSceneNode()->updateAbsolutePosition(true);
    driver->m_logTransforms = false;
    manager->drawAll(); // publishes what came before
    log.clear();
    manager->drawAll();
    EXPECT_EQ(log, (Log{"ahead@2", "mask off", "mask on"}));
    EXPECT_EQ(manager->getParameters()->getInt("culled"), 1)
        << "the camera's second registration; culling counts nothing";
}

TEST(ViewFrustumTest, IntersectsThreeTestsTheBoxThenLeftRightAndFar)
{
    SViewFrustum frustum;
    frustum.BoundingBox = aabbox3d<float>(-10, -10, -10, 10, 10, 10);
    // Every plane holds the box inside; each check puts one plane through x = 1, with the box out.
    for (core::plane3d<float>& plane : frustum.Planes)
        plane = core::plane3d<float>(vector3df(0, 0, -1), -100.0f);
    // With the distance n·p + D, inside is negative: the planes above give −z − 100, from −100 to
    // −101 here. The plane through x = 1 gives x − 1, from 1 to 2, so the box lies wholly outside
    // it.
    const aabbox3d<float> box(2, 0, 0, 3, 1, 1);
    EXPECT_TRUE(frustum.intersects3(box));
    for (int plane : {1, 4, 5})
    {
        SViewFrustum f = frustum;
        f.Planes[plane] = core::plane3d<float>(vector3df(1, 0, 0), -1.0f);
        EXPECT_TRUE(f.intersects3(box)) << "plane " << plane << " is not tested";
    }
    for (int plane : {0, 2, 3})
    {
        SViewFrustum f = frustum;
        f.Planes[plane] = core::plane3d<float>(vector3df(1, 0, 0), -1.0f);
        EXPECT_FALSE(f.intersects3(box)) << "plane " << plane;
    }
    // The planes still hold this box; the bounding box alone turns it away, as its x ends at 10
    // and the box starts at 11.
    EXPECT_FALSE(frustum.intersects3(aabbox3d<float>(11, 0, 0, 12, 1, 1)));
}

} // namespace
