/*
 * Plays the online friends list as a player would, with taps at fixed points on the movie, and
 * checks rows, icons, paging, selection and the join request. FriendServiceScript supplies the
 * friends, while the recording lobby logs requests and holds the rooms. Opening the screen asks
 * for the friends' rooms, SetRooms then stands in for the reply, and the frames after it let the
 * screen match rooms to friends by name. The screen's getters index friends and pages from 0, but
 * rows and the page text count from 1.
 */
#include "tests/game/ui/mp/FriendServiceScript.h"
#include "tests/game/ui/mp/OnlineListFixture.h"

#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/screens/OnlineJoinFriendsMenu.h"

namespace onlinelist_test
{
namespace
{

using friends_test::FriendServiceScript;
using friends_test::SFriend;

// Touch points: the centres of what the movie area places.
const int kBackX = 80, kBackY = 560;
const int kJoinX = 880, kJoinY = 560;
const int kPreviousX = 50, kNextX = 974, kArrowY = 270;
const int kRowX = 500;
// Rows count from 1: row 1 is tapped at y 130, row 4 at 280 and row 6, the last on a page, at 380.
int RowY(int row)
{
    return 80 + row * 50;
}

const int kJoinEvent = 372, kPreviousEvent = 373, kNextEvent = 374;
const char* const kScreen = "OnlineJoinFriendsMenu";

class OnlineJoinFriendsMenuTest : public OnlineListFixture
{
protected:
    void SetUp() override
    {
        OnlineListFixture::SetUp();
        // Built after the base set-up, which creates the online manager it is given.
        m_service = std::make_unique<FriendServiceScript>(*m_online);
    }
    void TearDown() override
    {
        // Goes before the base tear-down, which destroys the online manager this object was built
        // on.
        m_service.reset();
        OnlineListFixture::TearDown();
    }

    Menus::OnlineJoinFriendsMenu* Screen() const
    {
        // The cast is unchecked, so it relies on the real screens having been registered by the
        // base fixture.
        return static_cast<Menus::OnlineJoinFriendsMenu*>(State(kScreen));
    }
    /// Row n's name, or "(hidden)", and which icon it shows: "ok", "no", "" or "both".
    std::string Row(int n) const
    {
        const std::string suffix = std::to_string(n);
        const std::string name = "txt_tfriends_r" + suffix + "f1";
        const bool ok = Visible(("mc_tfriends_ok" + suffix).c_str());
        const bool no = Visible(("mc_tfriends_no" + suffix).c_str());
        const std::string icon = ok && no ? "both" : ok ? "ok" : no ? "no" : "";
        // The space is added even without an icon, so an unused row reads "(hidden) " and a
        // visible row with an empty name reads " no".
        return (Visible(name.c_str()) ? Text(name.c_str()) : std::string("(hidden)")) + " " + icon;
    }
    bool Highlighted(int n) const { return Visible(("mc_tfriends_selection" + std::to_string(n)).c_str()); }
    // The tests expect 0 when the selected friend has a room and 1 when that friend has none or
    // nobody is selected.
    int Join() const { return ButtonState(kScreen, kJoinEvent); }

