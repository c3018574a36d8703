/*
 * Works the custom online game screen by touch and checks its selectors, its map strip, the match
 * details and the requests sent to a recording room. Opening copies the remembered settings into
 * the match and the selectors, unless a room is still held, whose own details then come first. A
 * tap on a selector or the strip's arrow writes the new value to both the match and the settings.
 * Create turns the match into a room request and draws a value for what was left at any, while
 * join turns it into search conditions. Settings, match values and a held room must be in place
 * before the screen is opened.
 */
#include "tests/game/ui/mp/OnlineRoomFixture.h"

#include "game/mp/screens/OnlineAdvancedMenu.h"
#include "game/objects/GameRandom.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashMultiTextButton.h"

#include <cstdio>

namespace onlinelist_test
{
namespace
{

using Menus::OnlineAdvancedMenu;

// Touch points: the centres of what the movie area places.
const int kBack[2] = {80, 560};
const int kReset[2] = {380, 560};
const int kCreate[2] = {680, 560};
const int kJoin[2] = {880, 560};
const int kRightArrow[2] = {954, 160};
const int kStripSpot[2] = {512, 160};

struct SSelectorPoint
{
    int event;
    int x, y;
};
// Indices() walks this table, so its order is also the order of the index strings in the tests:
// type, time, score, players, aim, friends.
const SSelectorPoint kSelectors[] = {
    {OnlineAdvancedMenu::EVENT_GAME_TYPE, 200, 300},   {OnlineAdvancedMenu::EVENT_TIME_LIMIT, 200, 360},
    {OnlineAdvancedMenu::EVENT_SCORE_LIMIT, 200, 420}, {OnlineAdvancedMenu::EVENT_PLAYERS, 700, 300},
    {OnlineAdvancedMenu::EVENT_AIM_ASSIST, 700, 360},  {OnlineAdvancedMenu::EVENT_FRIENDS_ONLY, 700, 420},
};

/// The game details of a match as "type map time score players aim friends".
struct SDetails
{
    // -1 means any for the type, map, limits and aim assist. A score limit of 0 is a concrete
    // choice, not any.
    int gameType, map, timeLimit, scoreLimit, maxPlayers, aimAssist, friendsOnly;
};

// Reads the match, the settings and the selectors into comparable text, so one check covers all
// the details at once.
class OnlineAdvancedMenuTest : public OnlineRoomFixture
{
protected:
    OnlineAdvancedMenu* Screen() const
    {
        return static_cast<OnlineAdvancedMenu*>(State("OnlineAdvancedMenu"));
    }
    // The position in the selector's list, not the game value: a time limit of 15 is index 3 and 2
    // players are index 0.
    int Index(int event) const { return Screen()->GetSelector(event)->GetContentIndex(); }
    // Strip items do not follow the map numbers: items 0 to 4 stand for maps -1, 1, 3, 2 and 0.
    int StripItem() const { return Screen()->GetMapStrip()->GetWantedMenuIndex(); }
    // Each tap moves the selector one entry on, and past the last entry it wraps to the first. An
    // event missing from kSelectors taps nothing, so callers handle the strip's event 0
    // themselves.
    void TapSelector(int event, int times = 1)
    {
        for (const SSelectorPoint& s : kSelectors)
            if (s.event == event)
                for (int i = 0; i < times; ++i)
                    Tap(s.x, s.y);
    }
    void TapAt(const int (&point)[2]) { Tap(point[0], point[1]); }
    SDetails Details() const
    {
        // The friends flag becomes 1 or 0 here, so that the match and the settings give the same
        // text when they agree.
        return {m_mp->m_gameType,   m_mp->m_map,       m_mp->m_timeLimit,          m_mp->m_scoreLimit,
                m_mp->m_maxPlayers, m_mp->m_aimAssist, m_mp->m_friendsOnly ? 1 : 0};
    }
    SDetails Settings() const
    {
        return {m_settings->m_iOnlineGameType,    m_settings->m_iOnlineMap,
                m_settings->m_iOnlineTimeLimit,   m_settings->m_iOnlineScoreLimit,
                m_settings->m_iOnlinePlayerLimit, m_settings->m_iOnlineAimAssist,
                m_settings->m_iOnlineFriendsOnly};
    }
    // Changes the settings only. The match and the selectors take these values at the next
    // opening, so call it before Reopen.
    void Save(const SDetails& d)
    {
        m_settings->m_iOnlineGameType = d.gameType;
        m_settings->m_iOnlineMap = d.map;
        m_settings->m_iOnlineTimeLimit = d.timeLimit;
        m_settings->m_iOnlineScoreLimit = d.scoreLimit;
        m_settings->m_iOnlinePlayerLimit = d.maxPlayers;
        m_settings->m_iOnlineAimAssist = d.aimAssist;
        m_settings->m_iOnlineFriendsOnly = d.friendsOnly;
    }
    static std::string Describe(const SDetails& d)
    {
        // Large enough for the worst case: seven ints of at most 11 characters, six spaces and the
        // terminator make 84.
        char text[96];
        std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d", d.gameType, d.map, d.timeLimit, d.scoreLimit,
                      d.maxPlayers, d.aimAssist, d.friendsOnly);
        return text;
    }
    /// The selector indices as "type time score players aim friends".
    std::string Indices() const
    {
        std::string out;
        for (const SSelectorPoint& s : kSelectors)
            out += (out.empty() ? "" : " ") + std::to_string(Index(s.event));
        return out;
    }
    /// Leaves whatever is open above the hub and opens the custom game again.
    void Reopen()
    {
        while (!Screens().empty())
            manager->PopMenu(false);
        Frames(2);
        // Cleared after the pops, so that what closing recorded is dropped and requests[0] belongs
        // to the new opening.
        calls().clear();
        m_room->requests.clear();
        Open("OnlineAdvancedMenu");
    }
};

TEST_F(OnlineAdvancedMenuTest, OpensWithTheRememberedChoicesInTheMatch)
{
    struct Case
    {
        const char* name;
        SDetails saved;
        // List positions in the order of kSelectors. In "concrete choices", "2 3 5 2 2 0" stands
        // for type 2, time 15, score 0, 4 players, aim assist 1 and friends only.
        const char* indices;
        int stripItem;
        const char* mapName;
        bool freeForAll, team;
        SDetails details;
    };
    // The screen is made once, so a value no table holds takes the value of the index the selector
    // kept from the case before.
    const Case cases[] = {
        {"values outside the tables",
         {5, 4, 7, 99, 13, 5, 3},
         "0 2 0 10 1 1",
         0,
         "s1310",
         false,
         false,
         {-1, -1, 10, -1, 12, 0, 0}},
        {"concrete choices",
         {2, 2, 15, 0, 4, 1, 1},
         "2 3 5 2 2 0",
         3,
         "s41",
         false,
         true,
         {2, 2, 15, 0, 4, 1, 1}},
        {"free-for-all on map 0",
         {1, 0, 20, 10, 2, -1, 0},
         "1 4 1 0 0 1",
         4,
         "s40",
         true,
         false,
         {1, 0, 20, 10, 2, -1, 0}},
        {"every choice any",
         {-1, -1, -1, -1, 12, 0, 0},
         "0 0 0 10 1 1",
         0,
         "s1310",
         false,
         false,
         {-1, -1, -1, -1, 12, 0, 0}},
    };
    // The order of the cases matters, as the selectors keep their indices between openings. The
    // values outside the tables come first, while the time selector stands on index 2 and the
    // players on index 10, so a saved time of 7 becomes 10 and 13 players become 12.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Save(c.saved);
        Reopen();
        ASSERT_EQ(Top(), "OnlineAdvancedMenu");
        EXPECT_EQ(Indices(), c.indices);
        EXPECT_EQ(StripItem(), c.stripItem);
        EXPECT_EQ(Text("txt_mapname_online"), c.mapName);
        // The two mode clips follow the type in the match: 1 shows free-for-all, 2 shows team, and
        // any shows neither.
        EXPECT_EQ(Visible("freefa_online"), c.freeForAll);
        EXPECT_EQ(Visible("teamdm_online"), c.team);
        EXPECT_EQ(Describe(Details()), Describe(c.details));
        // Opening never writes the remembered choices.
        EXPECT_EQ(Describe(Settings()), Describe(c.saved));
        EXPECT_EQ(Text("txt_select_map_online"), "s814");
        EXPECT_EQ(Text("txt_online_create"), "s805");
        // The next button is hidden and disabled at focus; the texts show its clip again.
        EXPECT_EQ(ButtonState("OnlineAdvancedMenu", OnlineAdvancedMenu::EVENT_NEXT), 4);
        EXPECT_TRUE(Visible("btn_next"));
        EXPECT_TRUE(Visible("btn_online_join"));
    }
}

