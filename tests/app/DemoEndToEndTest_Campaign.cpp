// The demo campaign played through as a person plays it, through the real event pump: a drag
// over the look area turns the view as far as the demo's control record says; each level is won
// by shooting both soldiers of the yard dead and walking to the exit, which does not end the
// mission before; the first level's summary continues into the second level, and the second
// level's summary ends the campaign in the main menu's credits.
#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace demorun;

const int kSummaryContinue[2] = {910, 565};

std::string TextOf(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

/// A drag of `pixels` to the right (left when negative) over the look area at a person's pace, ten
/// pixels a frame; returns how far the view turned (degrees, positive to the right) once it has
/// settled.
float DragLook(DemoRun& run, int pixels)
{
    const float before = ViewYaw();
    const int kY = 260;
    int x = pixels > 0 ? 650 : 950;
    DemoRun::Press(x, kY);
    run.Frame();
    const int step = pixels > 0 ? 10 : -10;
    for (int moved = 0; moved != pixels; moved += step)
    {
        x += step;
        DemoRun::Move(x, kY);
        run.Frame();
    }
    DemoRun::Release(x, kY);
    run.Frames(20);
    // A drag to the right turns right: the yaw decreases.
    return -WrapDegrees(ViewYaw() - before);
}

TEST(DemoCampaign, BothLevelsAreWonByClearingTheYardAndTheCampaignEndsWithTheCredits)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    // The first-start hub's buttons show only their own box and label: no decoration of another
    // screen (the builder's plain clips, grey 90) covers any pixel of them.
    run.Frames(10);
    run.Frame(true);
    const struct
    {
        const char* name;
        int x0, y0;
    } kHubButtons[] = {{"options", 600, 150}, {"new game", 600, 210}, {"multiplayer", 600, 270}};
    const Rgb kButtonFill{128, 128, 128};
    const Rgb kDecoration{90, 90, 90};
    for (const auto& button : kHubButtons)
    {
        int own = 0, covered = 0;
        for (int y = button.y0; y < button.y0 + 40; ++y)
            for (int x = button.x0; x < button.x0 + 200; ++x)
            {
                own += Near(run.At(x, y), kButtonFill, 2) ? 1 : 0;
                covered += Near(run.At(x, y), kDecoration, 2) ? 1 : 0;
            }
        EXPECT_GT(own, 200 * 40 / 2) << button.name;
        EXPECT_EQ(covered, 0) << button.name;
    }
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(30);
    ASSERT_EQ(CLevel::GetLevel()->GetFileName(), "fpp_mission_01.lvc");

    // The look: a 100-pixel drag raises 200 pixels of look events, each turning by pixels × 0.35
    // (the record's look scale) × 0.7 (the base sensitivity), 49 degrees in all; the look smoother
    // passes on about 2/3 of each event when one comes a frame: about 33 degrees. Back again after.
    const float right = DragLook(run, 100);
    EXPECT_GE(right, 25.0f);
    EXPECT_LE(right, 35.0f);
    const float left = DragLook(run, -100);
    EXPECT_LE(left, -25.0f);
    EXPECT_GE(left, -35.0f);

    const int moneyBefore = CGameProgress::Singleton->GetUpgradesManager()->GetMoney();
    Play first;
    ASSERT_TRUE(WinLevel(run, error, first)) << error;
    // The summary darkens the level for a second, fades its background in until the third, then
    // counts each row that has something to count for a second: kills, accuracy, rounds fired and
    // money (no headshot, no slow motion here), done before 7.5 s (220 frames). It ends on what
    // the player did: the kills and the rounds fired, and the accuracy as the rounds that hit per
    // round fired (one pellet a pistol round).
    ASSERT_GT(first.fired, 0);
    // Winning hands over to the summary without touching the player: the weapon stays as it was,
    // and the summary darkens the level over it.
    run.Frame(true);
    CWeaponComponent* weapon = CLevel::GetLevel()->GetWeaponManager()->GetCurrentWeaponComponent();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->GetOwner(), nullptr);
    EXPECT_TRUE(weapon->GetOwner()->IsVisible());
    EXPECT_TRUE(CLevel::GetLevel()->GetPlayer()->IsVisible());
    run.Frames(219);
    ASSERT_EQ(run.TopScreen(), "IgmSummaryScreen");
    EXPECT_EQ(TextOf("txt_summary_kills_num"), std::to_string(first.kills));
    EXPECT_EQ(first.kills, 2);
    EXPECT_EQ(TextOf("txt_summary_bullets_num"), std::to_string(first.fired));
    EXPECT_EQ(TextOf("txt_summary_accuracy_num"), std::to_string(first.hits * 100 / first.fired) + "%");
    EXPECT_EQ(TextOf("txt_summary_headshots_num"), "0");
    EXPECT_NE(TextOf("txt_summary_coinsearned_num"), "0");
    // The money earned is what the level added to the player's balance.
    EXPECT_EQ(TextOf("txt_summary_coinsearned_num"),
              std::to_string(CGameProgress::Singleton->GetUpgradesManager()->GetMoney() - moneyBefore));
    // The pause panel's column, which the summary shows the panel of, keeps its buttons off it: no
    // pixel of a button's green (0, 200, 0) where the column's Restart stands.
    run.Frame(true);
    int restart = 0;
    for (int y = 300; y < 350; ++y)
        for (int x = 40; x < 240; ++x)
            restart += Near(run.At(x, y), Rgb{0, 200, 0}, 6) ? 1 : 0;
    EXPECT_EQ(restart, 0) << "a Restart button shows on the summary";
    // The level earned achievements: the first page shows them with the hint to tap one, and a tap
    // on the first names it.
    EXPECT_EQ(TextOf("txt_achievement_description_summary"), "Tap an achievement to read about it");
    run.Tap(190, 430);
    const std::string name = TextOf("txt_achievement_name_summary");
    EXPECT_FALSE(name.empty() || name == "<missing>" || name.rfind("STR_", 0) == 0) << name;
    // The summary's continue starts the campaign's next level from the level table.
    run.Tap(kSummaryContinue[0], kSummaryContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(30);
    ASSERT_EQ(CLevel::GetLevel()->GetFileName(), "pu_mission.lvc");

    Play second;
    ASSERT_TRUE(WinLevel(run, error, second)) << error;
    // After the demo set's last level the summary leads to the main menu with the campaign
    // complete, as after the campaign's last level: the credits roll.
    run.Frames(100);
    run.Tap(kSummaryContinue[0], kSummaryContinue[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 900));
    EXPECT_TRUE(run.RunUntilScreen("MainMenuCredits", 300)) << run.TopScreen();

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    EXPECT_TRUE(run.GameEnded());
}

} // namespace
