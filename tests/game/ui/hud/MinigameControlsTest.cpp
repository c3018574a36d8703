#include "game/objects/GlobalEventManager.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/CMinigameControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// Records the labels played.
class PlayedSounds : public ISoundServices
{
public:
    PlayedSounds() : m_previous(Get()) { Set(this); }
    ~PlayedSounds() override { Set(m_previous); }

    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        played.push_back(label);
        return 1;
    }

    std::vector<std::string> played;

private:
    ISoundServices* m_previous;
};

class MinigameControlsTest : public ::testing::Test
{
protected:
    GlobalEventManager events;
    PlayedSounds sounds;
    CMinigameControls controls;
};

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
