// Slow motion in the running demo, through the button the player sees: a tap on it away from any
// door slows the game to half speed (the play clock and the player's walk both run at half the
// real time) until a second tap ends it, and the time it ran is what the level's statistics, and
// so its summary, count.
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "game/combat/CBulletTime.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "tools/demorun/DemoRun.h"
#include "tools/movies/ButtonMovieBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using namespace demorun;

// The slow-motion button's centre (it acts as the interact button only near a door).
const int kSlowMotion[2] = {850, 410};

float PlayerX()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    return player ? player->GetPosition().X : -1.0f;
}

int SlowMotionStatistic()
{
    CGameProgress* progress = CGameProgress::Singleton;
    CTrophyManager* trophies = progress ? progress->GetTrophyManager() : nullptr;
    return trophies ? trophies->GetLevelStatistics()[CTrophyManager::STAT_BULLET_TIME_MS] : -1;
}

/// How far (world units along +X) the player walks while the stick is held forward for `frames`
/// frames, after a run-up of ten frames that brings him to his full pace.
float Walk(DemoRun& run, int frames)
{
    float from = 0.0f;
    int frame = 0;
    run.HoldStickUntil(0, -40, 10 + frames,
                       [&]
                       {
                           if (frame == 10)
                               from = PlayerX();
                           return ++frame > 10 + frames;
                       });
    return PlayerX() - from;
}

TEST(DemoEndToEndSlowMotion, TheButtonHalvesTheGameSpeedUntilTappedAgainAndTheLevelCountsTheTime)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    CBulletTime* bulletTime = CBulletTime::Singleton;
    ASSERT_NE(bulletTime, nullptr);
    ASSERT_FALSE(bulletTime->IsActive());
    ASSERT_EQ(SlowMotionStatistic(), 0);

    // A few steps at the normal pace, from the start, far from the door.
    const float normal = Walk(run, 20);
    ASSERT_GT(normal, 20.0f);
    run.Frames(10);

    // A tap starts slow motion; after its 400 ms ramp the game runs at half the real time.
    const int startedAt = g_app->m_totalMs;
    run.Tap(kSlowMotion[0], kSlowMotion[1], 15);
    ASSERT_TRUE(bulletTime->IsActive());
    EXPECT_FLOAT_EQ(bulletTime->GetTimeFactor(), 0.5f);
    const int playBefore = bulletTime->GetPlayTime();
    run.Frames(30);
    // Each real frame of 34 ms is a game step of 17 ms.
    EXPECT_EQ(bulletTime->GetPlayTime() - playBefore, 30 * (DemoRun::kFrameMs / 2));
    const float slowed = Walk(run, 20);
    EXPECT_NEAR(slowed, normal / 2.0f, normal * 0.1f) << "normal pace " << normal;
    ASSERT_TRUE(bulletTime->IsActive());

    // A second tap ends it after the short delay and the ramp out; the level has counted the real
    // time it ran, from the first tap to the second.
    run.Tap(kSlowMotion[0], kSlowMotion[1], 30);
    EXPECT_FALSE(bulletTime->IsActive());
    const int endedBy = g_app->m_totalMs;
    const int counted = SlowMotionStatistic();
    EXPECT_GT(counted, 30 * DemoRun::kFrameMs);
    EXPECT_LE(counted, endedBy - startedAt);
    run.Frames(20);
    EXPECT_FLOAT_EQ(bulletTime->GetTimeFactor(), 1.0f);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

// The slow-motion button shows its normal face, the builder's "activated" colour, whenever it
// stands ready: at the level's start, after the pause menu hid and showed the HUD again, and after
// a tap has started and a second one ended slow motion (the button played "pressed", "released"
// and "activated" again). A played state that ran on into the next would leave it greyed.
TEST(DemoEndToEndSlowMotion, TheButtonShowsItsNormalFaceAfterAPauseAndAfterItsTaps)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    const testsupport::SwfColor normal = testsupport::ButtonColors().activated;
    const Rgb face{normal.r, normal.g, normal.b};
    // Inside the button, above its drawn label.
    const int kFace[2] = {850, 392};
    run.Frame(true);
    ASSERT_TRUE(Near(run.At(kFace[0], kFace[1]), face, 2))
        << "at the start " << Show(run.At(kFace[0], kFace[1]));

    const struct
    {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"after a pause",
         [&]
         {
             run.Tap(kPause[0], kPause[1]);
             ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
             run.Tap(kResume[0], kResume[1]);
             ASSERT_TRUE(run.RunUntilTop(Application::KIND_GAMEPLAY, 30));
         }},
        {"after slow motion started and ended by two taps",
         [&]
         {
             run.Tap(kSlowMotion[0], kSlowMotion[1], 30);
             ASSERT_TRUE(CBulletTime::Singleton->IsActive());
             run.Tap(kSlowMotion[0], kSlowMotion[1], 30);
             ASSERT_FALSE(CBulletTime::Singleton->IsActive());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.act();
        run.Frames(30);
        run.Frame(true);
        const Rgb seen = run.At(kFace[0], kFace[1]);
        EXPECT_TRUE(Near(seen, face, 2)) << Show(seen);
    }

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
