#include "tools/demorun/DemoRun.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{

using namespace demorun;

CWeaponManager* Weapons()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetWeaponManager() : nullptr;
}

vitrel::core::vector3d<float> PlayerPosition()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    return player ? player->GetPosition() : vitrel::core::vector3d<float>(-1, -1, -1);
}

// A checkpoint made in the level (the hint trigger in front of the door saves at the spawn point
// there, (600, 500, 0)) with the settings and the progress, then the process's game closed and a
// second one started on the same run folder: the main menu continues the saved level, which loads
// back at the checkpoint with the ammunition it had.
TEST(DemoEndToEndSave, ACheckpointSurvivesARestartWithItsAmmunitionAndPlace)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    ASSERT_NE(Weapons(), nullptr);

    // Two shots, so that the clip is no longer full, then into the hint trigger.
    const int full = Weapons()->GetLoadedAmmo();
    run.Tap(kFire[0], kFire[1], 20);
    run.Tap(kFire[0], kFire[1], 20);
    const int loaded = Weapons()->GetLoadedAmmo();
    ASSERT_EQ(loaded, full - 2);
    const int reserve = Weapons()->GetNotLoadedAmmo();
    const int weapon = Weapons()->GetCurrentWeaponID();
    const std::string save = run.Folder() + "/data/save.dat";
    ASSERT_FALSE(std::filesystem::exists(save));
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [&] { return std::filesystem::exists(save); }))
        << "no checkpoint on the way to the door; the player is at " << PlayerPosition().X << ", "
        << PlayerPosition().Y;
    run.Frames(5);

    // The window closes; a new game process starts on the same folder.
    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    ASSERT_TRUE(run.GameEnded());
    ASSERT_TRUE(run.Start(error)) << error;
    run.PlayIntro(7080, {}, nullptr);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFlashScreen", 100));
    run.Tap(kTitleTap[0], kTitleTap[1]);
    // A campaign is in progress: the hub with its continue button.
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 60));
    run.Tap(kContinue[0], kContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(2);

    ASSERT_NE(Weapons(), nullptr);
    EXPECT_EQ(Weapons()->GetCurrentWeaponID(), weapon);
    EXPECT_EQ(Weapons()->GetLoadedAmmo(), loaded);
    EXPECT_EQ(Weapons()->GetNotLoadedAmmo(), reserve);
    const vitrel::core::vector3d<float> at = PlayerPosition();
    EXPECT_NEAR(at.X, 600.0f, 1.0f);
    EXPECT_NEAR(at.Y, 500.0f, 1.0f);
    EXPECT_NEAR(at.Z, 0.0f, 1.0f);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