TEST_F(OnlineAdvancedMenuTest, SelectorsAndTheStripStepIntoTheMatchAndTheSettings)
{
    Open("OnlineAdvancedMenu");
    struct Step
    {
        const char* name;
        int event; // 0: the strip's forward arrow
        const char* indices;
        // Expected in the match and in the settings alike, since a step has to reach both at once.
        SDetails after;
        bool freeForAll, team, unranked;
    };
    // The remembered time limit is any: its selector starts on index 0.
    const Step steps[] = {
        {"free-for-all",
         OnlineAdvancedMenu::EVENT_GAME_TYPE,
         "1 0 0 10 1 1",
         {1, -1, -1, -1, 12, 0, 0},
         true,
         false,
         false},
        {"team",
         OnlineAdvancedMenu::EVENT_GAME_TYPE,
         "2 0 0 10 1 1",
         {2, -1, -1, -1, 12, 0, 0},
         false,
         true,
         false},
        {"type wraps to any",
         OnlineAdvancedMenu::EVENT_GAME_TYPE,
         "0 0 0 10 1 1",
         {-1, -1, -1, -1, 12, 0, 0},
         false,
         false,
         false},
        {"time 5",
         OnlineAdvancedMenu::EVENT_TIME_LIMIT,
         "0 1 0 10 1 1",
         {-1, -1, 5, -1, 12, 0, 0},
         false,
         false,
         false},
        {"score 10",
         OnlineAdvancedMenu::EVENT_SCORE_LIMIT,
         "0 1 1 10 1 1",
         {-1, -1, 5, 10, 12, 0, 0},
         false,
         false,
         false},
        {"players wrap to 2",
         OnlineAdvancedMenu::EVENT_PLAYERS,
         "0 1 1 0 1 1",
         {-1, -1, 5, 10, 2, 0, 0},
         false,
         false,
         false},
        {"aim assist on",
         OnlineAdvancedMenu::EVENT_AIM_ASSIST,
         "0 1 1 0 2 1",
         {-1, -1, 5, 10, 2, 1, 0},
         false,
         false,
         false},
        {"friends only",
         OnlineAdvancedMenu::EVENT_FRIENDS_ONLY,
         "0 1 1 0 2 0",
         {-1, -1, 5, 10, 2, 1, 1},
         false,
         false,
         true},
        {"open again",
         OnlineAdvancedMenu::EVENT_FRIENDS_ONLY,
         "0 1 1 0 2 1",
         {-1, -1, 5, 10, 2, 1, 0},
         false,
         false,
         false},
        {"map of item 1", 0, "0 1 1 0 2 1", {-1, 1, 5, 10, 2, 1, 0}, false, false, false},
        {"map of item 2", 0, "0 1 1 0 2 1", {-1, 3, 5, 10, 2, 1, 0}, false, false, false},
    };
    // The screen stays open throughout, so each step starts from the result of the one before. The
    // players, for example, stand on index 10 (12 players) until their single tap wraps them to
    // index 0, which is 2 players. Moving or removing a step changes what all later ones expect.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        calls().clear();
        if (s.event == 0)
            TapAt(kRightArrow);
        else
            TapSelector(s.event);
        EXPECT_EQ(Indices(), s.indices);
        EXPECT_EQ(Describe(Details()), Describe(s.after));
        EXPECT_EQ(Describe(Settings()), Describe(s.after));
        EXPECT_EQ(Visible("freefa_online"), s.freeForAll);
        EXPECT_EQ(Visible("teamdm_online"), s.team);
        EXPECT_EQ(Visible("txt_unranked"), s.unranked);
        EXPECT_EQ(CallsStarting("play "),
                  std::vector<std::string>{s.event == 0 ? "play sfx_tap_continue" : "play sfx_menu_confirm"});
    }
    EXPECT_EQ(Text("txt_unranked"), "s810");
    // Two taps on the arrow leave the strip on item 2, which is map 3, and this is that map's
    // name.
    EXPECT_EQ(Text("txt_mapname_online"), "s42");
}

