/*
 * Checks how a custom camera sets its target, up vector and rotation when it is registered. The
 * fixture loads a one-camera Collada scene, hangs it under the manager's root and makes the camera
 * active. The tests then place the camera through its parent node, refresh the absolute
 * transformations and call onRegisterSceneNode, in that order, because the expected targets are
 * world positions. Without a target node the target lies 100 units along the camera's negative Z
 * axis; with one, the camera turns towards that node.
 */
#include "engine/collada/CRootSceneNode.h"
#include "engine/core/quaternion.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/fx/CCustomColladaFactory.h"
#include "tests/game/fx/NodeFixture.h"

#include <cmath>

namespace
{

using namespace vitrel;
using scenetest::vector3df;

constexpr float kHalfPi = 1.5707963f;

class CustomCameraNodeTest : public fxtest::NodeFixture
{
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        writeBytes("cam.vdae", fxtest::camerasScene({"cam"}));
        root = ConstructColladaScene("cam.vdae");
        ASSERT_NE(root, nullptr);
        manager->getRootSceneNode()->addChild(root);
        // The manager's root holds its own reference by now, so the creator's one is given up and
        // the raw pointer stays usable while the scene is attached.
        root->drop();
        // The cast gives null for any other kind of camera node, so the next check covers the
        // node's type as well as its presence.
        camera = dynamic_cast<CCustomCameraSceneNode*>(root->getSceneNodeFromUID("cam"));
        ASSERT_NE(camera, nullptr);
        manager->setActiveCamera(camera);
    }
    void TearDown() override
    {
        manager->setActiveCamera(nullptr);
        NodeFixture::TearDown();
    }

    /// Places the camera's parent node and turns the camera, then brings the transformations up to
    /// date.
    void place(const vector3df& position, const core::quaternion& rotation)
    {
        scene::ISceneNode* parent = camera->getParent();
        parent->setPosition(position);
        camera->setRotation(rotation);
        root->updateAbsolutePosition(true);
    }

    collada::CRootSceneNode* root = nullptr;
    CCustomCameraSceneNode* camera = nullptr;
};

void expectNear(const vector3df& actual, const vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-3f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-3f) << what;
}

TEST_F(CustomCameraNodeTest, WithoutATargetNodeItLooksDownItsNegativeZAxisAndRollsOnlyWhenAllowed)
{
    // The file's up axis is Y, which the camera's constructor applies.
    EXPECT_TRUE(camera->m_fixedUpVector);
    expectNear(camera->getUpVector(), vector3df(0, 1, 0), "asset up");

    struct Case
    {
        const char* name;
        bool fixedUp;
        vector3df position;
        vector3df eulerRadians;
        vector3df target;
        vector3df up;
    };
    // A quarter turn about Z takes the local +Y axis to +X (the node's rotation convention); the
    // local −Z axis stays.
    const Case cases[] = {
        {"identity", true, {0, 0, 0}, {0, 0, 0}, {0, 0, -100}, {0, 1, 0}},
        {"rolled, up fixed", true, {5, 6, 7}, {0, 0, kHalfPi}, {5, 6, -93}, {0, 1, 0}},
        {"rolled, up free", false, {5, 6, 7}, {0, 0, kHalfPi}, {5, 6, -93}, {1, 0, 0}},
        {"pitched, up free", false, {0, 0, 0}, {kHalfPi, 0, 0}, {0, -100, 0}, {0, 0, -1}},
    };
    // In the rolled cases the camera stands at z = 7, so 100 units along negative Z end at 7 − 100
    // = −93. The pitch takes −Z to −Y and +Y to −Z, hence the target (0, −100, 0) and the up
    // vector (0, 0, −1).
    for (const Case& c : cases)
    {
        camera->m_fixedUpVector = c.fixedUp;
        // Set again for each case, because a registration with the flag cleared overwrites it.
        camera->setUpVector(vector3df(0, 1, 0));
        place(c.position, core::quaternion(c.eulerRadians));
        // No case expects this value, so a registration that left the target alone would fail.
        camera->setTarget(vector3df(1000, 1000, 1000));
        EXPECT_TRUE(camera->onRegisterSceneNode());
        expectNear(camera->getTarget(), c.target, c.name);
        expectNear(camera->getUpVector(), c.up, c.name);
    }
}

