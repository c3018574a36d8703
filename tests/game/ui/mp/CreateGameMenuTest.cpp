#include "tests/game/ui/mp/CreateJoinFixture.h"

#include "game/mp/screens/CreateGameMenu.h"
#include "game/mp/screens/MpCreateAdvancedMenu.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashMultiTextButton.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

namespace createjoin_test
{
namespace
{

// Touch points: the centres of the buttons the movie area places.
const int kBackX = 80, kBackY = 560;
const int kAdvancedX = 380, kAdvancedY = 560;
const int kCreateX = 880, kCreateY = 560;
const int kForwardX = 970, kForwardY = 360;
const int kStripX = 512, kStripY = 260;
const int kGameTypeX = 512, kGameTypeY = 425;
const int kTimeX = 700, kTimeY = 120;
const int kScoreY = 180;
const int kPlayersY = 240;
const int kFriendlyFireX = 680, kFriendlyFireY = 320;

class CreateGameMenuTest : public CreateJoinFixture
{
protected:
    Menus::CreateGameMenu* Create() const
    {
        return static_cast<Menus::CreateGameMenu*>(State("CreateGameMenu"));
    }
    Menus::MpCreateAdvancedMenu* Advanced() const
    {
        return static_cast<Menus::MpCreateAdvancedMenu*>(State("MpCreateGameAdvanced"));
    }
    void Remember(int map, int type, int time, int score, int players, int friendlyFire, int aimAssist)
    {
        m_settings->m_iCreateMap = map;
        m_settings->m_iCreateGameType = type;
        m_settings->m_iCreateTimeLimit = time;
        m_settings->m_iCreateScoreLimit = score;
        m_settings->m_iCreatePlayerLimit = players;
        m_settings->m_iCreateFriendlyFire = friendlyFire;
        m_settings->m_iCreateAimAssist = aimAssist;
    }
    void Close()
    {
        CloseAllScreens();
        m_mp->MP_EndCommunication();
        m_mp->MP_ResetGameDetails();
        NetFrames(2);
    }
};

TEST_F(CreateGameMenuTest, OpensWithTheRememberedChoices)
{
    struct Case
    {
        const char* name;
        int transport, map, type, time, score, players;
        int matchMap;
        const char* mapName;
        int stripIndex;
        int matchType, maxPlayers, returnTarget;
    };
    // The strip holds maps 1, 3, 2, 0 in that order; the names of maps 0..3 are texts 40, 39, 41, 42.
    const Case cases[] = {
        {"remembered defaults", 2, 1, 1, 20, 50, 12, 1, "s39", 0, 1, 12, 3},
        {"playground, unknown type", 2, 0, 5, 10, 15, 4, 0, "s40", 3, 1, 4, 3},
        // A map outside the strip shows map 1 and leaves the strip where the last case put it.
        {"map outside the strip, team game", 2, 7, 2, 7, 0, 5, 1, "s39", 3, 2, 5, 3},
        {"Bluetooth: free-for-all for two", 3, 3, 2, 15, 30, 8, 3, "s42", 1, 1, 2, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Remember(c.map, c.type, c.time, c.score, c.players, 0, 1);
        Open(c.transport, {"CreateGameMenu"});
        ASSERT_EQ(Top(), "CreateGameMenu");
        EXPECT_EQ(m_mp->m_map, c.matchMap);
        EXPECT_EQ(Text("txt_mapname"), c.mapName);
        EXPECT_EQ(Create()->GetMapStrip()->GetCurrentMenuIndex(), c.stripIndex);
        EXPECT_EQ(m_mp->m_gameType, c.matchType);
        EXPECT_EQ(Visible("freefa"), c.matchType == 1);
        EXPECT_EQ(Visible("teamdm"), c.matchType == 2);
        // The limits are copied as remembered, even those the advanced screen has no entry for.
        EXPECT_EQ(m_mp->m_timeLimit, c.time);
        EXPECT_EQ(m_mp->m_scoreLimit, c.score);
        EXPECT_EQ(m_mp->m_maxPlayers, c.maxPlayers);
        EXPECT_EQ(m_settings->m_iMenuReturnTarget, c.returnTarget);
        EXPECT_FALSE(m_settings->m_bMainMenuClipVisible);
        EXPECT_EQ(Text("txt_select_map"), "s814");
        const bool bluetooth = c.transport == 3;
        EXPECT_EQ(Visible("btn_gametype"), !bluetooth);
        EXPECT_EQ(Visible("btn_gametype2"), bluetooth);
        EXPECT_EQ(Visible("txt_mode_create2"), bluetooth);
        if (bluetooth)
        {
            EXPECT_EQ(Text("txt_mode_create2"), "s608");
        }
        Close();
    }
}

TEST_F(CreateGameMenuTest, CreateHostsTheChosenMapAndLoadsItsLevel)
{
    struct Case
    {
        const char* name;
        int forwardTaps;
        int map;
        const char* mapName;
        const char* level;
    };
    const Case cases[] = {
        {"first map of the strip", 0, 1, "s39", "MP_03_pu_mission.lvc"},
        {"one step on", 1, 3, "s42", "MP_PoliceStation.lvc"},
        {"two steps on", 2, 2, "s41", "MP_latinodistrict.lvc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Remember(1, 1, 20, 50, 12, 0, 1);
        Open(2, {"CreateGameMenu"});
        for (int i = 0; i < c.forwardTaps; ++i)
            NetTap(kForwardX, kForwardY, 40);
        EXPECT_EQ(m_mp->m_map, c.map);
        EXPECT_EQ(m_settings->m_iCreateMap, c.map);
        EXPECT_EQ(Text("txt_mapname"), c.mapName);
        calls().clear();
        NetTap(kCreateX, kCreateY, 5);
        EXPECT_EQ(CallsStarting("start "), std::vector<std::string>{std::string("start ") + c.level});
        EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_confirm_level"});
        Comms* host = m_mp->GetComms();
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->IsServer());
        EXPECT_EQ(host->GetState(), COMMS_STATE_INGAME);
        // The host advertises the details the screen set before it started.
        const unsigned char* info = host->GetServerInfo();
        EXPECT_EQ(info[0], c.map);
        EXPECT_EQ(info[2], 12);
        EXPECT_EQ(info[6], 1);
        Close();
    }
}

// Lifting a finger from the strip without a drag snaps it where it is and takes its map again: the
// picture under the finger is no choice of its own, and opens no dialog.
TEST_F(CreateGameMenuTest, ATapOnTheMapStripKeepsTheMapItShows)
{
    Remember(1, 1, 20, 50, 12, 0, 1);
    Open(2, {"CreateGameMenu"});
    NetTap(kForwardX, kForwardY, 40);
    ASSERT_EQ(m_mp->m_map, 3);
    calls().clear();
    NetTap(kStripX, kStripY, 40);
    EXPECT_EQ(Top(), "CreateGameMenu");
    EXPECT_EQ(Create()->GetMapStrip()->GetCurrentMenuIndex(), 1);
    EXPECT_EQ(m_mp->m_map, 3);
    EXPECT_EQ(m_settings->m_iCreateMap, 3);
    EXPECT_EQ(Text("txt_mapname"), "s42");
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_tap_continue"});
    Close();
}

TEST_F(CreateGameMenuTest, CreateOnATakenPortSaysSoStaysOnTheScreenAndCanHostOnceItIsFree)
{
    Remember(1, 1, 20, 50, 12, 0, 1);
    Open(2, {"MultiplayerMenu", "CreateGameMenu"});
    {
        // Another program holds the game's port, as a second host on one machine does.
        RawPeer other(port, true);
        ASSERT_TRUE(other.bound);
        calls().clear();
        NetTap(kCreateX, kCreateY, 5);
        EXPECT_TRUE(CallsStarting("start ").empty()) << "no level loads for a host that could not start";
        EXPECT_EQ(m_mp->GetComms(), nullptr);
        ASSERT_EQ(ConfirmKind(), 24);
        EXPECT_EQ(Text("txt_message"), "s160");
        // OK closes the message over the create screen, from which Back still leads out.
        NetTap(512, 460);
        EXPECT_EQ(Top(), "CreateGameMenu");
    }
    // With the port free again, Create hosts.
    calls().clear();
    NetTap(kCreateX, kCreateY, 5);
    EXPECT_EQ(CallsStarting("start "), std::vector<std::string>{"start MP_03_pu_mission.lvc"});
    ASSERT_NE(m_mp->GetComms(), nullptr);
    EXPECT_TRUE(m_mp->GetComms()->IsServer());
    Close();
}

TEST_F(CreateGameMenuTest, GameTypeSelectorWrapsAndIsRemembered)
{
    Remember(1, 1, 20, 50, 12, 0, 1);
    Open(2, {"CreateGameMenu"});
    const int expected[] = {2, 1, 2};
    for (int type : expected)
    {
        NetTap(kGameTypeX, kGameTypeY);
        EXPECT_EQ(m_mp->m_gameType, type);
        EXPECT_EQ(m_settings->m_iCreateGameType, type);
        EXPECT_EQ(Visible("teamdm"), type == 2);
        EXPECT_EQ(Visible("freefa"), type == 1);
        EXPECT_EQ(Text("txt_mode_create"), type == 1 ? "s608" : "s607");
    }
}

TEST_F(CreateGameMenuTest, BackEndsTheTransportAndLeaves)
{
    Open(2, {"CreateGameMenu"});
    m_mp->MP_BeginCommunication();
    calls().clear();
    NetTap(kBackX, kBackY);
    EXPECT_TRUE(Screens().empty());
    EXPECT_EQ(m_mp->GetComms(), nullptr);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
}

TEST_F(CreateGameMenuTest, CreateOverBluetoothClosesAtOnceOnTheMismatchTheLinkReports)
{
    // The transport's Bluetooth link always reports a device mismatch.
    Open(3, {"MultiplayerMenu", "CreateGameMenu"});
    calls().clear();
    NetTap(kCreateX, kCreateY, 5);
    EXPECT_EQ(Top(), "MultiplayerMenu");
    EXPECT_EQ(m_mp->GetComms(), nullptr);
    EXPECT_TRUE(CallsStarting("start ").empty());
}

TEST_F(CreateGameMenuTest, AdvancedOptionsOpenWithTheRememberedLimits)
{
    struct Case
    {
        const char* name;
        int transport, type, time, score, players, friendlyFire;
        int timeIndex, scoreIndex, playersIndex;
        int matchTime, matchScore, matchPlayers;
        bool friendlyFireShown;
        bool matchFriendlyFire;
    };
    const Case cases[] = {
        // 7 minutes is no entry: the selector stays on its entry (10) and that value is taken. A
        // score limit of 0 is the last entry, no limit.
        {"time 7, no score limit", 2, 1, 7, 0, 12, 0, 1, 4, 10, 10, 0, 12, false, false},
        {"team game shows friendly fire", 2, 2, 20, 50, 6, 1, 3, 3, 4, 20, 50, 6, true, true},
        // Free-for-all hides friendly fire, yet its value comes from the switch's position, which
        // the team game before left on (the remembered 0 is not applied while it is hidden).
        {"free-for-all hides friendly fire", 2, 1, 5, 15, 3, 0, 0, 1, 1, 5, 15, 3, false, true},
        {"Bluetooth: two players, selector hidden", 3, 1, 15, 30, 9, 0, 2, 2, 7, 15, 30, 2, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Remember(1, c.type, c.time, c.score, c.players, c.friendlyFire, 1);
        Open(c.transport, {"CreateGameMenu"});
        NetTap(kAdvancedX, kAdvancedY);
        ASSERT_EQ(Top(), "MpCreateGameAdvanced");
        Menus::MpCreateAdvancedMenu* advanced = Advanced();
        EXPECT_EQ(advanced->GetTimeLimitSelector()->GetContentIndex(), c.timeIndex);
        EXPECT_EQ(advanced->GetScoreLimitSelector()->GetContentIndex(), c.scoreIndex);
        EXPECT_EQ(advanced->GetPlayersSelector()->GetContentIndex(), c.playersIndex);
        EXPECT_EQ(m_mp->m_timeLimit, c.matchTime);
        EXPECT_EQ(m_mp->m_scoreLimit, c.matchScore);
        EXPECT_EQ(m_mp->m_maxPlayers, c.matchPlayers);
        EXPECT_EQ(Visible("MM_friendlyfire_switch_bg"), c.friendlyFireShown);
        EXPECT_EQ(Visible("btn_players"), c.transport != 3);
        EXPECT_EQ(m_mp->m_friendlyFire, c.matchFriendlyFire);
        EXPECT_EQ(m_settings->m_iCreateFriendlyFire, c.matchFriendlyFire ? 1 : 0);
        EXPECT_EQ(m_mp->m_aimAssist, 1);
        EXPECT_EQ(Text("txt_MM_aimassist"), "S742: S627");
        EXPECT_EQ(Text("txt_custom_game"), "s610");
        Close();
    }
}

TEST_F(CreateGameMenuTest, LimitsSetInTheAdvancedOptionsSurviveTheReturn)
{
    Remember(1, 2, 20, 50, 12, 0, 1);
    Open(2, {"CreateGameMenu"});
    NetTap(kAdvancedX, kAdvancedY);
    ASSERT_EQ(Top(), "MpCreateGameAdvanced");
    // 20 is the last time entry: a tap wraps to 5. 50 steps on to 0 (no limit), 12 wraps to 2.
    NetTap(kTimeX, kTimeY);
    NetTap(kTimeX, kScoreY);
    NetTap(kTimeX, kPlayersY);
    NetTap(kFriendlyFireX, kFriendlyFireY);
    EXPECT_EQ(m_mp->m_timeLimit, 5);
    EXPECT_EQ(m_mp->m_scoreLimit, 0);
    EXPECT_EQ(m_mp->m_maxPlayers, 2);
    EXPECT_TRUE(m_mp->m_friendlyFire);
    EXPECT_EQ(m_settings->m_iCreateTimeLimit, 5);
    EXPECT_EQ(m_settings->m_iCreateScoreLimit, 0);
    EXPECT_EQ(m_settings->m_iCreatePlayerLimit, 2);
    EXPECT_EQ(m_settings->m_iCreateFriendlyFire, 1);
    EXPECT_EQ(Text("txt_tl"), "s306");
    EXPECT_EQ(Text("txt_MM_friendlyfire"), "S741: S627");

    // A limit changed behind the screens shows whether the create screen reloads them.
    m_mp->m_scoreLimit = 33;
    calls().clear();
    NetTap(kBackX, kBackY);
    ASSERT_EQ(Top(), "CreateGameMenu");
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
    EXPECT_EQ(m_mp->m_scoreLimit, 33) << "coming back from the advanced options keeps the limits";
    EXPECT_EQ(m_mp->m_timeLimit, 5);

    NetTap(kBackX, kBackY);
    Open(2, {"CreateGameMenu"});
    EXPECT_EQ(m_mp->m_scoreLimit, 0) << "opening anew copies the remembered limits";
    EXPECT_EQ(m_mp->m_maxPlayers, 2);
}

} // namespace
} // namespace createjoin_test