TEST_F(OnlineAdvancedMenuTest, CreateWithEveryChoiceAnyMakesAConcreteRoom)
{
    const int times[] = {5, 10, 15, 20};
    // 0 belongs to the values a draw may give, so a score limit of 0 in the request is a valid
    // pick.
    const int scores[] = {10, 15, 30, 50, 0};
    auto in = [](int value, const int* table, int count)
    {
        for (int i = 0; i < count; ++i)
            if (table[i] == value)
                return true;
        return false;
    };
    // Several seeds give different draws, so the ranges are checked on more than one pick.
    for (std::uint32_t seed : {1u, 2u, 3u, 77u, 1234567u})
    {
        SCOPED_TRACE(seed);
        Save({-1, -1, -1, -1, 12, -1, 0});
        Reopen();
        // Set after the screen has opened, so that draws made while opening cannot use up part of
        // the seeded sequence.
        g_nRandomSeed = seed;
        TapAt(kCreate);
        const SDetails d = Details();
        EXPECT_TRUE(d.gameType == 1 || d.gameType == 2);
        EXPECT_TRUE(d.map >= 0 && d.map <= 3);
        EXPECT_TRUE(in(d.timeLimit, times, 4));
        EXPECT_TRUE(in(d.scoreLimit, scores, 5));
        EXPECT_TRUE(d.aimAssist == 0 || d.aimAssist == 1);
        EXPECT_EQ(d.maxPlayers, 12);
        char text[64];
        // The expected text is built from what the match holds after the tap, which ties the
        // request to the drawn values without fixing them. In the room text aim assist comes
        // before the players, unlike in Describe. The last field is 0 here and 1 for a
        // friends-only room.
        std::snprintf(text, sizeof text, "%d|%d|%d|%d|%d|12|0|0", d.gameType, d.map, d.timeLimit,
                      d.scoreLimit, d.aimAssist);
        char parameters[96];
        // The same details again as numbered parameters: 0 to 4 are type, map, time, score and aim
        // assist, and 5 is the players.
        std::snprintf(parameters, sizeof parameters, "0:1=%d 1:1=%d 2:1=%d 3:1=%d 4:1=%d 5:1=12", d.gameType,
                      d.map, d.timeLimit, d.scoreLimit, d.aimAssist);
        ASSERT_EQ(m_room->requests.size(), 1u);
        EXPECT_EQ(m_room->requests[0],
                  std::string("state 4 create ") + text + " 0|0|0 ranked 1 max 12 [" + parameters + "]");
        // The remembered choices keep "any".
        EXPECT_EQ(Describe(Settings()), "-1 -1 -1 -1 12 -1 0");
        EXPECT_EQ(CallsWithout("play "), std::vector<std::string>{"invite"});
        EXPECT_EQ(CallsStarting("play ").front(), "play sfx_menu_confirm_level");
        EXPECT_EQ(Top(), "OnlineConnectToServer");
        EXPECT_FALSE(m_mp->m_quickPlay);
    }
}

