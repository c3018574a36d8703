// A window resized by something other than the game (a window manager, a tool) shows the whole
// 1024 x 600 screen scaled with its aspect kept between black bars, and a tap lands on the control
// drawn under it: through the SDL event pump and the game's own frame, on the demo data set.
#include "tools/demorun/DemoRun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace demorun;

// The first-start hub's flat colours (the demo main-menu movie): its background, and its grey
// "Options" (600, 150) and "New game" (600, 210) buttons, 200 x 40, labelled at their top left.
const Rgb kHubBackground{30, 40, 30};
const Rgb kButtonGrey{128, 128, 128};
const Rgb kBlack{0, 0, 0};
const Rgb kDifficultyBackground{40, 30, 30};

/// Pixel (x, y), origin top left, of a window `height` rows high, in the last frame read. The
/// offscreen driver's drawable keeps its 1024 x 600 pixels when the window is made smaller, and
/// the window's pixels are its lower-left part, as they are a real window's whole drawable.
Rgb WindowAt(const DemoRun& run, int height, int x, int y)
{
    return run.At(x, 600 - height + y);
}

struct Mark
{
    int x, y;
    Rgb colour;
};

void ExpectMarks(const DemoRun& run, int height, const std::vector<Mark>& marks)
{
    for (const Mark& m : marks)
    {
        const Rgb seen = WindowAt(run, height, m.x, m.y);
        EXPECT_TRUE(Near(seen, m.colour, 2))
            << "window pixel (" << m.x << ", " << m.y << ") " << Show(seen) << " for " << Show(m.colour);
    }
}

void Resize(int width, int height)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, width, height);
}

TEST(DemoEndToEndWindowFit, AResizedWindowShowsTheWholeScreenBetweenBlackBarsAndTapsHitWhatIsDrawnUnderThem)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    run.Frame(true);
    std::vector<std::uint8_t> before;
    {
        // The whole frame at the window's own size, for the comparison once it is back.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1024; ++x)
            {
                const Rgb p = run.At(x, y);
                before.insert(before.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b)});
            }
    }

    // 512 x 400 halves the screen: the picture is window rows 50..349, with 50-row bars above and
    // below. Window pixel (x, y) on it shows screen pixel (2x + 1, 2(y - 50) + 1).
    Resize(512, 400);
    ASSERT_TRUE(run.Frame(true));
    ExpectMarks(run, 400,
                {{0, 0, kBlack},
                 {256, 25, kBlack},
                 {511, 49, kBlack},
                 {0, 350, kBlack},
                 {256, 399, kBlack},
                 {0, 50, kHubBackground},   // screen (1, 1)
                 {511, 50, kHubBackground}, // screen (1023, 1)
                 {0, 349, kHubBackground},  // screen (1, 599)
                 {490, 340, kHubBackground},
                 {390, 135, kButtonGrey},    // screen (781, 171): "Options"
                 {350, 150, kHubBackground}, // screen (701, 201): between the buttons
                 {390, 170, kButtonGrey}});  // screen (781, 241): "New game"

    // 800 x 300 halves it by its height: the picture is window columns 144..655.
    Resize(800, 300);
    ASSERT_TRUE(run.Frame(true));
    ExpectMarks(run, 300,
                {{0, 150, kBlack},
                 {143, 0, kBlack},
                 {656, 299, kBlack},
                 {799, 150, kBlack},
                 {144, 0, kHubBackground},
                 {655, 0, kHubBackground},
                 {144, 299, kHubBackground},
                 {534, 85, kButtonGrey},
                 {534, 120, kButtonGrey}});

    // Back at 1024 x 600 the frame is the one drawn before the resizes, byte for byte.
    Resize(1024, 600);
    ASSERT_TRUE(run.Frame(true));
    std::vector<std::uint8_t> after;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const Rgb p = run.At(x, y);
            after.insert(after.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b)});
        }
    EXPECT_TRUE(after == before) << "the unscaled frame changed";

    // At 512 x 400 again: a tap on the top bar right above "New game" does nothing; a tap on the
    // picture at window (350, 165), screen (701, 231), presses "New game".
    Resize(512, 400);
    run.Frame();
    run.Tap(350, 20);
    EXPECT_EQ(run.TopScreen(), "MainMenuFirstTime");
    run.Tap(350, 165);
    ASSERT_TRUE(run.RunUntilScreen("SelectDifficultyMenu", 60)) << run.TopScreen();
    run.Frames(10);
    run.Frame(true);
    ExpectMarks(run, 400, {{25, 275, kDifficultyBackground}, {256, 10, kBlack}, {256, 390, kBlack}});

    Resize(1024, 600);
    run.Frame();
}

} // namespace
