#include "game/objects/GlobalEventManager.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/IShopServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/IGestureServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"

namespace
{

/// Records the labels played.
class PlayedSounds : public CNullSoundServices
{
public:
    PlayedSounds() : m_previous(Get()) { Set(this); }
    ~PlayedSounds() override { Set(m_previous); }

    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        played.push_back(label);
        return 1;
    }

    std::vector<std::string> played;

private:
    ISoundServices* m_previous;
};

/// Stands in for the shell's recogniser: records what the controls hand it and answers the
/// matches the test sets.
class StrokeRecorder : public IGestureServices
{
public:
    StrokeRecorder() : m_previous(Get()) { Set(this); }
    ~StrokeRecorder() override { Set(m_previous); }

    void Reset() override { calls.push_back("reset"); }
    void Update(const vitrel::core::position2d<int>& point, float timeStep) override
    {
        calls.push_back("point " + std::to_string(point.X) + "," + std::to_string(point.Y) + " " +
                        std::to_string(static_cast<int>(timeStep)));
    }
    bool MatchCircle(const vitrel::core::position2d<int>& centre, int radius, ECircleDir dir) override
    {
        calls.push_back("circle " + std::to_string(centre.X) + "," + std::to_string(centre.Y) + " r" +
                        std::to_string(radius) + " d" + std::to_string(dir));
        return matches;
    }
    bool MatchLineAnywhere(const vitrel::core::vector2d<float>& stroke) override
    {
        calls.push_back("line " + std::to_string(static_cast<int>(stroke.X)) + "," +
                        std::to_string(static_cast<int>(stroke.Y)));
        return matches;
    }

    bool matches = false;
    std::vector<std::string> calls;

private:
    IGestureServices* m_previous;
};

/// The saved progress's campaign level.
class ProgressLevel : public CNullShopServices
{
public:
    explicit ProgressLevel(int level) : m_level(level), m_previous(Get()) { Set(this); }
    ~ProgressLevel() override { Set(m_previous); }
    int GetCurrentLevel() override { return m_level; }

private:
    int m_level;
    IShopServices* m_previous;
};

class MinigameControlsTest : public ::testing::Test
{
protected:
    GlobalEventManager events;
    PlayedSounds sounds;
    CMinigameControls controls;
    StrokeRecorder gesture;
};

using vitrel::core::position2d;

