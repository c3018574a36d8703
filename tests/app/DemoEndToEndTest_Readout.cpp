#include "tools/demorun/DemoRun.h"

#include "app/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

using namespace demorun;

// The HUD's ammunition read-out: red text in a 120 × 30 field at (880, 470), in the menus' pixel
// font at 16 pixels (each font pixel 2 × 2 screen pixels, glyphs 7 font pixels high and 12 screen
// pixels apart).
const int kField[4] = {880, 470, 1000, 500};

bool Red(const Rgb& c)
{
    return c.r > 200 && c.g < 60 && c.b < 60;
}

/// The columns and the rows of the field that hold red ink, as (first, last) pairs (-1 when none).
struct Ink
{
    int left = -1, right = -1, top = -1, bottom = -1;
};

Ink InkOf(const DemoRun& run)
{
    Ink ink;
    for (int y = kField[1]; y < kField[3]; ++y)
        for (int x = kField[0]; x < kField[2]; ++x)
            if (Red(run.At(x, y)))
            {
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = ink.top < 0 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The count the player reads on a full screen: "12/24" at the start, five glyphs, so the ink runs
// over four advances and most of a fifth glyph (4 × 12 + 10 = 58 pixels at most) and fourteen
// pixels high.
TEST(DemoEndToEndReadout, TheAmmunitionCountIsDrawnInTheMenuFontAtItsSize)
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
    run.Frames(30);

    run.Frame(true);
    const Ink ink = InkOf(run);
    ASSERT_GE(ink.left, 0) << "no red ink in the read-out's field";
    EXPECT_GE(ink.right - ink.left + 1, 50);
    EXPECT_LE(ink.right - ink.left + 1, 58);
    EXPECT_EQ(ink.bottom - ink.top + 1, 14);
}

} // namespace