TEST_F(OnlineAdvancedMenuTest, FriendsOnlyRoomIsUnrankedAndResetKeepsTheChosenValues)
{
    Open("OnlineAdvancedMenu");
    // The taps start from indices "0 0 0 10 1 1". Six taps on the players go from 10 to 0 and then
    // on to 5, which is 7 players; two on aim assist go from 1 to 2 and wrap to 0, which is any.
    TapSelector(OnlineAdvancedMenu::EVENT_GAME_TYPE, 2);
    TapSelector(OnlineAdvancedMenu::EVENT_TIME_LIMIT, 3);  // 15
    TapSelector(OnlineAdvancedMenu::EVENT_SCORE_LIMIT, 4); // 50
    TapSelector(OnlineAdvancedMenu::EVENT_PLAYERS, 6);     // wraps to 2, then 7
    TapSelector(OnlineAdvancedMenu::EVENT_AIM_ASSIST, 2);  // 1, then -1
    TapSelector(OnlineAdvancedMenu::EVENT_FRIENDS_ONLY);
    TapAt(kRightArrow);
    TapAt(kRightArrow);
    ASSERT_EQ(Describe(Details()), "2 3 15 50 7 -1 1");
    ASSERT_TRUE(Visible("txt_unranked"));

    calls().clear();
    TapAt(kReset);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
    // Reset moves the selectors and the strip to their first entries and hides the labels, but it
    // writes neither the match nor the settings. From here on the indices no longer describe the
    // match, which is why the details are checked separately below.
    EXPECT_EQ(Indices(), "0 0 0 0 0 0");
    EXPECT_EQ(StripItem(), 0);
    EXPECT_EQ(Text("txt_mapname_online"), "s1310");
    EXPECT_FALSE(Visible("txt_unranked"));
    EXPECT_FALSE(Visible("freefa_online"));
    EXPECT_FALSE(Visible("teamdm_online"));
    EXPECT_EQ(ButtonState("OnlineAdvancedMenu", OnlineAdvancedMenu::EVENT_RESET), 0);
    EXPECT_EQ(Describe(Details()), "2 3 15 50 7 -1 1");
    EXPECT_EQ(Describe(Settings()), "2 3 15 50 7 -1 1");

    // Create right after the reset makes the room chosen before; only aim assist was left at any.
    g_nRandomSeed = 5;
    TapAt(kCreate);
    ASSERT_EQ(m_room->requests.size(), 1u);
    // Either value is a valid draw, so it is read back from the match and put into the expected
    // request.
    const int aim = m_mp->m_aimAssist;
    ASSERT_TRUE(aim == 0 || aim == 1);
    EXPECT_EQ(m_room->requests[0], "state 4 create 2|3|15|50|" + std::to_string(aim) +
                                       "|7|0|1 0|0|0 ranked 0 max 7 [0:1=2 1:1=3 2:1=15 3:1=50 4:1=" +
                                       std::to_string(aim) + " 5:1=7]");
}

