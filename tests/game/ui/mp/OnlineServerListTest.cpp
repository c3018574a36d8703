#include "tests/game/ui/mp/OnlineListFixture.h"

#include "game/mp/screens/OnlineServerList.h"

namespace onlinelist_test
{
namespace
{

// Touch points: the centres of what the movie area places.
const int kBackX = 80, kBackY = 560;
const int kJoinX = 880, kJoinY = 560;
const int kRefreshX = 380, kRefreshY = 560;
const int kPreviousX = 40, kNextX = 984, kArrowY = 300;
const int kRowX = 500;
int RowY(int row)
{
    return 80 + row * 50;
}

const int kJoinEvent = 432, kPreviousEvent = 434, kNextEvent = 435;

class OnlineServerListTest : public OnlineListFixture
{
protected:
    Menus::OnlineServerList* List() const
    {
        return static_cast<Menus::OnlineServerList*>(State("OnlineServerList"));
    }
    /// Opens the list, then lets the search's reply bring `rooms`.
    void OpenWith(int rooms)
    {
        Open("OnlineServerList");
        m_lobby->SetNumberedRooms(rooms);
        Frames(2);
    }
    std::string Cell(int row, int column) const
    {
        const std::string clip = "txt_tonline_r" + std::to_string(row) + "f" + std::to_string(column);
        return Visible(clip.c_str()) ? Text(clip.c_str()) : std::string("(hidden)");
    }
};

TEST_F(OnlineServerListTest, PagesSixRoomsAtATimeAndWrapsBothWays)
{
    struct Case
    {
        const char* name;
        int rooms;
        int pages;
        int arrowState;
        const char* label;
    };
    const Case cases[] = {
        {"13 rooms", 13, 3, 0, "s1039 1 s1038 3"},
        {"6 rooms", 6, 1, 4, "s1039 1 s1038 1"},
        {"no room", 0, 0, 4, "(hidden)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenWith(c.rooms);
        ASSERT_EQ(Top(), "OnlineServerList");
        EXPECT_EQ(List()->GetPageCount(), c.pages);
        EXPECT_EQ(ButtonState("OnlineServerList", kPreviousEvent), c.arrowState);
        EXPECT_EQ(ButtonState("OnlineServerList", kNextEvent), c.arrowState);
        EXPECT_EQ(Visible("txt_pages_online") ? Text("txt_pages_online") : "(hidden)", c.label);
        EXPECT_EQ(Cell(1, 1), c.rooms > 0 ? "room0" : "(hidden)");
        Tap(kBackX, kBackY);
        ASSERT_TRUE(Screens().empty());
    }

    OpenWith(13);
    calls().clear();
    Tap(kNextX, kArrowY);
    Tap(kNextX, kArrowY);
    EXPECT_EQ(Text("txt_pages_online"), "s1039 3 s1038 3");
    EXPECT_EQ(Cell(1, 1), "room12");
    EXPECT_EQ(Cell(2, 1), "(hidden)");
    EXPECT_EQ(ButtonState("OnlineServerList", kNextEvent), 0);
    Tap(kNextX, kArrowY);
    EXPECT_EQ(Text("txt_pages_online"), "s1039 1 s1038 3");
    EXPECT_EQ(Cell(6, 1), "room5");
    Tap(kPreviousX, kArrowY);
    EXPECT_EQ(Text("txt_pages_online"), "s1039 3 s1038 3");
    // The arrows play no sound.
    EXPECT_TRUE(CallsStarting("play ").empty());
}

TEST_F(OnlineServerListTest, RowsShowNameMapPlayersAndTypeAndSurviveHostileTexts)
{
    Open("OnlineServerList");
    // Map names are the multiplayer maps' title texts 22, 21, 23, 24.
    m_lobby->SetRooms({
        {"Alpha", "1|2|10|15|1|12|0|0", 3, 12},
        {"Bravo", "2|0|5|20|0|6|0|1", 2, 6},
        {"Huge", "1|0|99999999999|15|1|10|0|0", 1, 8},
        {"Words", "a|b", 2, 8},
        {"FarMap", "1|9|10|15|1|10|0|0", 4, 12},
        {nullptr, nullptr, 1, 4},
    });
    Frames(2);
    struct Row
    {
        const char* name;
        const char* map;
        const char* players;
        const char* type;
    };
    const Row rows[] = {
        {"Alpha", "s23", "3/12", "s608"},
        {"Bravo", "s22", "2/6", "s607"},
        // The fields are read as "%d" reads them, up to the first that does not read (here the
        // number past the int range): what is not read keeps game type 0, an empty map cell and
        // the lobby's own player limit.
        {"Huge", "s22", "1/8", "s608"},
        {"Words", "", "2/8", "s607"},
        // A map outside the map table leaves its cell empty; the type and maximum still read.
        {"FarMap", "", "4/10", "s608"},
        {"", "", "1/4", "s607"},
    };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(("txt_tonline_r" + std::to_string(i + 1) + "f1").c_str()), rows[i].name);
        EXPECT_EQ(Text(("txt_tonline_r" + std::to_string(i + 1) + "f2").c_str()), rows[i].map);
        EXPECT_EQ(Text(("txt_tonline_r" + std::to_string(i + 1) + "f3").c_str()), rows[i].players);
        EXPECT_EQ(Text(("txt_tonline_r" + std::to_string(i + 1) + "f4").c_str()), rows[i].type);
    }
    // A room name is set as plain text, never as markup.
    m_lobby->SetRooms({{"<b>x</b>", "1|0|10|15|1|12|0|0", 1, 12}});
    Tap(kRefreshX, kRefreshY);
    m_lobby->SetRooms({{"<b>x</b>", "1|0|10|15|1|12|0|0", 1, 12}});
    Frames(2);
    EXPECT_EQ(Text("txt_tonline_r1f1"), "<b>x</b>");

