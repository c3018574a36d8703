#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace demorun;

// The stance button of the demo HUD (standing and crouching clips in one 60 × 60 box at 620, 520).
const int kStance[2] = {650, 550};

/// The height of the player's right upper arm over the view's eye; NaN without a level, a camera
/// or the arm.
float ArmOverEye()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    CGameCamera* camera = level ? level->GetGameCamera() : nullptr;
    if (!player || !camera || !player->GetSceneNode() || !camera->GetSceneNode())
        return std::nanf("");
    vitrel::scene::ISceneNode* arm = player->GetSceneNode()->getSceneNodeFromUID("Bip01_R_UpperArm-node");
    if (!arm)
        return std::nanf("");
    arm->updateAbsolutePosition();
    camera->GetSceneNode()->updateAbsolutePosition();
    return arm->getAbsolutePosition().Z - camera->GetSceneNode()->getAbsolutePosition().Z;
}

bool Crouching()
{
    CLevel* level = CLevel::GetLevel();
    PlayerComponent* player = level ? level->GetPlayerComponent() : nullptr;
    return player && player->IsCrouching();
}

void LookLevel()
{
    if (CLevel* level = CLevel::GetLevel())
        if (PlayerComponent* player = level->GetPlayerComponent())
            player->SetAimPitch(0.0f);
}

// The arms keep their place in the view whether the player stands or crouches, still or moving.
// With a level look the eye sits over the player's feet at 175 units standing, 100 crouched and
// still, 125 crouched and moving; the character's upper arm stands 150 units over his feet
// (pelvis 95, spine 10 + 25, shoulder 20), so standing it is 25 units under the eye. Crouched, the
// body is lowered by as much as the eye (75 still, 50 moving) and the arm stays 25 units under it.
// Unlowered, the arm would be 50 units over the eye still and 25 moving: hanging from the top of
// the screen.
TEST(DemoEndToEndCrouch, TheArmsKeepTheirPlaceUnderTheEyeStandingAndCrouched)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    LookLevel();
    run.Frames(45);
    ASSERT_FALSE(Crouching());
    EXPECT_NEAR(ArmOverEye(), -25.0f, 2.0f) << "standing";

    run.Tap(kStance[0], kStance[1], 1);
    ASSERT_TRUE(Crouching()) << "the stance button crouches";
    LookLevel();
    run.Frames(45);
    EXPECT_NEAR(ArmOverEye(), -25.0f, 2.0f) << "crouched, still";

    float moving = std::nanf("");
    int frames = 0;
    run.HoldStickUntil(0, -40, 60,
                       [&]
                       {
                           LookLevel();
                           if (++frames == 45)
                               moving = ArmOverEye();
                           return frames >= 45;
                       });
    EXPECT_TRUE(Crouching());
    EXPECT_NEAR(moving, -25.0f, 2.0f) << "crouched, moving";

    run.Tap(kStance[0], kStance[1], 1);
    ASSERT_FALSE(Crouching()) << "the stance button stands up";
    LookLevel();
    run.Frames(45);
    EXPECT_NEAR(ArmOverEye(), -25.0f, 2.0f) << "standing again";
}

} // namespace
