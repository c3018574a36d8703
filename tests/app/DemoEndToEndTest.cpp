#include "tools/demorun/DemoRun.h"
#include "tests/app/DemoPlay.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace demorun;

// Colours the demo set draws with, and screen points inside what draws them. The intro is dark red
// for its first four seconds, then dark blue; the menus and the HUD are the builder movies' flat
// colours; the level's sky is (0.40, 0.60, 0.90).
const Rgb kIntroRed{0x60, 0x20, 0x18};
const Rgb kIntroBlue{0x18, 0x20, 0x60};
const Rgb kTitleBackground{10, 10, 10};
const Rgb kFirstHubBackground{30, 40, 30};
const Rgb kDifficultyBackground{40, 30, 30};
const Rgb kCrosshairWhite{255, 255, 255};
const Rgb kSky{102, 153, 230};
// The first room's floor, (0.45, 0.45, 0.48).
const Rgb kRoomFloor{115, 115, 122};

// The demo level's plan: the pistol's bullet category and the door's object id.
const int kPistolCategory = 1;
const int kDoorId = 2001;
// The yard behind the door, the soldier standing in it, and the exit trigger at its far end.
const int kYardZone = 2;
const int kSoldierId = 6001;
const int kSecondSoldierId = 6002;
const int kExitX = 1750;
// The summary screen's background and its continue button.
const Rgb kSummaryBackground{20, 20, 20};
const int kSummaryContinue[2] = {910, 565};
// The slow-motion button, which turns into the interact button near the door.
const int kInteract[2] = {850, 410};

#define EXPECT_COLOUR(run, x, y, colour, tolerance)                                                          \
    EXPECT_TRUE(Near((run).At(x, y), colour, tolerance))                                                     \
        << "at (" << (x) << ", " << (y) << ") " << Show((run).At(x, y)) << " for " << Show(colour)

/// The pixels of the HUD's ammunition read-out (red text in a 120 × 30 field at (880, 470)).
std::vector<Rgb> AmmoReadout(const DemoRun& run)
{
    std::vector<Rgb> pixels;
    for (int y = 470; y < 500; ++y)
        for (int x = 880; x < 1000; ++x)
            pixels.push_back(run.At(x, y));
    return pixels;
}