TEST_F(CustomCameraNodeTest, AGivenUpVectorLastsUntilTheNextRegistrationOnlyWhileTheFlagIsCleared)
{
    place(vector3df(0, 0, 0), core::quaternion());
    // With no rotation the camera's own up is (0, 1, 0), so the given (0, 0, 1) shows whether
    // registration kept or replaced it.
    for (bool fixedUp : {true, false})
    {
        camera->m_fixedUpVector = fixedUp;
        camera->setUpVector(vector3df(0, 0, 1));
        camera->onRegisterSceneNode();
        expectNear(camera->getUpVector(), fixedUp ? vector3df(0, 0, 1) : vector3df(0, 1, 0),
                   fixedUp ? "fixed" : "free");
    }
}

TEST_F(CustomCameraNodeTest, WithATargetNodeItLooksAtItAndTurnsItsNegativeZAxisThere)
{
    auto* target = new scene::CEmptySceneNode(-1);
    manager->getRootSceneNode()->addChild(target);
    target->drop();
    camera->setTargetNode(target);

    struct Case
    {
        const char* name;
        vector3df cameraAt;
        vector3df parentEulerRadians;
        vector3df targetAt;
    };
    // Two cases look parallel to the up vector (0, 1, 0), where the cross product of view and up
    // is zero and gives no side axis. In the last one the parent is turned, so the camera's own
    // rotation has to make up for it.
    const Case cases[] = {
        {"along +X", {0, 0, 0}, {0, 0, 0}, {100, 0, 0}},
        {"along the up axis", {0, 0, 0}, {0, 0, 0}, {0, 50, 0}},
        {"straight down", {0, 0, 0}, {0, 0, 0}, {0, -50, 0}},
        {"diagonal from elsewhere", {10, 20, 30}, {0, 0, 0}, {-20, 60, 30}},
        {"under a turned parent", {10, 0, 0}, {0, 0, kHalfPi}, {10, 0, 80}},
    };
    for (const Case& c : cases)
    {
        scene::ISceneNode* parent = camera->getParent();
        parent->setPosition(c.cameraAt);
        parent->setRotation(core::quaternion(c.parentEulerRadians));
        camera->setRotation(core::quaternion());
        target->setPosition(c.targetAt);
        manager->getRootSceneNode()->updateAbsolutePosition(true);
        root->updateAbsolutePosition(true);
        camera->setTarget(vector3df(0, 0, 0));

        camera->onRegisterSceneNode();
        expectNear(camera->getTarget(), c.targetAt, c.name);
        // The turn reaches the absolute transformation at the next update.
        camera->updateAbsolutePosition(false);
        vector3df view(0, 0, -1);
        camera->getAbsoluteTransformation().rotateVect(view);
        view.normalize();
        // For the diagonal case this is (−30, 40, 0), of length 50, so the unit direction is
        // (−0.6, 0.8, 0).
        vector3df expected = c.targetAt - c.cameraAt;
        expected.normalize();
        expectNear(view, expected, c.name);
    }

    // A target at the camera's own place gives no direction: the rotation stays.
    camera->getParent()->setRotation(core::quaternion());
    camera->getParent()->setPosition(vector3df(0, 0, 0));
    const core::quaternion turned(0.3f, 0.2f, 0.1f);
    camera->setRotation(turned);
    target->setPosition(vector3df(0, 0, 0));
    manager->getRootSceneNode()->updateAbsolutePosition(true);
    camera->onRegisterSceneNode();
    EXPECT_EQ(camera->getRotation(), turned);
    camera->setTargetNode(nullptr);
}

} // namespace
