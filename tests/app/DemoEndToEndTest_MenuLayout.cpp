// How the demo menus' cards, sliders and switches look and answer on the screen a player sees: the
// level strip's cards stand centred where the screen places them, a dialog over the strip leaves
// the strip where it was, a question's answers stand in the lower part of its box, a slider's
// knob rides on its bar, and a switch that is off does not look like one that is on.

#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "game/ui/menus/FlashManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using namespace demorun;

// The main-menu movie's hub (levels and options buttons), the options hub's controls row, the
// level-missing dialog's OK and the front end's back button.
const int kLevels[2] = {200, 170};
const int kOptionsFirst[2] = {700, 170};
const int kControls[2] = {200, 210};
const int kOk[2] = {512, 460};
const int kNewGame[2] = {200, 290};
// The HUD movie: the pause menu's options button and the options hub's controls button.
const int kIgmOptions[2] = {140, 205};
const int kIgmControls[2] = {130, 290};

// A level card's picture: sky over ground; the slider knob's light grey; a switch track's grey
// and the green of a HUD button's "activated" frame.
const Rgb kCardSky{100, 150, 230};
const Rgb kKnob{220, 220, 220};
const Rgb kTrack{128, 128, 128};
const Rgb kHudButtonGreen{0, 200, 0};
const Rgb kText{235, 235, 220};
const Rgb kDialogBox{50, 50, 80};

/// The box [x0, x1) × [y0, y1) of the pixels of `colour` inside the given search rectangle of the
/// last frame read; x0 > x1 when there is none.
struct Box
{
    int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
};

Box BoxOf(const DemoRun& run, int left, int top, int right, int bottom, const Rgb& colour)
{
    Box box;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Near(run.At(x, y), colour, 4))
            {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    return box;
}

void ToHubWithLevels(DemoRun& run)
{
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Frames(10);
    run.Tap(kQuitToMenu[0], kQuitToMenu[1]);
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 200));
    run.Frames(10);
}

/// A finger dragged from x `from` to x `to` along y 300, a few pixels a frame, then lifted.
void Swipe(DemoRun& run, int from, int to)
{
    DemoRun::Press(from, 300);
    run.Frame();
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
    {
        DemoRun::Move(from + (to - from) * i / steps, 300);
        run.Frame();
    }
    DemoRun::Release(to, 300);
    run.Frames(60);
}

