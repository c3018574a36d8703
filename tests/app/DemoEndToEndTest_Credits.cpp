// The credits of the demo data set as a player sees them: opened from the information screen,
// the lines scroll inside their frame and, after the last one, start over with the first.

#include "tools/demorun/DemoRun.h"

#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/FlashManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using namespace demorun;

const Rgb kText{235, 235, 220};
// The first-start hub's information button and the information screen's about button; the
// credits' frame (200, 100)-(800, 500) and their line fields, 600 pixels wide from x 250.
const int kInfo[2] = {40, 40};
const int kAbout[2] = {510, 180};
const int kFrame[4] = {200, 100, 800, 500};

int TextPixels(const DemoRun& run, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(run.At(x, y), kText, 8) ? 1 : 0;
    return count;
}

/// Text pixels the lines could draw outside the frame: in the bands above and below it and right
/// of it, over the width of the line fields.
int TextOutsideFrame(const DemoRun& run)
{
    return TextPixels(run, 250, 40, 850, kFrame[1]) + TextPixels(run, 250, kFrame[3], 850, 560) +
           TextPixels(run, kFrame[2], kFrame[1], 850, kFrame[3]);
}

/// The texts of the line fields shown now.
std::set<std::string> ShownLines()
{
    std::set<std::string> lines;
    for (int k = 1; k <= 6; ++k)
    {
        const std::string name = "txt_field" + std::to_string(k);
        flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(name.c_str());
        if (ch && ch->is(flashrt::AS_EDIT_TEXT) && ch->get_visible())
            lines.insert(static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str());
    }
    return lines;
}

TEST(DemoCredits, TheLinesStayInsideTheirFrameAndStartOverAfterTheLast)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    run.Tap(kInfo[0], kInfo[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuInfo", 60));
    run.Frames(15);
    run.Tap(kAbout[0], kAbout[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuCredits", 60));

    // Scrolling by themselves, for 8 seconds: the first lines enter at the frame's bottom edge
    // and are cut there.
    int drawn = 0;
    for (int second = 0; second < 16; ++second)
    {
        run.Frames(14);
        run.Frame(true);
        drawn += TextPixels(run, kFrame[0], kFrame[1], kFrame[2], kFrame[3]);
        EXPECT_EQ(TextOutsideFrame(run), 0)
            << "credits text outside the frame after " << second / 2.0 << " s";
    }
    EXPECT_GT(drawn, 0) << "no credits text drawn in the frame";

    // A finger pulls the lines up, 300 pixels a time, through a whole pass: every step shows
    // text in the frame but for the empty gap before the first line, the lines stay cut to the
    // frame, and after the last line the first comes round again.
    bool sawLast = false;
    bool sawFirstAgain = false;
    int emptySteps = 0;
    for (int step = 0; step < 80 && !sawFirstAgain; ++step)
    {
        DemoRun::Press(500, 450);
        run.Frame();
        DemoRun::Move(500, 300);
        run.Frame();
        DemoRun::Move(500, 150);
        run.Frame();
        DemoRun::Release(500, 150);
        run.Frames(2);
        run.Frame(true);
        EXPECT_EQ(TextOutsideFrame(run), 0) << "credits text outside the frame at step " << step;
        const std::set<std::string> lines = ShownLines();
        if (TextPixels(run, kFrame[0], kFrame[1], kFrame[2], kFrame[3]) == 0)
            ++emptySteps;
        else
            emptySteps = 0;
        // The gap before the first line is as high as the frame: at most two steps of 300.
        EXPECT_LE(emptySteps, 2) << "an empty frame at step " << step;
        sawLast = sawLast || lines.count("Thanks for playing!") != 0;
        sawFirstAgain = sawLast && lines.count("QUILLORI") != 0;
    }
    EXPECT_TRUE(sawLast) << "the last line never came";
    EXPECT_TRUE(sawFirstAgain) << "the credits did not start over after the last line";
    EXPECT_EQ(run.TopScreen(), "MainMenuCredits");

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace

namespace
{

/// Pixels of the rectangle [x0, x1) × [y0, y1) that have the grey of the menu's buttons.
int ButtonGreyPixels(const DemoRun& run, int x0, int y0, int x1, int y1)
{
    const Rgb grey{128, 128, 128};
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(run.At(x, y), grey, 4) ? 1 : 0;
    return count;
}

// The tap-code buttons of the information and credits screens have no visible function: their
// corners show what lies behind them, with no button drawn there, and still their taps count: the
// information screen's code (our nine taps on its two corners) switches the cheats on, seven taps
// on the credits' corner the gore mode.
TEST(DemoCredits, TheTapCodeButtonsDrawNothingAndTakeTheirCodes)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_NE(CGameSettings::Singleton, nullptr);
    ASSERT_FALSE(CGameSettings::Singleton->m_bCheatsEnabled);
    ASSERT_FALSE(CGameSettings::Singleton->m_bGoreMode);

    run.Tap(kInfo[0], kInfo[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuInfo", 60)) << run.TopScreen();
    run.Frames(20);
    run.Frame(true);
    EXPECT_EQ(ButtonGreyPixels(run, 0, 0, 80, 80), 0) << "the left code button is drawn";
    EXPECT_EQ(ButtonGreyPixels(run, 944, 0, 1024, 80), 0) << "the right code button is drawn";
    // The about button beside them is drawn in that grey.
    EXPECT_GT(ButtonGreyPixels(run, 400, 150, 620, 210), 0);

    const int corners[2][2] = {{40, 40}, {984, 40}};
    for (int code : {1, 1, 2, 1, 2, 2, 1, 2, 1})
        run.Tap(corners[code - 1][0], corners[code - 1][1], 4);
    run.Frames(5);
    EXPECT_TRUE(CGameSettings::Singleton->m_bCheatsEnabled);

    run.Tap(kAbout[0], kAbout[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuCredits", 60)) << run.TopScreen();
    run.Frames(20);
    run.Frame(true);
    EXPECT_EQ(ButtonGreyPixels(run, 944, 100, 1024, 180), 0) << "the credits' code button is drawn";
    for (int i = 0; i < 7; ++i)
        run.Tap(984, 140, 4);
    run.Frames(5);
    EXPECT_TRUE(CGameSettings::Singleton->m_bGoreMode);

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
