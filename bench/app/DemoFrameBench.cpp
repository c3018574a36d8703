// One gameplay frame of the demo level (the platform loop's turn: events, the game's update and
// draw, the swap) at 1024 × 600 on Mesa, beside a frame that only clears and swaps on the same
// context. Both end with glFinish, so that the software rasteriser's threads have drawn the frame
// when it is counted. The counter `vs_clear_swap` is the gameplay frame's time over the bare
// frame's.
#include "app/Application.h"
#include "app/Screen.h"
#include "bench/BaselineRatio.h"
#include "tools/demorun/DemoRun.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace demorun;

std::unique_ptr<DemoRun> s_run;

/// The game started on the demo data set and played into the demo level once per process.
DemoRun* Level()
{
    std::unique_ptr<DemoRun>& run = s_run;
    static bool tried = false;
    if (tried)
        return run.get();
    tried = true;
    run = std::make_unique<DemoRun>();
    std::string error;
    if (!run->WriteData(error) || !run->Start(error))
    {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        run.reset();
        return nullptr;
    }
    run->PlayIntro(7080, {}, nullptr);
    bool ok =
        run->RunUntilTop(Application::KIND_MAIN_MENU, 300) && run->RunUntilScreen("MainMenuFlashScreen", 100);
    if (ok)
    {
        run->Tap(kTitleTap[0], kTitleTap[1]);
        ok = run->RunUntilScreen("MainMenuFirstTime", 60);
    }
    if (ok)
    {
        run->Tap(kNewGameFirst[0], kNewGameFirst[1]);
        run->Tap(kEasy[0], kEasy[1]);
        ok = run->TapThroughLoading(600);
    }
    if (!ok)
    {
        std::fprintf(stderr, "bench: the demo level did not start\n");
        run.reset();
        return nullptr;
    }
    run->Frames(30);
    // The game ends before the process's statics go (the exit handlers run in reverse order of
    // registration, and the game's singletons were made before this one was registered).
    std::atexit([] { s_run.reset(); });
    return run.get();
}

void ClearAndSwap()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Screen::instance()->swapBuffers();
    glFinish();
}

void GameplayFrame(DemoRun* run)
{
    run->Frame();
    glFinish();
}

void BM_DemoGameplayFrame(benchmark::State& state)
{
    DemoRun* run = Level();
    if (!run)
    {
        state.SkipWithError("the demo level could not be started");
        return;
    }
    for (auto _ : state)
        GameplayFrame(run);
    if (!run->TopIs(Application::KIND_GAMEPLAY))
        state.SkipWithError("the level left gameplay during the run");
    bench::setBaselineRatio(
        state, "vs_clear_swap", [run] { GameplayFrame(run); }, &ClearAndSwap);
}
BENCHMARK(BM_DemoGameplayFrame)->Unit(benchmark::kMillisecond);

void BM_ClearAndSwapFrame(benchmark::State& state)
{
    if (!Level())
    {
        state.SkipWithError("the demo level could not be started");
        return;
    }
    for (auto _ : state)
        ClearAndSwap();
}
BENCHMARK(BM_ClearAndSwapFrame)->Unit(benchmark::kMillisecond);

} // namespace
