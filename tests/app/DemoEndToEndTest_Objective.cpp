// The pause menu's objective panel in the running demo: at the start it shows the level's
// objective from the campaign table; once the level's script sets an objective (in front of the
// door: clear the yard) the panel shows that one, and when the script moves it on (both soldiers
// dead: reach the exit) the panel follows.
#include "app/Application.h"
#include "flashrt/edit_text_character.h"
#include "game/level/CLevel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "tests/app/DemoRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using namespace demorun;

const int kSoldierIds[2] = {6001, 6002};

// The texts as the demo's string packs hold them (main pack string 571, the level pack's
// "OBJ_CLEAR_YARD" and "OBJ_REACH_EXIT"), upper-cased as the panel shows them.
const char* const kLevelObjective = "OPEN THE DOOR, CLEAR THE YARD AND REACH THE EXIT.";
const char* const kClearYard = "CLEAR THE YARD.";
const char* const kReachExit = "REACH THE EXIT.";

/// Pauses, reads the objective panel's text ("<hidden>" when the panel does not show it) and
/// resumes.
std::string ObjectiveShown(DemoRun& run)
{
    run.Tap(kPause[0], kPause[1]);
    EXPECT_TRUE(run.RunUntilScreen("InGameMenuState", 30)) << run.TopScreen();
    run.Frames(5);
    std::string text = "<none>";
    FlashCharacter field("txt_objective", false);
    if (field.validate())
    {
        auto* edit = dynamic_cast<flashrt::edit_text_character*>(field.GetCharacter());
        if (edit)
            text = FlashManager::GetInstance()->IsVisible("txt_objective") ? edit->get_text().c_str()
                                                                           : "<hidden>";
    }
    run.Tap(kResume[0], kResume[1]);
    EXPECT_TRUE(run.RunUntilTop(Application::KIND_GAMEPLAY, 30));
    return text;
}

TEST(DemoEndToEndObjective, ThePausePanelShowsTheCurrentObjectiveAsTheScriptMovesItOn)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);

    EXPECT_EQ(ObjectiveShown(run), kLevelObjective);

    // Into the trigger in front of the door, which saves the checkpoint and sets the objective.
    const std::string save = run.Folder() + "/data/save.dat";
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [&] { return std::filesystem::exists(save); }));
    run.Frames(5);
    EXPECT_EQ(ObjectiveShown(run), kClearYard);

    // Both soldiers of the yard killed: the script's watch moves the objective on (it looks twice
    // a second).
    for (int id : kSoldierIds)
    {
        CGameObject* soldier = CLevel::GetLevel()->FindObject(id);
        ASSERT_NE(soldier, nullptr);
        CDamage damage;
        damage.m_amount = 100000.0f;
        soldier->ReceiveDamage(damage);
        ASSERT_TRUE(soldier->IsDead());
    }
    run.Frames(1500 / DemoRun::kFrameMs);
    EXPECT_EQ(ObjectiveShown(run), kReachExit);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
