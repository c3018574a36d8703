// The achievement notice as a player meets it in the demo campaign: clearing the first level's yard
// is the story's first step, whose achievement pops up over the running level with its name and
// description on a dark panel, and goes again once its five seconds are over.
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

const int kSoldierIds[2] = {6001, 6002};
// The notice's panel: 400 × 80 at (312, 60), an icon at its left (320..380, 70..130), the name and
// the description fields right of it (400..700, 65..95 and 100..130).
const Rgb kNoticePanel{30, 30, 40};
const int kPanelPoints[][2] = {{390, 100}, {705, 135}, {600, 137}, {316, 64}};

/// Pixels of the name's line (the field's first 200 × 30 pixels) that are not the panel's colour.
int InkOnTheNameLine(const DemoRun& run)
{
    int ink = 0;
    for (int y = 65; y < 95; ++y)
        for (int x = 400; x < 600; ++x)
            ink += Near(run.At(x, y), kNoticePanel, 40) ? 0 : 1;
    return ink;
}

TEST(DemoEndToEndAchievement, TheYardClearedPopsUpItsAchievementOnAPanelOverThePlayAndItGoesAfterFiveSeconds)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(30);
    ASSERT_TRUE(EnterYard(run, error)) << error;
    for (int id : kSoldierIds)
        ASSERT_TRUE(ShootDead(run, id, 40)) << "soldier " << id;

    // The level's script sees the yard cleared within half a second.
    int frames = 0;
    while (!ClipShown("txt_achievement_name") && frames < 60)
    {
        run.Frame();
        ++frames;
    }
    ASSERT_TRUE(ClipShown("txt_achievement_name")) << "no achievement notice";
    EXPECT_EQ(run.TopScreen(), "Hud");
    EXPECT_EQ(FieldText("txt_achievement_name"), "Message delivered");
    EXPECT_EQ(FieldText("txt_achievement_description"), "Reach the first step of the story");
    EXPECT_TRUE(ClipShown("achievement_mailman"));

    // On the screen: the panel around the texts and the name's letters drawn over it.
    run.Frame(true);
    for (const auto& point : kPanelPoints)
        EXPECT_TRUE(Near(run.At(point[0], point[1]), kNoticePanel, 6))
            << "(" << point[0] << ", " << point[1] << ") is " << Show(run.At(point[0], point[1]));
    EXPECT_GT(InkOnTheNameLine(run), 50) << "the name is not drawn over the panel";

    // Five seconds (148 frames of 34 ms) after it came the notice closes, texts and all.
    run.Frames(170);
    run.Frame(true);
    for (const auto& point : kPanelPoints)
        EXPECT_FALSE(Near(run.At(point[0], point[1]), kNoticePanel, 6))
            << "(" << point[0] << ", " << point[1] << ") still shows the panel";
    int nameInk = 0;
    const Rgb sky = run.At(600, 80);
    for (int y = 65; y < 95; ++y)
        for (int x = 400; x < 600; ++x)
            nameInk += Near(run.At(x, y), sky, 40) ? 0 : 1;
    EXPECT_EQ(nameInk, 0) << "the name stays on the screen";

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
