#include "game/mp/screens/OnlineGameMenu.h"

#include "game/mp/COnline.h"
#include "game/objects/GameRandom.h"
#include "tests/game/ui/mp/OnlineFixture.h"

#include <algorithm>

namespace online_test
{
namespace
{

/// The online hub of a signed-in player with the lobby connected.
class OnlineGameMenuScreenTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        SignIn();
    }

    /// The rank icons shown, by number.
    std::vector<int> ShownIcons() const
    {
        std::vector<int> shown;
        for (int icon = 1; icon <= 15; ++icon)
        {
            const std::string clip = (icon < 10 ? "rang_icon_0" : "rang_icon_") + std::to_string(icon);
            if (Visible(clip.c_str()))
                shown.push_back(icon);
        }
        return shown;
    }

    /// One room of a lobby list of version 2: id, master name, its texts and counts, the game
    /// text and the further number.
    static Bytes Room(int id, const std::string& master, const std::string& gameText, int serverValue)
    {
        Bytes room = Concat(Int32(id), ScriptedLobby::Text(master));
        room = Concat(room, ScriptedLobby::Text("mi"));
        room = Concat(room, Bytes{8, 1, 2, 3});
        room = Concat(Concat(room, Int32(5)), Int32(6));
        room = Concat(room, ScriptedLobby::Text(gameText));
        return Concat(room, Int32(serverValue));
    }
    /// The list the lobby answers the next request with.
    void AnswerRoomList(const std::vector<Bytes>& rooms)
    {
        Bytes fields = Concat(Int32(0), Int32(static_cast<int>(rooms.size())));
        for (const Bytes& room : rooms)
            fields = Concat(fields, room);
        m_lobby.Answer(129, fields);
    }
    /// Whether the lobby packet holds `text`.
    static bool Holds(const Bytes& packet, const std::string& text)
    {
        return std::search(packet.begin(), packet.end(), text.begin(), text.end()) != packet.end();
    }
};

TEST_F(OnlineGameMenuScreenTest, TheRecordFollowsTheLeaderboard)
{
    struct Case
    {
        int experience;
        int kills;
        int deaths;
        const char* experienceText;
        const char* level;
        const char* ratio;
        int barFrame;
        int icon;
    };
    const Case cases[] = {
        {0, 0, 0, "0", "s758 1", "0%", 0, 1},
        {40, 1, 2, "40", "s758 1", "33%", 50, 1},
        // Shown capped and grouped; past the last level's band the bar is full.
        {1234567, 3, 1, "999,999", "s758 72", "75%", 99, 15},
    };
    EXPECT_EQ(Text("txt_online_title"), "s163");
    EXPECT_EQ(Text("txt_kdratio"), "s609");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.experience);
        ReceiveOwnRanking(OwnRanking(7, c.experience, 4, c.kills, c.deaths));
        Step();
        EXPECT_EQ(Text("txt_player_name"), "player");
        EXPECT_EQ(Text("txt_xp_data"), c.experienceText);
        EXPECT_EQ(Text("txt_level"), c.level);
        EXPECT_EQ(Text("txt_kdratio_data"), c.ratio);
        EXPECT_EQ(Text("txt_matches_data"), "4");
        EXPECT_EQ(Text("txt_position_data"), "7");
        EXPECT_EQ(CurrentFrame("xp_fill"), c.barFrame);
        EXPECT_EQ(ShownIcons(), std::vector<int>{c.icon});
    }
}