// A stroke: the first contact starts a fresh recording, each new position is added (a repeated one
// is not), the wanted line goes to the recogniser after every point, and the release ends the
// stroke. The direction word is read in lower case; an unknown word wants no particular line.
TEST_F(MinigameControlsTest, LineStrokesGoToTheRecogniserWithTheWantedDirection)
{
    struct Case
    {
        const char* direction;
        const char* wanted;
    };
    const Case cases[] = {{"RIGHT", "line 120,0"},
                          {"left", "line -120,0"},
                          {"Up", "line 0,-120"},
                          {"down", "line 0,120"},
                          {"sideways", "line 0,0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        gesture.calls.clear();
        controls.start("line", c.direction, -1, "", -1, "", -1, "");
        controls.updateTouch(true, position2d<int>(100, 300), true);
        controls.updateTouch(true, position2d<int>(100, 300), false);
        controls.updateTouch(true, position2d<int>(180, 300), false);
        controls.updateTouch(false, position2d<int>(180, 300), false);
        const std::vector<std::string> expected = {
            "reset", "point 100,300 50", c.wanted, c.wanted, "point 180,300 50", c.wanted, "reset"};
        EXPECT_EQ(gesture.calls, expected);
        EXPECT_FALSE(controls.completed());
        controls.reset();
    }
}

// A matched stroke completes the game at once (step 3) and starts a new recording; the next
// frame stops it as won and queues the end event.
TEST_F(MinigameControlsTest, AMatchedCircleCompletesTheGame)
{
    controls.start("circle", "", 5000, "", -1, "", -1, "");
    gesture.matches = true;
    controls.updateTouch(true, position2d<int>(400, 300), true);
    const std::vector<std::string> expected = {"reset", "point 400,300 50", "circle 512,300 r60 d1", "reset"};
    EXPECT_EQ(gesture.calls, expected);
    EXPECT_TRUE(controls.completed());
    EXPECT_EQ(controls.GetStep(), 3);
    controls.updateTime(16);
    EXPECT_FALSE(controls.started());
    EXPECT_TRUE(controls.success());
    EXPECT_EQ(sounds.played.back(), "sfx_dealer_int_good_answer");
    EXPECT_EQ(events.GetQueuedEventCount(), 1u);
}

// A won game ends with the success sound, except on campaign level 8, where a landing plays.
TEST_F(MinigameControlsTest, TheWinningSoundDependsOnTheCampaignLevel)
{
    struct Case
    {
        int level;
        const char* sound;
    };
    for (const Case& c : {Case{8, "sfx_fs_jump_concrete_int"}, Case{7, "sfx_dealer_int_good_answer"},
                          Case{-1, "sfx_dealer_int_good_answer"}})
    {
        ProgressLevel progress(c.level);
        controls.start("line", "up", -1, "", -1, "", -1, "");
        gesture.matches = true;
        controls.updateTouch(true, position2d<int>(10, 10), true);
        controls.stop();
        EXPECT_EQ(sounds.played.back(), c.sound) << c.level;
        EXPECT_TRUE(controls.success());
    }
}

// A kind the controls do not know runs without input until its time limit.
TEST_F(MinigameControlsTest, AnUnknownKindRunsUntilItsTimeLimit)
{
    controls.start("juggle", "", 1000, "", -1, "", -1, "");
    gesture.matches = true;
    controls.updateTouch(true, position2d<int>(10, 10), true);
    EXPECT_TRUE(gesture.calls.empty());
    controls.updateTime(999);
    EXPECT_TRUE(controls.started());
    controls.updateTime(1);
    EXPECT_FALSE(controls.started());
    EXPECT_FALSE(controls.success());
}

TEST_F(MinigameControlsTest, StepsAdvanceUntilTheLastTimedStepRunsOut)
{
    EXPECT_EQ(IMinigameServices::Get(), &controls);
    EXPECT_EQ(CMinigameControls::Singleton, &controls);
    g_bFailedMinigame = false;

    // Written in capitals, kept in lower case.
    controls.start("LINE", "Up", 2000, "hint0", 3000, "hint1", -1, "");
    EXPECT_TRUE(controls.started());
    EXPECT_STREQ(controls.GetKindName(), "line");
    EXPECT_EQ(controls.GetParameter(), "up");
    EXPECT_EQ(controls.GetKind(), 0);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], "sfx_qte_arrow_popup");

    struct Frame
    {
        int dt;
        int step;
        bool running;
    };
    // Step 0 lasts 2000 ms; step 1 is the last with a duration, so its 3000 ms end the game.
    const Frame frames[] = {{1999, 0, true}, {1, 1, true}, {2999, 1, true}, {1, 1, false}};
    for (const Frame& f : frames)
    {
        controls.updateTime(f.dt);
        EXPECT_EQ(controls.GetStep(), f.step) << f.dt;
        EXPECT_EQ(controls.started(), f.running) << f.dt;
    }
    EXPECT_FALSE(controls.success());
    EXPECT_TRUE(g_bFailedMinigame);
    EXPECT_EQ(sounds.played.back(), "sfx_dealer_int_wrong_answer");
    EXPECT_EQ(events.GetQueuedEventCount(), 1u);
    EXPECT_STREQ(controls.GetKindName(), "");
    EXPECT_EQ(controls.GetKind(), -1);
}

TEST_F(MinigameControlsTest, AButtonWithoutALimitWaitsAndAResetKeepsTheResult)
{
    controls.startButton(300, 200, -1);
    controls.updateTime(1000000);
    EXPECT_TRUE(controls.started());
    EXPECT_FALSE(controls.timeout());
    EXPECT_EQ(events.GetQueuedEventCount(), 0u);

    controls.Reset();
    EXPECT_FALSE(controls.started());
    EXPECT_FALSE(controls.success());
    // A reset plays nothing; resetting again changes nothing.
    EXPECT_EQ(sounds.played.size(), 1u);
    controls.Reset();
    controls.updateTime(100);
    EXPECT_EQ(events.GetQueuedEventCount(), 0u);

    // The crane's stick does nothing outside the crane game.
    controls.start("line", "left", -1, "", -1, "", -1, "");
    controls.MoveCrane(1.0f, -1.0f);
    EXPECT_EQ(controls.GetCraneSpeedX(), 0.0f);
    EXPECT_EQ(controls.GetCraneSpeedY(), 0.0f);
}

TEST_F(MinigameControlsTest, GameplayStartsMinigamesAndReadsTheirOutcomeThroughTheServices)
{
    IMinigameServices* services = IMinigameServices::Get();
    ASSERT_EQ(services, &controls);

    // A quick-time button lasts its time limit and is lost when nobody hits it.
    services->StartButton(150, 420, 500);
    EXPECT_STREQ(services->GetKindName(), "button");
    EXPECT_FALSE(services->Success());
    services->UpdateTime(499);
    EXPECT_TRUE(services->IsStarted());
    services->UpdateTime(1);
    EXPECT_FALSE(services->IsStarted());
    EXPECT_FALSE(services->Success());

    // The swipe of a fight: one 90-second step.
    services->Start("LINE", "Up", 90000, "", -1, "", -1, "");
    EXPECT_STREQ(services->GetKindName(), "line");
    EXPECT_EQ(controls.GetParameter(), "up");
    services->UpdateTime(89999);
    EXPECT_TRUE(services->IsStarted());
    services->UpdateTime(1);
    EXPECT_FALSE(services->IsStarted());
}

} // namespace
