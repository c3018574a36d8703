// The window closed while a level loads: the game ends as a close ends it at any other time, its
// menus' widgets and states let go with the Flash UI (the sanitizer build's leak check sees any
// left behind), whichever loading was running: a level's first load or a retry's reload.
#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "game/level/CLevel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "tools/movies/HudMovie.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using namespace demorun;

TEST(DemoEndToEndQuitWhileLoading, ClosingTheWindowWhileALevelLoadsEndsTheGameWithTheUiReleased)
{
    const testsupport::MissionFailedLayout& failed = testsupport::kMissionFailedLayout;
    struct Case
    {
        const char* name;
        int loadingKind;
        // From the first-start hub to the press that starts the loading.
        std::function<bool(DemoRun&, std::string&)> startLoading;
    };
    const Case cases[] = {
        {"the level's first load", Application::KIND_LOADING,
         [](DemoRun& run, std::string&)
         {
             run.Tap(kNewGameFirst[0], kNewGameFirst[1]);
             run.Tap(kEasy[0], kEasy[1], 0);
             return true;
         }},
        {"a retry's reload", Application::KIND_INGAME_LOADING,
         [&failed](DemoRun& run, std::string& error)
         {
             if (!run.StartNewGame(error))
                 return false;
             run.Frames(10);
             CDamage damage;
             damage.m_amount = 100000.0f;
             CLevel::GetLevel()->GetPlayer()->ReceiveDamage(damage);
             if (!run.RunUntilTop(Application::KIND_MISSION_FAILED, 300))
                 return error = "no mission failure", false;
             run.Frames(4000 / DemoRun::kFrameMs + 5);
             run.Tap(failed.retry[0] + failed.retry[2] / 2, failed.retry[1] + failed.retry[3] / 2, 0);
             return true;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DemoRun run;
        std::string error;
        ASSERT_TRUE(run.StartToFirstHub(error)) << error;
        ASSERT_TRUE(c.startLoading(run, error)) << error;
        for (int i = 0; i < 100 && !run.TopIs(c.loadingKind); ++i)
            run.Frame();
        ASSERT_TRUE(run.TopIs(c.loadingKind));
        run.Frames(2);
        ASSERT_TRUE(run.TopIs(c.loadingKind));

        DemoRun::RequestQuit();
        EXPECT_FALSE(run.Frame());
        EXPECT_TRUE(run.GameEnded());
        FlashManager* ui = FlashManager::GetInstance();
        EXPECT_EQ(ui->GetWidgetsCount(), 0);
        EXPECT_EQ(ui->GetInternalState(), 2);
        EXPECT_EQ(ui->GetMenuFX(), nullptr);
    }
}

} // namespace