TEST_F(OnlineAdvancedMenuTest, JoinSearchesWithTheChosenConditionsAndThePlayers)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> taps; // event, times
        // A choice left at any adds no condition, while the players are always sent. One tap moves
        // aim assist from any to 0, and that does add "4:2=0", because off is a choice of its own.
        const char* conditions;
    };
    const Case cases[] = {
        {"every choice any", {}, "5:5=12"},
        {"type, time and players",
         {{OnlineAdvancedMenu::EVENT_GAME_TYPE, 2},
          {OnlineAdvancedMenu::EVENT_TIME_LIMIT, 1},
          {OnlineAdvancedMenu::EVENT_PLAYERS, 1}},
         "0:2=2 2:2=5 5:5=2"},
        {"aim assist off and map", {{OnlineAdvancedMenu::EVENT_AIM_ASSIST, 1}, {0, 1}}, "1:2=1 4:2=0 5:5=12"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Save({-1, -1, -1, -1, 12, -1, 0});
        Reopen();
        for (const auto& tap : c.taps)
        {
            // Event 0 stands for the strip's arrow, which is tapped once whatever the count says.
            if (tap.first == 0)
                TapAt(kRightArrow);
            else
                TapSelector(tap.first, tap.second);
        }
        // A condition from an earlier search. None of the expected strings holds the value 99, so
        // join has to replace the old query instead of adding to it.
        CLobbyParameterAndQuery* old = new CLobbyParameterAndQuery();
        old->AddQueryCondition(3, static_cast<compareOptT>(2), 99);
        // The filter holds its query by raw pointer, so the old one is deleted before the pointer
        // is overwritten.
        delete m_room->m_filter.query;
        m_room->m_filter.query = old;
        calls().clear();
        // Pressed and released by hand with just two frames, so the filter and the top screen are
        // checked as the release leaves them.
        Press(kJoin[0], kJoin[1]);
        Release(kJoin[0], kJoin[1]);
        Frame(); // the press
        Frame(); // the release
        ASSERT_FALSE(CallsStarting("play ").empty());
        EXPECT_EQ(CallsStarting("play ").front(), "play sfx_menu_confirm");
        EXPECT_EQ(DescribeParameters(m_room->m_filter.query), c.conditions);
        EXPECT_EQ(Top(), "OnlineServerList");
    }
}

