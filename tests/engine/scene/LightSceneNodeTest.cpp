/*
 * Checks that a light node keeps its bounding box, culling mode and light position in step with
 * its radius, type and matrix. The node owns the data and the light reads its position through the
 * node's matrix, so the tests change one side and read the other. They also cover cloning, a light
 * that outlives its node, and attributes, which by themselves do not refresh the box. The last
 * test puts nodes into a scene and counts which of them pass culling against the camera.
 */
#include "SceneManagerTestSupport.h"

#include "engine/io/CAttributes.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CLightSceneNode.h"
#include "engine/video/ERenderStates.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

TEST(LightSceneNodeTest, BoxAndCullingFollowTypeAndRadius)
{
    auto* node = new CLightSceneNode(3, vector3df(1, 2, 3), video::SColorf(0.5f, 0.0f, 1.0f, 1.0f), 10.0f);
    // The half-size is radius² / 2, not the radius: 10 gives 50 here, and 2 gives 2 after the
    // recalculation below.
    EXPECT_EQ(node->getBoundingBox(), aabbox3d<float>(-50, -50, -50, 50, 50, 50));
    EXPECT_EQ(node->getAutomaticCulling(), EAC_BOX);
    EXPECT_EQ(node->getType(), ESNT_LIGHT);
    const video::CLight& light = *node->getLight();
    EXPECT_EQ(light.Radius, 10.0f);
    EXPECT_EQ(light.DiffuseColor.r, 0.5f);
    // The expected specular channels fit 0.3 + 0.7 × diffuse: 0.5 gives 0.65, 0 gives 0.3 and 1
    // gives 1.
    EXPECT_FLOAT_EQ(light.SpecularColor.r, 0.65f);
    EXPECT_FLOAT_EQ(light.SpecularColor.g, 0.3f);
    EXPECT_FLOAT_EQ(light.SpecularColor.b, 1.0f);
    EXPECT_EQ(light.getPosition(), vector3df(1, 2, 3)) << "the light reads the node's matrix";

    node->getLight()->Radius = 2.0f;
    EXPECT_EQ(node->getBoundingBox().MaxEdge.X, 50.0f) << "a radius change alone waits for a recalculation";
    node->doLightRecalc();
    EXPECT_EQ(node->getBoundingBox().MaxEdge.X, 2.0f);

    // Unlike the radius, the type needs no doLightRecalc() call: the next reads already show a
    // zero box and culling switched off.
    node->getLight()->Type = video::ELT_DIRECTIONAL;
    EXPECT_EQ(node->getBoundingBox(), aabbox3d<float>(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);

    // A mode that neither the point nor the directional case sets, so that a write by the ambient
    // case would show.
    node->setAutomaticCulling(EAC_FRUSTUM_BOX);
    node->getLight()->Type = video::ELT_AMBIENT;
    EXPECT_EQ(node->getBoundingBox(), aabbox3d<float>(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(node->getAutomaticCulling(), EAC_FRUSTUM_BOX) << "an ambient light keeps both";

    node->setPosition(vector3df(7, 8, 9));
    // The light reads the absolute matrix, so the new position reaches it only once that matrix is
    // rebuilt.
    node->updateAbsolutePosition(false);
    EXPECT_EQ(node->getLight()->getPosition(), vector3df(7, 8, 9)) << "moving the node moves the light";
    node->drop();

    auto* unbounded = new CLightSceneNode();
    EXPECT_EQ(unbounded->getLight()->Radius, std::numeric_limits<float>::max());
    EXPECT_EQ(unbounded->getLight()->Type, video::ELT_POINT);
    EXPECT_EQ(unbounded->getAutomaticCulling(), EAC_OFF);
    EXPECT_EQ(unbounded->getBoundingBox(), aabbox3d<float>(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(unbounded->getID(), -1);
    unbounded->drop();
}

TEST(LightSceneNodeTest, CloneCopiesTheLight)
{
    auto* node = new CLightSceneNode(4, vector3df(1, 0, 0), video::SColorf(1, 1, 1), 3.0f);
    node->setName("lamp");
    // clone() hands over a reference of its own, hence the separate drop() at the end.
    auto* copy = static_cast<CLightSceneNode*>(node->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getLight(), node->getLight());
    EXPECT_EQ(copy->getLight()->Radius, 3.0f);
    EXPECT_EQ(copy->getBoundingBox(), node->getBoundingBox());
    EXPECT_EQ(copy->getID(), 4);
    EXPECT_STREQ(copy->getName(), "lamp");
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getLight()->getPosition(), vector3df(1, 0, 0));
    copy->setPosition(vector3df(0, 5, 0));
    copy->updateAbsolutePosition(false);
    EXPECT_EQ(copy->getLight()->getPosition(), vector3df(0, 5, 0)) << "the copy is bound to the copy";
    copy->getLight()->Radius = 9.0f;
    EXPECT_EQ(node->getLight()->Radius, 3.0f);
    copy->drop();
    node->drop();
}

TEST(LightSceneNodeTest, ALightHeldElsewhereKeepsTheNodesLastPlace)
{
    auto* node = new CLightSceneNode(-1, vector3df(4, 5, 6), video::SColorf(1, 1, 1), 3.0f);
    // This second reference keeps the light alive when the node goes. The node's matrix is gone by
    // then, so the light must have its own copy of the last transformation.
    boost::intrusive_ptr<video::CLight> held = node->getLight();
    node->drop();
    EXPECT_FALSE(held->getTransformationSource().External);
    EXPECT_EQ(held->getPosition(), vector3df(4, 5, 6));
}

TEST(LightSceneNodeTest, AttributesGroupTheLight)
{
    CLightSceneNode node(1, vector3df(0, 0, 0), video::SColorf(1, 1, 1), 4.0f);
    io::CAttributes attributes;
    node.serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getInt("Id"), 1);
    // Light values sit in a nested group. The pop() below returns to the outer level, where the
    // other node starts reading and finds "Id".
    attributes.push("Light");
    EXPECT_EQ(attributes.getFloat("Radius"), 4.0f);
    attributes.setAttribute("Radius", 6.0f);
    attributes.pop();

    CLightSceneNode other(false);
    other.deserializeAttributes(&attributes);
    EXPECT_EQ(other.getLight()->Radius, 6.0f);
    EXPECT_EQ(other.getID(), 1);
    // A recalculation with radius 6 would have given a half-size of 18.
    EXPECT_EQ(other.getBoundingBox(), aabbox3d<float>(-1, -1, -1, 1, 1, 1)) << "no recalculation follows";
}

class LightInSceneTest : public ::testing::Test, public SceneManagerFixture
{
};

TEST_F(LightInSceneTest, BoundedLightsAreCulledByTheirBox)
{
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);
    // With radius 10 the boxes span z from −90 to 10 and from −110 to −10. The camera at the
    // origin looks towards +z, so the second lies wholly behind it.
    for (float z : {-40.0f, -60.0f})
    {
        auto* light = new CLightSceneNode(-1, vector3df(0, 0, z), video::SColorf(1, 1, 1), 10.0f);
        manager->getRootSceneNode()->addChild(light);
        light->drop();
    }
    // The camera is set up before registration, because registering is where nodes are culled
    // against its view.
    manager->setupCamera();
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_LIGHT), 1u)
        << "the box of half-size 50 reaches z = 0 from −40 only";
    manager->renderLists(driver.get());
}

} // namespace
