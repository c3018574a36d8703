#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/level/CLevel.h"
#include "tests/game/fx/NodeFixture.h"

namespace
{

using namespace vitrel;
using fxtest::camerasScene;
using fxtest::NodeFixture;
using scenetest::vector3df;

TEST_F(NodeFixture, CinematicCamerasAndTheWayBack)
{
    writeBytes("shots.vdae", camerasScene({"Camera_shot01-camera", "Camera_shot02-camera"}));
    collada::CRootSceneNode* root = ConstructColladaScene("shots.vdae");
    ASSERT_NE(root, nullptr);
    manager->getRootSceneNode()->addChild(root);
    root->drop();
    struct Case
    {
        const char* uid;
        float nearValue;
    };
    // Only the first shot's camera gets the near value 50.
    for (const Case& c : {Case{"Camera_shot02-camera", 1.0f}, Case{"Camera_shot01-camera", 50.0f}})
    {
        auto* camera = dynamic_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID(c.uid));
        ASSERT_NE(camera, nullptr) << c.uid;
        manager->switchToNormalCamera();
        EXPECT_FALSE(manager->isCinematicCameraActive());
        manager->switchToCinematicCamera(camera);
        EXPECT_EQ(manager->getActiveCamera(), camera);
        EXPECT_EQ(camera->getNearValue(), c.nearValue) << c.uid;
        EXPECT_TRUE(manager->isCinematicCameraActive());
    }

    // Back to the level's game camera, whose camera node becomes active and whose object node
    // becomes visible.
    CLevel level;
    CGameCamera gameCamera;
    auto* gameNode =
        dynamic_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID("Camera_shot02-camera"));
    ASSERT_NE(gameNode, nullptr);
    auto* node = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, -1));
    manager->getGlobalRoot()->addChild(node);
    node->setVisible(false);
    gameCamera.SetSceneNode(node);
    gameCamera.SetVitrelCamera(gameNode);
    level.SetGameCamera(&gameCamera);
    manager->switchToCinematicCamera(
        dynamic_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID("Camera_shot01-camera")));
    manager->switchToNormalCamera();
    EXPECT_EQ(manager->getActiveCamera(), gameNode);
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(gameCamera.GetSnap());
    EXPECT_FALSE(manager->isCinematicCameraActive());
    manager->setActiveCamera(nullptr);
    gameCamera.SetSceneNode(nullptr);
    node->remove();
    node->drop();
}

} // namespace