TEST_F(OnlineGameMenuScreenTest, AQuickMatchWithNoRoomListedCreatesOneWithRandomSettings)
{
    AnswerRoomList({});
    // With this seed the draws give map 2, time limit 10, score limit 15 and aim assist 1.
    g_nRandomSeed = 20;
    TapAt(kTeamMatch);
    ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineConnectToServer"; }));
    // The handshake, the lobby login, the search, then the hub's request.
    ASSERT_GE(m_lobby.Packets().size(), 4u);
    // The search: a room list request (128) with a condition on the game type, 2.
    EXPECT_EQ(ToHex(Bytes(m_lobby.Packets()[2].begin(), m_lobby.Packets()[2].begin() + 6)),
              "01 02 00 00 00 80");
    EXPECT_TRUE(Holds(m_lobby.Packets()[2], "2"));
    const Bytes& create = m_lobby.Packets()[3];
    EXPECT_TRUE(Holds(create, "2|2|10|15|1|12|0|0"));
    EXPECT_TRUE(Holds(create, "0|0|40"));
    EXPECT_EQ(m_mp->m_gameType, 2);
    EXPECT_EQ(m_mp->m_map, 2);
    EXPECT_EQ(m_mp->m_maxPlayers, 12);
    EXPECT_TRUE(m_mp->m_quickPlay);
    EXPECT_EQ(CallsStarting("play").front(), "play sfx_menu_confirm");
}

TEST_F(OnlineGameMenuScreenTest, AQuickMatchJoinsTheFirstRoomBelowTwentyTimesItsTimeLimit)
{
    AnswerRoomList({
        Room(30, "a", "", 0),                     // no game text
        Room(31, "b", "a|b", 0),                  // not numbers
        Room(32, "c", "1|0|10|15|1|12|0|0", 200), // 20 x 10: not joined
        Room(33, "d", "1|9|10|15|1|12|0|0", 199), // joined: only the time limit counts
        Room(34, "e", "1|2|5|15|1|12|0|0", 0),    // would pass too, but comes later
    });
    TapAt(kFreeForAll);
    ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineConnectToServer"; }));
    // The handshake, the lobby login, the search, then the hub's request.
    ASSERT_GE(m_lobby.Packets().size(), 4u);
    // 15: room 33, flags 3, the player text "0|0|40".
    EXPECT_EQ(ToHex(m_lobby.Packets()[3]), "01 02 00 00 00 0F 00 00 00 21 03 00 06 30 7C 30 7C 34 30");
    EXPECT_EQ(m_mp->m_gameType, 1);
    EXPECT_TRUE(m_mp->m_quickPlay);
}

TEST_F(OnlineGameMenuScreenTest, TheOtherButtonsOpenTheirScreens)
{
    struct Case
    {
        const int* button;
        const char* screen;
    };
    const Case cases[] = {
        {kCustomGame, "OnlineAdvancedMenu"},
        {kFriends, "OnlineJoinFriendsMenu"},
        {kLeaderBoard, "LeaderBoardMenu"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        calls().clear();
        TapAt(c.button);
        EXPECT_EQ(Top(), c.screen);
        EXPECT_EQ(CallsStarting("play").front(), "play sfx_menu_confirm");
        manager->PopMenu(false);
        Steps(10);
        ASSERT_EQ(Top(), "OnlineGameMenu");
    }
}

// Back signs out of the service, and leaves the lobby when connected to it.
TEST_F(OnlineGameMenuScreenTest, BackSignsOutAndLeavesTheLobby)
{
    for (bool connected : {true, false})
    {
        SCOPED_TRACE(connected);
        if (!connected)
        {
            CloseAll();
            m_online.reset();
            SignIn();
            delete m_online->m_lobby;
            m_online->m_lobby = nullptr;
        }
        const std::size_t packets = m_lobby.Packets().size();
        calls().clear();
        BackKey();
        EXPECT_EQ(Screens(), Names{"MainMenu"});
        EXPECT_EQ(CallsStarting("play"), Names{"play sfx_menu_back"});
        EXPECT_EQ(m_online->m_lobby, nullptr);
        // The signed-in objects go with the lobby; without it they stay.
        EXPECT_EQ(m_online->m_online == nullptr, connected);
        EXPECT_EQ(m_online->m_live->m_state, CQVLive::LIVE_NONE);
        // The lobby got the disconnect request.
        EXPECT_EQ(m_lobby.Packets().size(), packets + (connected ? 1u : 0u));
    }
}

} // namespace
} // namespace online_test
