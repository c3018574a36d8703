#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/ui/hud/MPNotifier.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <cstring>
#include <string>

namespace readouts_test
{
namespace
{

class MPNotifierTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        ReadoutsFixture::SetUp();
        LoadHud();
        StringsWith(1320, {{761, "XP"},
                           {786, "joined"},
                           {787, "entered"},
                           {1157, "Player"},
                           {1290, "Level up!"},
                           {1294, "Kill"},
                           {1295, "Headshot"},
                           {1296, "Melee"},
                           {1297, "Revenge"},
                           {1298, "Streak"},
                           {1315, "You killed yourself"}});
        Name(0, "Ann");
        Name(1, "Bob");
        Name(2, "Cy");
        Name(3, "Dee");
        m_local.m_experience = 300;
        m_mp.m_players.push_back(&m_local);
        m_mp.m_localPlayerIndex = 0;
    }

    void TearDown() override
    {
        m_mp.m_players.clear();
        ReadoutsFixture::TearDown();
    }

    void Name(int slot, const char* nickname)
    {
        std::strncpy(m_mp.m_playerDetails[slot].nickname, nickname,
                     sizeof m_mp.m_playerDetails[slot].nickname);
        m_mp.m_playerDetails[slot].playerId = static_cast<std::int8_t>(slot);
    }

    /// Runs `ms` of frames of 100 ms.
    void Run(MPNotifier& notifier, int ms)
    {
        shell().frameStep = 100;
        for (int t = 0; t < ms; t += 100)
            notifier.Update();
    }

    MpManager m_mp;
    MpPlayer m_local{0, 0};
};

// Three kills within a second show one after another for 2500 ms each: the third is on screen
// from 5000 ms after the first, and the feed hides 7500 ms after it.
TEST_F(MPNotifierTest, KillsShowOneAfterAnotherForTwoAndAHalfSecondsEach)
{
    MPNotifier notifier;
    notifier.Init();
    notifier.AddKillNotification(0, 1, 9121, false);
    Run(notifier, 400);
    notifier.AddKillNotification(2, 3, 9121, true);
    Run(notifier, 400);
    notifier.AddKillNotification(1, 0, 9121, false);
    EXPECT_TRUE(Visible("mp_notify"));
    EXPECT_EQ(Text("txt_player1"), "Ann");
    EXPECT_EQ(Text("txt_player2"), "Bob");

    Run(notifier, 2500 - 800 - 100);
    EXPECT_EQ(Text("txt_player1"), "Ann");
    Run(notifier, 100); // 2500 ms: the second entry
    EXPECT_EQ(Text("txt_player1"), "Cy");
    EXPECT_EQ(Text("txt_player2"), "Dee");
    EXPECT_TRUE(Visible("mp_headshot"));
    Run(notifier, 2500); // 5000 ms: the third; the headshot icon of the second is hidden
    EXPECT_EQ(Text("txt_player1"), "Bob");
    EXPECT_EQ(Text("txt_player2"), "Ann");
    EXPECT_FALSE(Visible("mp_headshot"));
    EXPECT_EQ(notifier.GetKillNotifications().size(), 1u);
    Run(notifier, 2400);
    EXPECT_TRUE(Visible("mp_notify"));
    Run(notifier, 100);
    EXPECT_FALSE(Visible("mp_notify"));
    EXPECT_TRUE(notifier.GetKillNotifications().empty());
}

TEST_F(MPNotifierTest, MatchEventLinesNameThePlayer)
{
    MPNotifier notifier;
    notifier.AddNotification(-1, 1);
    EXPECT_TRUE(notifier.GetNotifications().empty());
    notifier.AddNotification(1, 1);
    EXPECT_TRUE(Visible("txt_mpnotify"));
    EXPECT_EQ(Text("txt_mpnotify"), "Player Bob joined");
    notifier.AddNotification(3, 5);
    notifier.AddNotification(3, 0);
    Run(notifier, 2500);
    EXPECT_EQ(Text("txt_mpnotify"), "You killed yourself");
    Run(notifier, 2500);
    EXPECT_EQ(Text("txt_mpnotify"), "entered");
    Run(notifier, 2500);
    EXPECT_FALSE(Visible("txt_mpnotify"));
}

// A headshot (bit 0) during a streak of 2 (bit 2) worth 50; the gain from 300 to 350 crosses the
// level threshold at 400 only when the total reaches it.
TEST_F(MPNotifierTest, ExperienceLinesJoinTheReasonsAndAddALevelUp)
{
    MPNotifier notifier;
    m_local.m_killStreak = 2;
    m_local.m_experience = 350;
    notifier.AddXPNotification(50, 1 | 4);
    EXPECT_EQ(Text("txt_xp"), "+50 XP: Headshot , Streak x3");
    EXPECT_EQ(notifier.GetXPNotifications().size(), 1u);

    m_local.m_experience = 410;
    notifier.AddXPNotification(60, 0);
    ASSERT_EQ(notifier.GetXPNotifications().size(), 3u);
    Run(notifier, 1000);
    EXPECT_NEAR(FlashManager::GetInstance()->GetAlpha("txt_xp"), 0.6f, 0.01f);
    Run(notifier, 1500);
    EXPECT_EQ(Text("txt_xp"), "+60 XP: Kill");
    Run(notifier, 2500);
    EXPECT_EQ(Text("txt_xp"), "Level up!");

    shell().language = ELANG_FR;
    notifier.AddXPNotification(10, 2 | 8);
    notifier.AddXPNotification(0, 8);
    Run(notifier, 2500);
    EXPECT_EQ(Text("txt_xp"), "+ 10 XP : Melee , Revenge");
    Run(notifier, 2500);
    EXPECT_EQ(Text("txt_xp"), "Revenge");
}

} // namespace
} // namespace readouts_test
