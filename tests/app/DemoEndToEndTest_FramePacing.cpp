// Frame pacing of the idle menus on the demo set: the main loop holds 30 frames a second by
// sleeping the rest of each frame's 33 ms budget. The clock and the sleeps are the harness's own,
// so the waits are counted, not timed.
#include "tools/demorun/DemoRun.h"

#include "app/AppPlatform.h"
#include "app/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace demorun;

/// Runs `frames` frames whose work takes `workMs` on the injected clock; the limiter's waits.
std::vector<std::uint32_t> SleepsOver(DemoRun& run, int frames, int workMs)
{
    run.SetFrameMs(workMs);
    run.Frame(); // the step into the new frame length
    DemoRun::TakeSleeps();
    run.Frames(frames);
    return DemoRun::TakeSleeps();
}

TEST(DemoEndToEndFramePacing, IdleMenusSleepTheRestOfEachFrame)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.WriteData(error)) << error;
    ASSERT_TRUE(run.Start(error)) << error;
    run.PlayIntro(7080, {}, nullptr);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFlashScreen", 100));
    ASSERT_EQ(g_app->GetTargetFPS(), 30);

    // The title screen, idle: frames of 5 ms each followed by a wait of 33 - 5 = 28 ms.
    EXPECT_EQ(SleepsOver(run, 30, 5), std::vector<std::uint32_t>(30, 28));
    // Frames of 20 ms: 13 ms waits. Frames longer than the budget: none.
    EXPECT_EQ(SleepsOver(run, 10, 20), std::vector<std::uint32_t>(10, 13));
    EXPECT_EQ(SleepsOver(run, 10, 40), std::vector<std::uint32_t>());

    // The first-start hub, idle, likewise.
    run.SetFrameMs(DemoRun::kFrameMs);
    run.Tap(kTitleTap[0], kTitleTap[1]);
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFirstTime", 60));
    EXPECT_EQ(SleepsOver(run, 30, 5), std::vector<std::uint32_t>(30, 28));

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
