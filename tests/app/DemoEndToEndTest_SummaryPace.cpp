// The first level won as a player wins it, and its summary counted at the summary's own pace: the
// level darkens for a second, the background fades in until the third, then each row with
// something to count takes a second, in the rows' order (kills, accuracy, rounds fired, then money;
// no headshot and no slow motion here, so those rows pass at once).

#include "tools/demorun/DemoRun.h"

#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/app/DemoPlay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

std::string SummaryText(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

/// Runs frames until `ms` milliseconds of the summary have passed (frames of `kFrameMs`, counted
/// from the frame the summary came on top).
void RunUntilMs(DemoRun& run, int& framesSoFar, int ms)
{
    while (framesSoFar * DemoRun::kFrameMs < ms)
    {
        run.Frame();
        ++framesSoFar;
    }
}

TEST(DemoEndToEndSummaryPace, TheRowsCountOneASecondFromTheThirdSecond)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    Play play;
    ASSERT_TRUE(WinLevel(run, error, play)) << error;
    ASSERT_EQ(run.TopScreen(), "IgmSummaryScreen");
    ASSERT_EQ(play.kills, 2);
    ASSERT_GT(play.fired, 2);
    const std::string rounds = std::to_string(play.fired);

    // A frame either way: the summary took the focus within the frame that put it on top.
    int frames = 0;
    RunUntilMs(run, frames, 2900);
    EXPECT_EQ(SummaryText("txt_summary_kills_num"), "0") << "counting began before the third second";
    EXPECT_EQ(SummaryText("txt_summary_accuracy_num"), "100%");
    // Half-way through the kills' second: two kills scaled by about a half.
    RunUntilMs(run, frames, 3550);
    EXPECT_EQ(SummaryText("txt_summary_kills_num"), "1");
    RunUntilMs(run, frames, 4100);
    EXPECT_EQ(SummaryText("txt_summary_kills_num"), "2");
    EXPECT_EQ(SummaryText("txt_summary_bullets_num"), "0");
    // The accuracy's second ends at 5 s; the rounds count in the sixth second.
    RunUntilMs(run, frames, 5100);
    EXPECT_EQ(SummaryText("txt_summary_accuracy_num"), std::to_string(play.hits * 100 / play.fired) + "%");
    RunUntilMs(run, frames, 5900);
    EXPECT_NE(SummaryText("txt_summary_bullets_num"), "0");
    EXPECT_EQ(SummaryText("txt_summary_coinsearned_num"), "0");
    RunUntilMs(run, frames, 6100);
    EXPECT_EQ(SummaryText("txt_summary_bullets_num"), rounds);
    // The money's second ends at 7 s.
    RunUntilMs(run, frames, 7100);
    EXPECT_NE(SummaryText("txt_summary_coinsearned_num"), "0");

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
