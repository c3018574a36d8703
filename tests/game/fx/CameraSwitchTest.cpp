/*
 * Follows the scene's active camera into cinematics and back to the game camera. Both tests write
 * a small collada scene with two camera nodes and build it through the fixture, so the nodes are
 * real ones. One test calls the manager's switch functions directly, the other lets a cinematic
 * component make the switch as it starts and ends. The way back runs through the CLevel, which has
 * to know a CGameCamera with its camera node set.
 */
#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/io/CMemoryStream.h"
#include "game/fx/CCinematicComponent.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "tools/gol/CinematicRecordWriter.h"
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
        // This test has made no CLevel yet, so there is no game camera of its own to go back to
        // and only the cinematic flag is checked.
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
    // The second shot's camera serves as the game camera's view; being another node than the first
    // shot's, it shows that the way back really changed the active camera.
    auto* gameNode =
        dynamic_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID("Camera_shot02-camera"));
    ASSERT_NE(gameNode, nullptr);
    // Unlike root, this node keeps its creation reference, so it stays valid until the drop at the
    // end, after it has left the game camera and the scene.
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

TEST_F(NodeFixture, ACutsceneWithoutCameraTracksLooksThroughTheOwnersCameraThenGivesTheViewBack)
{
    writeBytes("cut.vdae", camerasScene({"Camera_cut-camera", "Camera_game-camera"}));
    collada::CRootSceneNode* root = ConstructColladaScene("cut.vdae");
    ASSERT_NE(root, nullptr);
    manager->getRootSceneNode()->addChild(root);
    root->drop();
    auto* cut = dynamic_cast<CCustomCameraSceneNode*>(root->getSceneNodeFromUID("Camera_cut-camera"));
    auto* gameNode =
        dynamic_cast<collada::CCameraSceneNode*>(root->getSceneNodeFromUID("Camera_game-camera"));
    ASSERT_NE(cut, nullptr) << "the game's factory makes custom camera nodes";
    ASSERT_NE(gameNode, nullptr);
    // Must hold before the cutscene, or the check that the cutscene clears it would show nothing.
    ASSERT_TRUE(cut->m_fixedUpVector);

    // The level camera's planes, which the cutscene's camera takes.
    CLevel level;
    CGameCamera gameCamera;
    gameCamera.SetVitrelCamera(gameNode);
    gameNode->setNearValue(7.0f);
    gameNode->setFarValue(900.0f);
    level.SetGameCamera(&gameCamera);

    CGameObject owner(1);
    auto* base = new CComponentBase();
    base->m_id = 100;
    base->m_scale = vector3df(1, 1, 1);
    owner.InitComponentBase(base, true);
    owner.SetSceneNode(root);
    testsupport::CinematicRecord record;
    record.length = 100;
    // Makes it a cutscene. The record gets no camera tracks, so the camera node in the owner's
    // scene supplies the view.
    record.noCutscene = false;
    const std::vector<std::uint8_t> bytes = record.Write().Data();
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    CCinematicComponent cinematic(&owner);
    cinematic.Load(&stream);
    cinematic.Init();

    cinematic.Enable(true, true);
    EXPECT_EQ(manager->getActiveCamera(), cut) << "the first camera of the owner's scene";
    EXPECT_EQ(cut->getNearValue(), 7.0f);
    EXPECT_EQ(cut->getFarValue(), 900.0f);
    EXPECT_FALSE(cut->m_fixedUpVector) << "its animation rolls it";

    // 200 ms run past the length of 100, which ends the cutscene; a time of −1 means not playing.
    cinematic.Update(200);
    EXPECT_EQ(cinematic.GetTime(), -1);
    EXPECT_EQ(manager->getActiveCamera(), gameNode) << "the view goes back to the game camera";
    // The manager and the owner let go of the nodes while the owner and the game camera still
    // exist, as these are locals that end with the test.
    manager->setActiveCamera(nullptr);
    owner.SetSceneNode(nullptr);
}

} // namespace
