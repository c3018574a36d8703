#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/ui/hud/MPNotifier.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
                           {791, "Killed by"},
                           {792, "level"},
                           {793, "!"},
                           {794, "Revenge?"},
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

// In French the lines keep accented capitals, of the pack's texts and of the nicknames alike, and
// an empty first reason is still followed by the separator.
TEST_F(MPNotifierTest, FrenchLinesKeepTheirAccentsAndEveryPartAfterTheFirstItsSeparator)
{
    StringsWith(1320, {{761, "XP"},
                       {786, "a rejoint \xC3\x89QUIPE"},
                       {1157, "Joueur"},
                       {1295, ""},
                       {1297, "Vengeance"},
                       {1298, "S\xC3\x89RIE"}});
    shell().language = ELANG_FR;
    Name(1, "\xC3\x89LISE");
    MPNotifier notifier;
    notifier.AddNotification(1, 1);
    EXPECT_EQ(Text("txt_mpnotify"), "Joueur \xC3\x89LISE a rejoint \xC3\x89QUIPE");
    m_local.m_killStreak = 1;
    notifier.AddXPNotification(0, 1 | 4 | 8);
    EXPECT_EQ(Text("txt_xp"), " , S\xC3\x89RIE x2 , Vengeance");
}

/// A shop whose weapon 9104 has the kill-feed icon "mp_steyr".
class IconShop : public ArmourShop
{
public:
    const char* GetWeaponNotificationIconById(int weaponId) override
    {
        return weaponId == 9104 ? "mp_steyr" : "";
    }
};

// Kinds and player ids come from the peers: anything outside the tables adds nothing.
TEST_F(MPNotifierTest, HostileKindsAndPlayerIdsAreIgnored)
{
    MPNotifier notifier;
    for (const std::pair<int, int>& event :
         std::vector<std::pair<int, int>>{{1, 7}, {1, -1}, {12, 1}, {255, 2}})
        notifier.AddNotification(event.first, event.second);
    EXPECT_TRUE(notifier.GetNotifications().empty());
    EXPECT_FALSE(Visible("txt_mpnotify"));
    notifier.AddKillNotification(12, 1, 9104, false);
    notifier.AddKillNotification(0, -3, 9104, false);
    EXPECT_TRUE(notifier.GetKillNotifications().empty());
    notifier.AddNotification(11, 2); // the last slot, no nickname: the name reads empty
    EXPECT_EQ(notifier.GetNotifications().size(), 1u);
}

// A nickname is shown as plain text: markup in it is not interpreted.
TEST_F(MPNotifierTest, NicknamesAreShownAsPlainText)
{
    Name(1, "<b>Bob</b>");
    MPNotifier notifier;
    notifier.AddKillNotification(0, 1, 0, false);
    EXPECT_EQ(Text("txt_player2"), "<b>Bob</b>");
}

// The killer line names the last killer with its level and fades over 6000 ms; without a killer
// nothing shows.
TEST_F(MPNotifierTest, KillerInformationNamesTheLastKillerAndFades)
{
    MPNotifier notifier;
    notifier.ShowKillerInfo();
    EXPECT_EQ(notifier.GetKillerInfoTime(), 0);
    EXPECT_FALSE(Visible("txt_xp"));

    MpPlayer killer(3, 0);
    killer.m_experience = 800; // level 6
    m_local.m_lastKiller = &killer;
    notifier.ShowKillerInfo();
    EXPECT_EQ(notifier.GetKillerInfoTime(), 6000);
    EXPECT_TRUE(Visible("txt_xp"));
    EXPECT_EQ(Text("txt_xp"), "Killed by Dee level6! Revenge?");
    Run(notifier, 3000);
    EXPECT_NEAR(FlashManager::GetInstance()->GetAlpha("txt_xp"), 0.5f, 0.01f);
    Run(notifier, 3000);
    EXPECT_EQ(notifier.GetKillerInfoTime(), 0);
    EXPECT_FALSE(Visible("txt_xp"));
    m_local.m_lastKiller = nullptr;
}

// The weapon icon follows the killer's name and the victim's name follows the icon, 5 pixels
// apart; the icon is hidden when its entry ends.
TEST_F(MPNotifierTest, KillFeedPlacesTheWeaponIconBetweenTheNames)
{
    IconShop shop;
    IShopServices::Set(&shop);
    MPNotifier notifier;
    notifier.AddKillNotification(0, 1, 9104, false);
    EXPECT_TRUE(Visible("mp_steyr"));
    EXPECT_FALSE(Visible("mp_headshot"));
    FlashCharacter player1("txt_player1", false);
    FlashCharacter player2("txt_player2", false);
    FlashCharacter icon("mp_steyr", false);
    vitrel::core::rect<int> name;
    vitrel::core::rect<int> iconBounds;
    vitrel::core::rect<int> victim;
    ASSERT_TRUE(player1.GetBounds(name));
    ASSERT_TRUE(icon.GetBounds(iconBounds));
    ASSERT_TRUE(player2.GetBounds(victim));
    // The name's width is scaled by screen width / 500 = 2.048, truncated.
    const int expectedIcon = name.UpperLeftCorner.X + static_cast<int>(player1.GetTextWidth() * 2.048) + 5;
    EXPECT_NEAR(iconBounds.UpperLeftCorner.X, expectedIcon, 1);
    EXPECT_NEAR(victim.UpperLeftCorner.X, iconBounds.UpperLeftCorner.X + iconBounds.getWidth() + 5, 1);
    Run(notifier, 2500);
    EXPECT_FALSE(Visible("mp_steyr"));
    IShopServices::Set(&m_shop);
}

} // namespace
} // namespace readouts_test