    std::unique_ptr<FriendServiceScript> m_service;
};

TEST_F(OnlineJoinFriendsMenuTest, NoFriendsShowNothingAndARoomListChangesNothing)
{
    Open(kScreen);
    ASSERT_EQ(Top(), kScreen);
    EXPECT_EQ(Screen()->GetPageCount(), 0);
    EXPECT_FALSE(Visible("txt_pages_fiends"));
    EXPECT_EQ(ButtonState(kScreen, kPreviousEvent), 4);
    EXPECT_EQ(ButtonState(kScreen, kNextEvent), 4);
    EXPECT_EQ(Join(), 1);
    EXPECT_EQ(Text("txt_title_invite"), "s1293");

    // With no friends there is no row for the automatic selection to take, so the selection must
    // stay at -1.
    m_lobby->SetRooms({{"someone", "1|0|10|15|1|12|0|0", 1, 12}});
    Frames(2);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Row(n), "(hidden) ") << n;
    EXPECT_FALSE(Visible("txt_pages_fiends"));
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
    EXPECT_EQ(Join(), 1);
}

// Each focus empties the search conditions and asks for the friends' rooms; the friends are
// matched across every page, each to the first room carrying its name.
TEST_F(OnlineJoinFriendsMenuTest, MatchesFriendsOnEveryPageToTheirFirstRoomAndJoinsIt)
{
    m_service->SetNumberedFriends(7);
    // Starts with one condition in the query, so that a count of 0 after opening proves the screen
    // emptied it.
    CLobbyParameterAndQuery* old = new CLobbyParameterAndQuery();
    old->AddQueryCondition(0, static_cast<compareOptT>(2), 1);
    m_lobby->m_filter.query = old;
    Open(kScreen);
    EXPECT_EQ(m_lobby->requests, std::vector<std::string>{"state 7 friends 1"});
    ASSERT_NE(m_lobby->m_filter.query, nullptr);
    EXPECT_EQ(m_lobby->m_filter.query->GetParamCount(), 0);
    EXPECT_EQ(Screen()->GetPageCount(), 2);
    EXPECT_EQ(Text("txt_pages_fiends"), "s1039 1 s1038 2");
    // Both arrows are enabled on the first page too, because paging wraps round at either end.
    EXPECT_EQ(ButtonState(kScreen, kPreviousEvent), 0);
    EXPECT_EQ(ButtonState(kScreen, kNextEvent), 0);
    // Before the rooms arrive every friend shows the not-in-game icon.
    EXPECT_EQ(Row(1), "friend0 no");
    EXPECT_EQ(Row(6), "friend5 no");

    // A friend's room is an index into this list: friend6 gets 0 although it is on page 2, and
    // friend1 gets 2, not 3, because the first match wins.
    m_lobby->SetRooms({{"friend6", "1|0|10|15|1|12|0|0", 2, 12},
                       {"stranger", "1|0|10|15|1|12|0|0", 2, 12},
                       {"friend1", "1|1|10|15|1|12|0|0", 2, 12},
                       {"friend1", "1|2|10|15|1|12|0|0", 3, 12}});
    Frames(2);
    EXPECT_EQ(Row(1), "friend0 no");
    EXPECT_EQ(Row(2), "friend1 ok");
    const std::vector<Menus::OnlineJoinFriendsMenu::sFriendData>& friends = Screen()->GetFriends();
    ASSERT_EQ(friends.size(), 7u);
    EXPECT_EQ(friends[1].room, 2);
    EXPECT_EQ(friends[6].room, 0);
    EXPECT_TRUE(friends[6].inGame);
    EXPECT_EQ(friends[0].room, -1);
    // Row 1 of the page on screen is selected as if tapped; that friend has no room.
    EXPECT_EQ(Screen()->GetSelectedFriend(), 0);
    EXPECT_TRUE(Highlighted(1));
    EXPECT_EQ(Join(), 1);

    // Page 2: the selection goes and its first row is not selected by itself.
    calls().clear();
    Tap(kNextX, kArrowY);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_confirm"});
    EXPECT_EQ(Row(1), "friend6 ok");
    EXPECT_EQ(Row(2), "(hidden) ");
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
    EXPECT_FALSE(Highlighted(1));
    EXPECT_EQ(Join(), 1);

    Tap(kRowX, RowY(1));
    // The selection indexes the whole list, not the page: row 1 of page 2 is 6 + 0 = 6.
    EXPECT_EQ(Screen()->GetSelectedFriend(), 6);
    EXPECT_EQ(Join(), 0);
    // Set beforehand so that the check below shows joining clears it.
    m_mp->m_quickPlay = true;
    // Drops the room request made on opening, leaving just the join, whose first number is
    // friend6's room index, 0.
    m_lobby->requests.clear();
    calls().clear();
    Tap(kJoinX, kJoinY);
    // Lobby state 12 (join), flags 3, the player text with no leaderboard experience.
    EXPECT_EQ(m_lobby->requests, std::vector<std::string>{"state 12 join 0 3 0|0|0"});
    EXPECT_FALSE(m_mp->m_quickPlay);
    EXPECT_EQ(Top(), "OnlineConnectToServer");
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_confirm_level"});
}

// A tap on the selected row deselects it, and the automatic tap obeys the same toggle. With row 1
// already chosen it therefore ends at -1 with join disabled, while with row 3 chosen the selection
// moves to row 1.
TEST_F(OnlineJoinFriendsMenuTest, TheAutomaticTapOnRowOneFollowsTheSelectionRules)
{
    struct Case
    {
        const char* name;
        int tappedRow; // before the rooms arrive; 0 for none
        int selected;  // after
        bool highlight1;
        bool highlight3;
        int join;
    };
    // friend0 has a room, friend2 not.
    const Case cases[] = {
        {"nothing selected", 0, 0, true, false, 0},
        {"row 1 already selected", 1, -1, false, false, 1},
        {"another row selected", 3, 0, true, false, 0},
    };
    m_service->SetNumberedFriends(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The request sent on opening empties the recorded room list, so rooms from the previous
        // case cannot set off the automatic tap early.
        Open(kScreen);
        if (c.tappedRow > 0)
            Tap(kRowX, RowY(c.tappedRow));
        m_lobby->SetRooms({{"friend0", "1|0|10|15|1|12|0|0", 2, 12}});
        Frames(2);
        EXPECT_EQ(Screen()->GetSelectedFriend(), c.selected);
        EXPECT_EQ(Highlighted(1), c.highlight1);
        EXPECT_EQ(Highlighted(3), c.highlight3);
        EXPECT_EQ(Join(), c.join);
        // Once per focus: a later list changes nothing.
        m_lobby->SetRooms({{"friend2", "1|0|10|15|1|12|0|0", 2, 12}});
        Frames(2);
        // friend2 now has a room but keeps its old icon, so matching also stops after the first
        // list.
        EXPECT_EQ(Row(3), "friend2 no");
        EXPECT_EQ(Screen()->GetSelectedFriend(), c.selected);
        Tap(kBackX, kBackY);
        // Stops here if the screen stayed open, since the next case needs a fresh focus to get its
        // own automatic tap.
        ASSERT_TRUE(Screens().empty());
    }
}

TEST_F(OnlineJoinFriendsMenuTest, RowsWithoutAJoinableFriendDoNothing)
{
    m_service->SetFriends({{"ann", 2}, {"<b>bo</b>", 2}, {"", 2}});
    Open(kScreen);
    // A room without a name matches no friend, not even one whose name is empty.
    m_lobby->SetRooms({{nullptr, "1|0|10|15|1|12|0|0", 1, 12}, {"", "1|0|10|15|1|12|0|0", 1, 12}});
    Frames(2);
    // The tags come back as plain characters, so a name is not read as markup.
    EXPECT_EQ(Row(2), "<b>bo</b> no");
    EXPECT_EQ(Row(3), " no");
    for (const auto& record : Screen()->GetFriends())
        EXPECT_EQ(record.room, -1) << record.name;

    // A tap on an empty row selects nothing; join with a roomless friend only plays its sound.
    Tap(kRowX, RowY(1)); // removes the automatic selection
    Tap(kRowX, RowY(4));
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
    Tap(kRowX, RowY(2));
    EXPECT_EQ(Screen()->GetSelectedFriend(), 1);
    m_lobby->requests.clear();
    calls().clear();
    Tap(kJoinX, kJoinY);
    // Sends the join event directly as well, without relying on the button taking the touch. Tap
    // and event together must give one sound and no request.
    manager->GetEvManager()->AddEvent(kJoinEvent, 2);
    Frames(2);
    EXPECT_TRUE(m_lobby->requests.empty());
    EXPECT_EQ(Top(), kScreen);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_confirm_level"});
}

TEST_F(OnlineJoinFriendsMenuTest, BackReturnsToTheFirstPageNextTime)
{
    // Six rows to a page make 13 friends fill 6 + 6 + 1, so page 3 holds friend12 alone.
    m_service->SetNumberedFriends(13);
    Open(kScreen);
    EXPECT_EQ(Screen()->GetPageCount(), 3);
    Tap(kPreviousX, kArrowY);
    EXPECT_EQ(Text("txt_pages_fiends"), "s1039 3 s1038 3");
    EXPECT_EQ(Row(1), "friend12 no");
    Tap(kNextX, kArrowY);
    EXPECT_EQ(Text("txt_pages_fiends"), "s1039 1 s1038 3");
    // Moves to page 2, so that going back has a page to reset.
    Tap(kNextX, kArrowY);
    struct Case
    {
        const char* name;
        bool deviceKey;
    };
    for (const Case& c : {Case{"back button", false}, Case{"device back", true}})
    {
        SCOPED_TRACE(c.name);
        calls().clear();
        if (c.deviceKey)
        {
            manager->GetEvManager()->AddEvent(442, 2);
            Frames(2);
        }
        else
            Tap(kBackX, kBackY);
        EXPECT_TRUE(Screens().empty());
        // The screen object outlives its place on the stack, so its page can still be read after
        // closing.
        EXPECT_EQ(Screen()->GetCurrentPage(), 0);
        EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
        Open(kScreen);
        EXPECT_EQ(Text("txt_pages_fiends"), "s1039 1 s1038 3");
        // Leaves the first page again for the next case, which would otherwise pass without any
        // reset.
        Tap(kNextX, kArrowY);
    }
}

} // namespace
} // namespace onlinelist_test
