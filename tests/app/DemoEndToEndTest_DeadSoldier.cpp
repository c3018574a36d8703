// A soldier of the demo yard shot dead as a player shoots him: once his death has played out he
// lies on the yard's floor, from his hips to his head, instead of hanging at knee height over it.
#include "engine/scene/ISceneNode.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

const int kSoldierId = 6001;
const int kInteract[2] = {850, 410};

CGameObject* Player()
{
    return CLevel::GetLevel()->GetPlayer();
}

TEST(DemoEndToEndDeadSoldier, ASoldierShotDeadLiesOnTheFloor)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 120, [] { return Player()->GetPosition().X >= 900.0f; }));
    run.Tap(kInteract[0], kInteract[1], 30);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 80, [] { return Player()->GetPosition().X >= 1100.0f; }));

    CGameObject* soldier = CLevel::GetLevel()->FindObject(kSoldierId);
    ASSERT_NE(soldier, nullptr);
    ASSERT_TRUE(ShootDead(run, kSoldierId, 40));
    // His death clip lasts 1.2 s; three seconds later it has long ended.
    run.Frames(3000 / DemoRun::kFrameMs);

    // Standing, his hips are 95 units over his feet and his head 170; lying on his back on the
    // floor (the yard's, at his feet's height) the body is at most 22 units thick, so no bone of
    // it is more than that over the floor.
    const float floor = soldier->GetPosition().Z;
    vitrel::scene::ISceneNode* body = soldier->GetSceneNode();
    ASSERT_NE(body, nullptr);
    for (const char* bone : {"Bip01_Pelvis-node", "Bip01_Spine1-node", "Bip01_Neck-node", "Bip01_Head-node"})
    {
        vitrel::scene::ISceneNode* node = body->getSceneNodeFromUID(bone);
        ASSERT_NE(node, nullptr) << bone;
        EXPECT_LE(node->getAbsolutePosition().Z - floor, 22.0f) << bone;
        EXPECT_GE(node->getAbsolutePosition().Z - floor, 0.0f) << bone;
    }

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