TEST_F(OnlineAdvancedMenuTest, StillInTheRoomShowsTheRoomLockedAndChangesIt)
{
    struct Case
    {
        const char* name;
        const char* roomText;
        const char* details; // after focus
        const char* indices;
        int stripItem;
    };
    // In the first case the text's aim assist 1 and 6 players show as "6 1", since Describe puts
    // the players first. In the last case map 9 rejects the whole text: its 10 players are not
    // taken either, and the match keeps 8.
    const Case cases[] = {
        {"the room's text", "2|1|15|30|1|6|0|0", "2 1 15 30 6 1 0", "2 3 3 4 2 1", 1},
        // Another player's device wrote the text: the details the match holds are shown.
        {"a text that does not read", "a|b", "1 2 10 15 8 0 0", "1 2 2 6 1 1", 3},
        {"a map the game does not have", "1|9|10|15|1|10|0|0", "1 2 10 15 8 0 0", "1 2 2 6 1 1", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The settings hold mostly any, so concrete values on the screen can only have come from
        // the room's text or from the match.
        Save({-1, -1, -1, -1, 12, 0, 0});
        // What the match holds before opening, and what must still be there when the room's text
        // cannot be used.
        m_mp->m_gameType = 1;
        m_mp->m_map = 2;
        m_mp->m_timeLimit = 10;
        m_mp->m_scoreLimit = 15;
        m_mp->m_maxPlayers = 8;
        m_mp->m_aimAssist = 0;
        m_mp->m_stillInRoom = true;
        m_room->HoldRoom(c.roomText);
        Reopen();
        EXPECT_EQ(Describe(Details()), c.details);
        EXPECT_EQ(Indices(), c.indices);
        EXPECT_EQ(StripItem(), c.stripItem);
        // State 1 is a locked selector that stays on the screen, while join is in state 4, hidden
        // and disabled.
        for (const SSelectorPoint& s : kSelectors)
            EXPECT_EQ(ButtonState("OnlineAdvancedMenu", s.event), 1) << s.event;
        EXPECT_EQ(ButtonState("OnlineAdvancedMenu", OnlineAdvancedMenu::EVENT_JOIN), 4);
        EXPECT_TRUE(Visible("btn_online_join")) << "the texts show the join clip every frame";
        EXPECT_TRUE(Visible("btn_online_create"));
        // Locked selectors take no taps.
        TapSelector(OnlineAdvancedMenu::EVENT_TIME_LIMIT);
        EXPECT_EQ(Describe(Details()), c.details);

        TapAt(kCreate);
        ASSERT_EQ(m_room->requests.size(), 1u);
        // Compares the 19 characters that name the request. A held room gets its parameters
        // changed, where a create without one sends "state 4 create".
        EXPECT_EQ(m_room->requests[0].substr(0, 19), "state 14 parameters");
        EXPECT_EQ(m_room->m_currentRoom, m_room->m_rooms[0]) << "the held room is kept";
        EXPECT_EQ(Top(), "OnlineConnectToServer");
    }
    // Back from the held room leaves it.
    m_mp->m_stillInRoom = true;
    // Held again with a readable text, so that back is tested on its own: it has to send the leave
    // request and clear the flag in the match.
    m_room->HoldRoom("2|1|15|30|1|6|0|0");
    Reopen();
    TapAt(kBack);
    EXPECT_EQ(m_room->requests, std::vector<std::string>{"state 18 leave"});
    EXPECT_FALSE(m_mp->m_stillInRoom);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
    EXPECT_TRUE(Screens().empty());
}

TEST_F(OnlineAdvancedMenuTest, GoingOnlineByRequestHidesJoinAndBackEndsTheRequest)
{
    // Set before opening, so the screen takes focus with the request already pending.
    goOnline() = 2;
    Open("OnlineAdvancedMenu");
    Frames(5);
    // The button's state is what tells that join is off, because its clip is visible either way.
    EXPECT_EQ(ButtonState("OnlineAdvancedMenu", OnlineAdvancedMenu::EVENT_JOIN), 4);
    EXPECT_TRUE(Visible("btn_online_join")) << "the texts show the join clip every frame";
    EXPECT_TRUE(Visible("btn_online_create"));
    EXPECT_EQ(Text("txt_join"), "s818");
    calls().clear();
    TapAt(kBack);
    EXPECT_EQ(goOnline(), 0);
    EXPECT_TRUE(m_room->requests.empty()) << "no room is held";
    EXPECT_TRUE(Screens().empty());
}

TEST_F(OnlineAdvancedMenuTest, WhileTheStripIsDraggedSelectorsAndBackIgnoreTaps)
{
    Open("OnlineAdvancedMenu");
    Press(kStripSpot[0], kStripSpot[1]);
    Frame();
    // Four moves of 60 pixels, each with its own frame, so the strip follows the drag step by step
    // and is still sliding when the finger comes down.
    for (int x = 480; x >= 300; x -= 60)
    {
        PushMouse(SDL_MOUSEMOTION, x, kStripSpot[1]);
        Frame();
    }
    ASSERT_TRUE(Screen()->GetMapStrip()->IsSlideingNow());
    calls().clear();
    // A second finger taps while the first still drags.
    const int fingerX = 200, fingerY = 360;
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 2;
    // SDL gives finger positions as fractions of the window, so the pixel is divided by the 1024
    // by 600 screen. The point (200, 360) is the time limit selector in kSelectors.
    down.tfinger.x = fingerX / 1024.0f;
    down.tfinger.y = fingerY / 600.0f;
    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    SDL_PushEvent(&down);
    // Down and up are queued together, so the whole tap is handled in the next frame, while the
    // drag goes on.
    SDL_PushEvent(&up);
    Frame();
    EXPECT_NE(ButtonState("OnlineAdvancedMenu", OnlineAdvancedMenu::EVENT_TIME_LIMIT), 0)
        << "the selector's release animation is not cut";
    // The button may animate, but the tap must not step the selector: one step would give index 1
    // and a time limit of 5.
    EXPECT_EQ(Index(OnlineAdvancedMenu::EVENT_TIME_LIMIT), 0);
    EXPECT_EQ(m_mp->m_timeLimit, -1);
    EXPECT_TRUE(CallsStarting("play sfx_menu_confirm").empty());
    Release(300, kStripSpot[1]);
    Frames(10);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_tap_continue"});
    // The release takes the map of the item the strip settles on.
    const int maps[] = {-1, 1, 3, 2, 0};
    // The test leaves open which item the drag ends on, and asks only that the match and the
    // settings both hold that item's map.
    EXPECT_EQ(m_mp->m_map, maps[StripItem()]);
    EXPECT_EQ(m_settings->m_iOnlineMap, m_mp->m_map);
}

} // namespace
} // namespace onlinelist_test
