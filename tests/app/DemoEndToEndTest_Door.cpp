#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

// The demo level's door: object 2001 in the doorway of room A's east wall (x = 1000, y 400..600);
// its panel is 10 units thick (x 995..1005 while shut). The interact button stands where the
// slow-motion button is.
const int kDoorId = 2001;
const float kPanelFront = 995.0f;
const int kInteract[2] = {850, 410};
// A point of the button's face away from its words, and the colour of its "Use" face, which covers
// the button while it acts as the interact button.
const int kFace[2] = {826, 386};
const Rgb kUseFace{20, 110, 60};

vitrel::core::vector3d<float> PlayerPosition()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    return player ? player->GetPosition() : vitrel::core::vector3d<float>(-1, -1, -1);
}

// The player walks into the shut door and stays in front of it, on the floor; there the
// slow-motion button reads "Use", and the player who touches it opens the door; he walks on into
// the yard and stands on its floor, where the button is the slow-motion button again. A shut door that lets
// the player through drops him out of the world: beyond the shut doorway the yard's zone is neither seen nor
// searched for collision, so nothing holds him up.
TEST(DemoEndToEndDoor, TheShutDoorHoldsThePlayerBackAndTheOpenDoorLetsHimIntoTheYard)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.WriteData(error)) << error;
    ASSERT_TRUE(run.Start(error)) << error;
    run.PlayIntro(7080, {}, nullptr);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFlashScreen", 100));
    run.Tap(kTitleTap[0], kTitleTap[1]);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFirstTime", 60));
    run.Tap(kNewGameFirst[0], kNewGameFirst[1]);
    run.Tap(kEasy[0], kEasy[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(10);

    CGameObject* doorObject = CLevel::GetLevel()->FindObject(kDoorId);
    ASSERT_NE(doorObject, nullptr);
    auto* door = dynamic_cast<CDoorComponent*>(doorObject->GetComponent(CDoorComponent::Id));
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->IsOpened());
    run.Frame(true);
    EXPECT_FALSE(Near(run.At(kFace[0], kFace[1]), kUseFace, 8)) << "\"Use\" far from the door";

    // Forward (+X) for five seconds of game time, far more than the walk from the start (x = 250)
    // to the door takes: the panel stops him.
    EXPECT_FALSE(run.HoldStickUntil(0, -40, 150, [] { return PlayerPosition().X >= kPanelFront; }))
        << "through the shut door to " << PlayerPosition().X;
    EXPECT_GT(PlayerPosition().X, 900.0f);
    EXPECT_NEAR(PlayerPosition().Z, 0.0f, 1.0f);
    run.Frames(30);
    EXPECT_LT(PlayerPosition().X, kPanelFront);
    EXPECT_NEAR(PlayerPosition().Z, 0.0f, 1.0f);

    // Opened through the button that reads "Use", the door lets him into the yard, whose floor
    // holds him.
    run.Frame(true);
    EXPECT_TRUE(Near(run.At(kFace[0], kFace[1]), kUseFace, 8)) << Show(run.At(kFace[0], kFace[1]));
    run.Tap(kInteract[0], kInteract[1], 40);
    ASSERT_TRUE(door->IsOpened());
    EXPECT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return PlayerPosition().X >= 1200.0f; }))
        << "stopped at " << PlayerPosition().X;
    run.Frames(30);
    EXPECT_GT(PlayerPosition().X, 1200.0f);
    EXPECT_NEAR(PlayerPosition().Z, 0.0f, 1.0f);
    run.Frame(true);
    EXPECT_FALSE(Near(run.At(kFace[0], kFace[1]), kUseFace, 8)) << "\"Use\" in the yard";
}

} // namespace