/// How many pixels of the rectangle [x0, x1) × [y0, y1) of the last frame read have the colour.
int CountColour(const DemoRun& run, int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(run.At(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

bool Same(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
            return false;
    return a.size() == b.size();
}

int LoadedAmmo()
{
    CLevel* level = CLevel::GetLevel();
    CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr;
    return weapons ? weapons->GetLoadedAmmo() : -1;
}

TEST(DemoEndToEnd, FromTheIntroThroughTheLevelBackToTheMainMenuAndOut)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.WriteData(error)) << error;
    ASSERT_TRUE(run.Start(error)) << error;

    // The intro: red, then blue, and a release after 7080 ms ends it before its eight seconds.
    std::vector<Rgb> colours;
    const int ended = run.PlayIntro(7080, {1000, 6000}, &colours);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_TRUE(Near(colours[0], kIntroRed, 24)) << Show(colours[0]);
    EXPECT_TRUE(Near(colours[1], kIntroBlue, 24)) << Show(colours[1]);
    EXPECT_GE(ended, 7080);
    EXPECT_LT(ended, 7200);

    // The logo stages, then the main menu with its title screen; a tap opens the first-start hub.
    ASSERT_TRUE(run.TopIs(Application::KIND_LOGO));
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFlashScreen", 100));
    run.Frames(10);
    run.Frame(true);
    EXPECT_COLOUR(run, 50, 450, kTitleBackground, 2);
    EXPECT_COLOUR(run, 980, 470, kTitleBackground, 2);
    run.Tap(kTitleTap[0], kTitleTap[1]);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFirstTime", 60));
    run.Frame(true);
    EXPECT_COLOUR(run, 50, 450, kFirstHubBackground, 2);
    EXPECT_COLOUR(run, 980, 470, kFirstHubBackground, 2);

    // New game: the difficulty screen, drawn in its colours.
    run.Tap(kNewGameFirst[0], kNewGameFirst[1]);
    ASSERT_EQ(run.TopScreen(), "SelectDifficultyMenu");
    run.Frame(true);
    EXPECT_COLOUR(run, 50, 450, kDifficultyBackground, 2);
    EXPECT_COLOUR(run, 980, 470, kDifficultyBackground, 2);

    // Easy: the level loads, and a tap after loading starts it.
    run.Tap(kEasy[0], kEasy[1]);
    ASSERT_TRUE(run.TopIs(Application::KIND_LOADING));
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(30);

    // Gameplay: the view is the player's, level with the floor: the sky above the horizon, the
    // first room's floor below it, the crosshair at the centre.
    run.Frame(true);
    EXPECT_GT(CountColour(run, 0, 0, 1024, 150, kSky, 2), 1000);
    EXPECT_GT(CountColour(run, 300, 420, 700, 600, kRoomFloor, 3), 1000);
    EXPECT_COLOUR(run, 511, 299, kCrosshairWhite, 2);
    const std::vector<Rgb> ammoBefore = AmmoReadout(run);
    const int loadedBefore = LoadedAmmo();
    ASSERT_GT(loadedBefore, 0);

    // A shot: one round less, and the HUD's read-out changes.
    run.Tap(kFire[0], kFire[1], 20);
    run.Frame(true);
    EXPECT_EQ(LoadedAmmo(), loadedBefore - 1);
    EXPECT_FALSE(Same(AmmoReadout(run), ammoBefore));

    // Walk to the pistol ammunition at (500, 200) and pick it up: 24 rounds more in reserve. The
    // player faces +X: the stick pushed up walks forward (+X), pushed right strafes to -Y.
    auto at = [] { return CLevel::GetLevel()->GetPlayer()->GetPosition(); };
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    const int reserve = weapons->GetNotLoadedAmmo(kPistolCategory);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 80, [&] { return at().X >= 500.0f; }));
    EXPECT_TRUE(
        run.HoldStickUntil(40, 0, 80, [&] { return weapons->GetNotLoadedAmmo(kPistolCategory) != reserve; }))
        << "no pickup at " << at().X << ", " << at().Y;
    EXPECT_EQ(weapons->GetNotLoadedAmmo(kPistolCategory), reserve + 24);

    // On to the door: the hint trigger in front of it saves a checkpoint.
    const std::string save = run.Folder() + "/data/save.dat";
    ASSERT_TRUE(run.HoldStickUntil(-40, 0, 80, [&] { return at().Y >= 500.0f; }));
    EXPECT_TRUE(run.HoldStickUntil(0, -40, 80, [&] { return std::filesystem::exists(save); }));
    run.Frames(5);

    // Pause and resume from the HUD's pause button.
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Tap(kResume[0], kResume[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_GAMEPLAY, 30));

    // Back to the main menu through the pause menu's question.
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Tap(kQuitToMenu[0], kQuitToMenu[1]);
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));

    // The hub's continue button takes the game back to the checkpoint by the door.
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 100)) << run.TopScreen();
    run.Tap(kContinue[0], kContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(5);
    EXPECT_NEAR(at().X, 600.0f, 1.0f);
    EXPECT_NEAR(at().Y, 500.0f, 1.0f);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 80, [&] { return at().X >= 900.0f; }));
    CGameObject* doorObject = CLevel::GetLevel()->FindObject(kDoorId);
    ASSERT_NE(doorObject, nullptr);
    auto* door = dynamic_cast<CDoorComponent*>(doorObject->GetComponent(CDoorComponent::Id));
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->IsOpened());
    // Behind the closed door the yard is neither seen nor entered: its zone is not active.
    CZonesManager* zones = CLevel::GetLevel()->GetZonesManager();
    CZone* yard = zones->FindZone(kYardZone);
    ASSERT_NE(yard, nullptr);
    EXPECT_FALSE(yard->IsActive());
    run.Tap(kInteract[0], kInteract[1], 30);
    EXPECT_TRUE(door->IsOpened());

    // Through the door into the yard: the player is in the yard's zone, which is active.
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 80, [&] { return at().X >= 1100.0f; })) << at().X;
    EXPECT_EQ(CLevel::GetLevel()->GetPlayer()->GetZone(), yard);
    EXPECT_TRUE(yard->IsActive());

    // A soldier in the yard, aimed at by a drag over the look area and shot with the fire button
    // until his health reaches 0: he is dead and dying.
    CGameObject* soldier = CLevel::GetLevel()->FindObject(kSoldierId);
    ASSERT_NE(soldier, nullptr);
    auto* health = dynamic_cast<CHealthComponent*>(soldier->GetComponent(CHealthComponent::kType));
    ASSERT_NE(health, nullptr);
    EXPECT_GT(health->GetHealth(), 0.0f);
    const auto soldierAt = [soldier] { return soldier->GetPosition(); };
    for (int shot = 0; shot < 24 && health->GetHealth() > 0.0f; ++shot)
    {
        AimAt(run, soldierAt, 1.0f, 120);
        run.Tap(kFire[0], kFire[1], 6);
    }
    EXPECT_LE(health->GetHealth(), 0.0f);
    EXPECT_TRUE(health->IsDead());
    EXPECT_TRUE(soldier->IsDead());
    EXPECT_GE(health->GetState(), HEALTH_STATE_DYING);
    // Dead, he fires no more: his gun's clip keeps its rounds from now on.
    auto* brain = dynamic_cast<CSoldierAIComponent*>(soldier->GetComponent(CSoldierAIComponent::kType));
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(brain->GetWeapon(), nullptr);
    const int soldierRounds = brain->GetWeapon()->GetAmmo();
    // The exit asks for the yard cleared: the second soldier, on his patrol, is shot dead too.
    EXPECT_TRUE(ShootDead(run, kSecondSoldierId, 24));

    // On to the exit at the yard's far end; once the player is well inside the yard, the camera
    // behind him is in the yard's zone too. The exit trigger ends the level: the summary screen.
    const auto exitAt = [] { return CGameObject::vector3df(1850.0f, 500.0f, 0.0f); };
    AimAt(run, exitAt, 2.0f, 120);
    bool cameraInYard = false;
    EXPECT_TRUE(run.HoldStickUntil(0, -40, 150,
                                   [&]
                                   {
                                       if (at().X >= 1400.0f && zones->GetCurrentZone() == yard)
                                           cameraInYard = true;
                                       return run.TopScreen() == "IgmSummaryScreen";
                                   }))
        << "no summary at " << at().X << ", " << at().Y;
    EXPECT_TRUE(cameraInYard);
    EXPECT_EQ(brain->GetWeapon()->GetAmmo(), soldierRounds);
    EXPECT_GE(at().X, static_cast<float>(kExitX));

    // The summary's background fades in over its first three seconds; then its continue button
    // leaves the level for the campaign's next one, which loads (the campaign run plays it).
    run.Frames(100);
    run.Frame(true);
    EXPECT_COLOUR(run, 50, 450, kSummaryBackground, 2);
    EXPECT_COLOUR(run, 600, 100, kSummaryBackground, 2);
    run.Tap(kSummaryContinue[0], kSummaryContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));

    // Quit: the window closes, the game saves and its loop ends.
    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    EXPECT_TRUE(run.GameEnded());
}

} // namespace