    // "%d" takes blanks and a sign before a number: map 2 (text 23), maximum 8, type 1 (text 608).
    m_lobby->SetRooms({{"Signs", " 1|+2|5|10|1|8|0|0", 3, 12}});
    Tap(kRefreshX, kRefreshY);
    m_lobby->SetRooms({{"Signs", " 1|+2|5|10|1|8|0|0", 3, 12}});
    Frames(2);
    EXPECT_EQ(Text("txt_tonline_r1f2"), "s23");
    EXPECT_EQ(Text("txt_tonline_r1f3"), "3/8");
    EXPECT_EQ(Text("txt_tonline_r1f4"), "s608");
}

TEST_F(OnlineServerListTest, SearchesByConditionsOrForFriendsRooms)
{
    struct Case
    {
        bool friendsOnly;
        const char* request;
    };
    // Lobby states 6 (room list) and 7 (friends' rooms); the friends' search asks with flag 1.
    const Case cases[] = {{false, "state 6 conditions"}, {true, "state 7 friends 1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        m_lobby->requests.clear();
        m_mp->m_friendsOnly = c.friendsOnly;
        Open("OnlineServerList");
        EXPECT_EQ(m_lobby->requests, std::vector<std::string>{c.request});
        EXPECT_EQ(m_lobby->m_BackState, LOBBY_IDLE);
        Tap(kBackX, kBackY);
        EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
        calls().clear();
    }
}

TEST_F(OnlineServerListTest, JoinsTheSelectedRoomOnly)
{
    OpenWith(8);
    EXPECT_EQ(ButtonState("OnlineServerList", kJoinEvent), 1);
    // Nothing selected: no request and no sound.
    Tap(kJoinX, kJoinY);
    EXPECT_EQ(Top(), "OnlineServerList");
    EXPECT_TRUE(CallsStarting("play ").empty());

    // Page 2 holds rooms 6 and 7; a touch on its empty third row selects nothing.
    Tap(kNextX, kArrowY);
    Tap(kRowX, RowY(3));
    EXPECT_EQ(List()->GetSelectedRoom(), -1);
    EXPECT_EQ(ButtonState("OnlineServerList", kJoinEvent), 1);
    Tap(kRowX, RowY(2));
    EXPECT_EQ(List()->GetSelectedRoom(), 7);
    EXPECT_EQ(ButtonState("OnlineServerList", kJoinEvent), 0);

    m_mp->m_quickPlay = true;
    m_lobby->requests.clear();
    Tap(kJoinX, kJoinY);
    // Lobby state 12 (join), flags 3, the player text with no leaderboard experience.
    EXPECT_EQ(m_lobby->requests, std::vector<std::string>{"state 12 join 7 3 0|0|0"});
    EXPECT_FALSE(m_mp->m_quickPlay);
    EXPECT_EQ(Top(), "OnlineConnectToServer");
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_confirm_level"});
}

TEST_F(OnlineServerListTest, TurningThePageOrRefreshingClearsTheSelection)
{
    OpenWith(8);
    Tap(kRowX, RowY(1));
    EXPECT_EQ(List()->GetSelectedRoom(), 0);
    Tap(kNextX, kArrowY);
    EXPECT_EQ(List()->GetSelectedRoom(), -1);
    EXPECT_EQ(ButtonState("OnlineServerList", kJoinEvent), 1);

    Tap(kRowX, RowY(1));
    EXPECT_EQ(List()->GetSelectedRoom(), 6);
    m_lobby->requests.clear();
    calls().clear();
    Tap(kRefreshX, kRefreshY, 1); // the press, then its release
    // The old rows vanish at once; the search goes out again.
    EXPECT_EQ(m_lobby->requests, std::vector<std::string>{"state 6 conditions"});
    EXPECT_EQ(List()->GetSelectedRoom(), -1);
    EXPECT_EQ(Cell(1, 1), "(hidden)");
    EXPECT_FALSE(Visible("txt_pages_online"));
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_confirm"});
    // The reply's list is shown when it arrives.
    m_lobby->SetNumberedRooms(2);
    Frames(2);
    EXPECT_EQ(Cell(2, 1), "room1");
    EXPECT_EQ(Text("txt_pages_online"), "s1039 1 s1038 1");
}

} // namespace
} // namespace onlinelist_test