// The strip puts the middle card's position at the screen's centre (512, 300) and the card is
// drawn around its position, so the card (160 × 100 at full size) spans (432, 250)-(592, 350); its
// picture (144 × 52, 8 pixels in from the card's left, 40 down from its top) spans (440, 290)-(584,
// 316) of sky over ground.
TEST(DemoEndToEndMenuLayout, TheLevelCardsStandCentredAndADialogLeavesTheStripWhereItWas)
{
    DemoRun run;
    ASSERT_NO_FATAL_FAILURE(ToHubWithLevels(run));
    run.Tap(kLevels[0], kLevels[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("LevelsMenu", 60)) << "on top: " << run.TopScreen();
    run.Frames(15);
    run.Frame(true);
    const Box sky = BoxOf(run, 300, 150, 724, 450, kCardSky);
    EXPECT_EQ(sky.x0, 440);
    EXPECT_EQ(sky.x1, 584);
    EXPECT_EQ(sky.y0, 290);
    // The card's title stands inside the card, clear of its top edge and above its picture.
    const Box title = BoxOf(run, 432, 240, 592, 290, kText);
    ASSERT_LT(title.x0, title.x1) << "no title drawn";
    EXPECT_GE(title.y0, 253);
    EXPECT_LE(title.y1, 290);
    EXPECT_GE(title.x0, 434);
    EXPECT_LE(title.x1, 590);

    // A swipe of 600 pixels to the left moves the target two slots on (600 / 438 + 1): the third
    // level, which the demo set lacks, settles in the middle.
    Swipe(run, 900, 300);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(FlashManager::GetInstance()->GetPosition("btn_level03", x, y));
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 300);

    // A tap on it says the level is missing; OK closes the dialog and the strip stays on it.
    run.Tap(512, 300, 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuConfirm", 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
    run.Tap(kOk[0], kOk[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("LevelsMenu", 60)) << "on top: " << run.TopScreen();
    run.Frames(60);
    ASSERT_TRUE(FlashManager::GetInstance()->GetPosition("btn_level03", x, y));
    EXPECT_EQ(x, 512) << "the strip moved when the dialog closed";

    // The next tap on the middle card is again a tap on the missing level: the dialog comes back,
    // and no level starts loading.
    run.Tap(512, 300, 4);
    EXPECT_TRUE(run.RunUntilScreen("MainMenuConfirm", 60)) << "on top: " << run.TopScreen();
    EXPECT_TRUE(run.TopIs(Application::KIND_MAIN_MENU));
    run.Frames(30);
    EXPECT_TRUE(run.TopIs(Application::KIND_MAIN_MENU));

    DemoRun::RequestQuit();
    run.Frame();
}

// "Start a new game?" over the hub of a started campaign: the dialog's box (212, 150)-(812, 570)
// holds the message's panel (262, 170)-(762, 371) and below it, on the row of a message's OK
// (y 440 to 480), Yes (from x 300) and No (from x 574), 150 × 40 each; between the panel and the
// row the box's own colour shows. Yes leads to the difficulty question.
TEST(DemoEndToEndMenuLayout, TheNewGameQuestionHasItsAnswersInTheLowerPartOfItsBox)
{
    DemoRun run;
    ASSERT_NO_FATAL_FAILURE(ToHubWithLevels(run));
    run.Tap(kNewGame[0], kNewGame[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuConfirm", 60)) << "on top: " << run.TopScreen();
    run.Frames(15);
    run.Frame(true);
    for (const int x : {305, 579})
    {
        EXPECT_TRUE(Near(run.At(x, 400), kDialogBox, 4)) << x << ": " << Show(run.At(x, 400));
        EXPECT_TRUE(Near(run.At(x, 444), kTrack, 4)) << x << ": " << Show(run.At(x, 444));
        EXPECT_TRUE(Near(run.At(x, 530), kDialogBox, 4)) << x << ": " << Show(run.At(x, 530));
    }
    run.Tap(375, 460, 4);
    EXPECT_TRUE(run.RunUntilScreen("SelectDifficultyMenu", 60)) << "on top: " << run.TopScreen();

    DemoRun::RequestQuit();
    run.Frame();
}

// The main menu's look sensitivity slider: a 400 × 20 bar at (300, 330)-(700, 350), the knob
// (20 × 20) centred on the bar's middle line at the value's point, at most half a knob past an end.
TEST(DemoEndToEndMenuLayout, TheSliderKnobRidesOnItsBar)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    run.Tap(kOptionsFirst[0], kOptionsFirst[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("OptionsMenu", 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
    run.Tap(kControls[0], kControls[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuControls", 60)) << "on top: " << run.TopScreen();
    run.Frames(15);
    run.Frame(true);
    const Box knob = BoxOf(run, 250, 300, 780, 400, kKnob);
    ASSERT_LT(knob.x0, knob.x1) << "no knob drawn";
    EXPECT_EQ(knob.y0, 330);
    EXPECT_EQ(knob.y1, 350);
    EXPECT_GE(knob.x0, 290);
    EXPECT_LE(knob.x1, 710);

    DemoRun::RequestQuit();
    run.Frame();
}

// The pause menu's controls: the invert switch (160 × 40 at (600, 100)) is off on a fresh start;
// its red knob stands on the left and the rest of the track is grey, not the green of an active
// HUD button, which the green "on" knob would be confused with.
TEST(DemoEndToEndMenuLayout, APauseMenuSwitchThatIsOffHasAGreyTrack)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Frames(10);
    run.Tap(kIgmOptions[0], kIgmOptions[1], 4);
    run.Frames(10);
    run.Tap(kIgmControls[0], kIgmControls[1], 4);
    run.Frames(15);
    run.Frame(true);
    EXPECT_TRUE(Near(run.At(720, 120), kTrack, 4)) << Show(run.At(720, 120));
    EXPECT_FALSE(Near(run.At(720, 120), kHudButtonGreen, 30)) << Show(run.At(720, 120));
    EXPECT_TRUE(Near(run.At(640, 120), Rgb{160, 0, 0}, 4)) << Show(run.At(640, 120));

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
