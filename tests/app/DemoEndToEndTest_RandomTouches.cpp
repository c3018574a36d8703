#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "app/AppPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{

using demorun::DemoRun;

// A careless finger on the demo game from its main menu on: presses, drags and releases at random
// places (fixed seed), with every fourth touch event lost on its way, so fingers stay down and
// releases come without presses. The game must survive it (the sanitizers end the process at the
// first fault) and still close with its window.
TEST(DemoEndToEndRandomTouches, ThreeThousandFramesOfRandomTouchesWithEveryFourthLostEndCleanly)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.WriteData(error)) << error;
    ASSERT_TRUE(run.Start(error)) << error;
    run.PlayIntro(7080, {}, nullptr);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));

    std::mt19937 random(20261215u);
    std::uniform_int_distribution<int> x(0, 1023);
    std::uniform_int_distribution<int> y(0, 599);
    std::uniform_int_distribution<int> step(-60, 60);
    std::uniform_int_distribution<int> dice(0, 5);
    int events = 0;
    int lost = 0;
    bool down = false;
    int fx = 0;
    int fy = 0;
    // Every fourth event goes missing; the finger still does what it did.
    auto send = [&](char what)
    {
        if (++events % 4 == 0)
        {
            ++lost;
            return;
        }
        if (what == 'P')
            DemoRun::Press(fx, fy);
        else if (what == 'M')
            DemoRun::Move(fx, fy);
        else
            DemoRun::Release(fx, fy);
    };
    int frames = 0;
    for (; frames < 3000; ++frames)
    {
        const int roll = dice(random);
        if (!down && roll < 2)
        {
            fx = x(random);
            fy = y(random);
            send('P');
            down = true;
        }
        else if (down && roll < 3)
        {
            fx = std::clamp(fx + step(random), 0, 1023);
            fy = std::clamp(fy + step(random), 0, 599);
            send('M');
        }
        else if (down && roll < 5)
        {
            send('R');
            down = false;
        }
        ASSERT_TRUE(run.Frame()) << "the game ended by itself at frame " << frames;
    }
    EXPECT_EQ(frames, 3000);
    EXPECT_GT(lost, 100);
    ASSERT_NE(g_app, nullptr);
    EXPECT_NE(g_app->CurrentState(), nullptr);

    // The window closes: the game saves, lets go of everything and its loop ends.
    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    EXPECT_TRUE(run.GameEnded());
}

} // namespace
