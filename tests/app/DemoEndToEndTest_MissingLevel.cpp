// A saved campaign that names a level the data set does not hold: "Continue" on the main menu
// gives the load up, and the main menu comes back with a dialog that says why; its OK leaves the
// player on the hub, whose buttons still work.

#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/shop/CGameProgress.h"
#include "game/ui/menus/FlashManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace demorun;

const Rgb kText{235, 235, 220};
// The main-menu movie's dialog: its box (262, 170)-(762, 371) and its OK button at (437, 440),
// 150 × 40; the hub's levels button at (100, 150), 200 × 40.
const int kDialogBox[4] = {262, 170, 762, 371};
const int kOk[2] = {512, 460};
const int kLevels[2] = {200, 170};
const int kBack[2] = {80, 560};

std::string TextOf(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

std::string Below(const DemoRun& run)
{
    const std::vector<std::string> screens = run.Screens();
    return screens.size() < 2 ? std::string() : screens[screens.size() - 2];
}

TEST(DemoMissingLevel, ContinuingASaveWhoseLevelIsMissingShowsTheDialogAndTheMenuStaysUsable)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);

    // The campaign saved at the third level, "pu_mission_02.lvc", which the demo set lacks.
    CGameProgress* progress = CGameProgress::Singleton;
    ASSERT_NE(progress, nullptr);
    progress->m_iCurrentLevel = 2;
    progress->Save();

    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Frames(10);
    run.Tap(kQuitToMenu[0], kQuitToMenu[1]);
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 200));
    run.Frames(10);
    ASSERT_EQ(progress->m_iCurrentLevel, 2);

    run.Tap(kContinue[0], kContinue[1], 2);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuConfirm", 600)) << "on top: " << run.TopScreen();
    EXPECT_TRUE(run.TopIs(Application::KIND_MAIN_MENU));
    EXPECT_EQ(Below(run), "MainMenu");
    EXPECT_EQ(TextOf("txt_message"),
              "This level cannot be loaded: its file is missing from the game's data.");
    run.Frames(10);
    run.Frame(true);
    int textPixels = 0;
    for (int y = kDialogBox[1]; y < kDialogBox[3]; ++y)
        for (int x = kDialogBox[0]; x < kDialogBox[2]; ++x)
            textPixels += Near(run.At(x, y), kText, 8) ? 1 : 0;
    EXPECT_GT(textPixels, 0) << "the dialog's message is not drawn in its box";

    // OK closes the dialog over the hub, and the hub's buttons answer.
    run.Tap(kOk[0], kOk[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 60)) << "on top: " << run.TopScreen();
    EXPECT_EQ(Below(run), "");
    run.Frames(10);
    run.Tap(kLevels[0], kLevels[1], 4);
    EXPECT_TRUE(run.RunUntilScreen("LevelsMenu", 60)) << "on top: " << run.TopScreen();
    run.Frames(15);
    run.Tap(kBack[0], kBack[1], 4);
    EXPECT_TRUE(run.RunUntilScreen("MainMenu", 60)) << "on top: " << run.TopScreen();
    EXPECT_FALSE(run.GameEnded());

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
