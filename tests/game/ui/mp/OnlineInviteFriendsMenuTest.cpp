/*
 * Drives the in-match friend invitation screen with taps at fixed movie coordinates and checks
 * what it then shows, selects, plays and sends. A test first gives the scripted service its
 * friends, then calls Open, which goes through the in-game menu as a player would. After that it
 * taps and reads the result back through small helpers that turn clips, texts and recorded calls
 * into values that can be compared. The online manager and the script built on it are shared by
 * the fixture and made afresh for each test.
 */
#include "tests/game/ui/ingame/MpMenuFixture.h"
#include "tests/game/ui/mp/FriendServiceScript.h"

#include "extern/Zentra/src/Online/Message/ZentraMessage.h"
#include "game/mp/screens/OnlineInviteFriendsMenu.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/MenuStateMakers.h"

namespace mpmenu_test
{
namespace
{

using friends_test::FriendServiceScript;
using friends_test::SFriend;

// Touch points: the centres of what the movie areas place.
const int kInviteFriendsX = 80, kInviteFriendsY = 325; // the in-game menu's button
const int kBackX = 80, kBackY = 560;                   // "btn_igmback"
const int kInviteX = 925, kInviteY = 560;
const int kPreviousX = 270, kNextX = 830, kArrowY = 270;
const int kRowX = 550;
// Rows count from 1, so row 1 is tapped at y 130 and row 6 at y 380.
int RowY(int row)
{
    return 80 + row * 50;
}

// Event ids tell the screen's buttons apart, both when a widget is looked up and when an event is
// queued by hand.
const int kInviteEvent = 361, kPreviousEvent = 362, kNextEvent = 363;
const char* const kScreen = "OnlineInviteFriendsMenu";

class OnlineInviteFriendsMenuTest : public MpMenuFixture
{
protected:
    void RegisterScreens() override
    {
        UI_RegisterMenuStateMaker(kScreen,
                                  []() -> MenuState* { return new Menus::OnlineInviteFriendsMenu(); });
    }
    void SetUp() override
    {
        // The base fixture comes up first, and the script takes a reference to the manager, so the
        // manager must exist before it.
        MpMenuFixture::SetUp();
        m_online = std::make_unique<ZentraManager>();
        m_service = std::make_unique<FriendServiceScript>(*m_online);
        StartMatch(1);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the script goes before the manager it refers to.
        m_service.reset();
        m_online.reset();
        MpMenuFixture::TearDown();
    }

    /// Opens the screen the way the player does: the in-game menu's invite button.
    void Open()
    {
        manager->PushMenu("MpInGameMenu");
        Frames(10);
        Tap(kInviteFriendsX, kInviteFriendsY);
        ASSERT_EQ(Screens().back(), kScreen);
        // Drops the calls made while opening, so Sounds reports only what the test itself causes.
        calls().clear();
    }
    // Looks the screen up by name and not as the top of the stack, so it can still be read after
    // Back has left it. The cast relies on the maker registered under the same name.
    Menus::OnlineInviteFriendsMenu* Screen() const
    {
        return static_cast<Menus::OnlineInviteFriendsMenu*>(manager->GetMenuFX()->GetState(kScreen));
    }
    // Gives -1 when no widget has the event id, which keeps a missing button apart from the states
    // 0, 1 and 4 that the tests expect.
    int ButtonState(int event) const
    {
        for (FlashEventableObject* widget : Screen()->GetWidgets())
            if (widget->GetEventId() == event)
                return widget->GetState();
        return -1;
    }
    /// Row n's name, or "(hidden)", and the icons it shows ("ok", "no", "un", in that order).
    std::string Row(int n) const
    {
        // Icons are added even when the name is hidden, so a result of exactly "(hidden)" also
        // proves that no icon was left behind.
        const std::string suffix = std::to_string(n);
        const std::string name = "txt_tigmfriends_r" + suffix + "f1";
        std::string shown = Visible(name.c_str()) ? Text(name.c_str()) : std::string("(hidden)");
        for (const char* icon : {"ok", "no", "un"})
            if (Visible(("mc_tigmfriends_" + std::string(icon) + suffix).c_str()))
                shown += std::string(" ") + icon;
        return shown;
    }
    // Collects every highlighted row instead of the first, so a stale second highlight fails the
    // comparison.
    std::vector<int> Highlights() const
    {
        std::vector<int> rows;
        for (int n = 1; n <= 6; ++n)
            if (Visible(("mc_tigmfriends_sel" + std::to_string(n)).c_str()))
                rows.push_back(n);
        return rows;
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> sounds;
        for (const std::string& call : calls())
            if (call.compare(0, 5, "play ") == 0)
                sounds.push_back(call);
        return sounds;
    }

    std::unique_ptr<ZentraManager> m_online;
    std::unique_ptr<FriendServiceScript> m_service;
};

TEST_F(OnlineInviteFriendsMenuTest, ListsFriendsSixToAPageWithTheirStatusIcons)
{
    // States 2 and 3 have icons of their own; any other state shows the "no" icon.
    m_service->SetFriends(
        {{"ann", 3}, {"bo", 2}, {"cy", 0}, {"<b>di</b>", 5}, {"ed", 2}, {"fay", 2}, {"gus", 2}});
    Open();
    EXPECT_EQ(Screen()->GetPageCount(), 2);
    for (const char* clip : {"mc_tigmfriends", "txt_pages_invitedfiends", "txt_igm_invite_title"})
        EXPECT_TRUE(Visible(clip)) << clip;
    for (const char* clip : {"btn_shop", "btn_maimmenu_igm", "btn_options", "btn_resume"})
        EXPECT_FALSE(Visible(clip)) << clip;
    EXPECT_EQ(Text("txt_igm_invite_title"), "s258");
    // Seven friends at six to a page make two pages. The text counts pages from 1, while
    // GetCurrentPage counts from 0.
    EXPECT_EQ(Text("txt_pages_igmfiends"), "s1039 1 s1038 2");
    EXPECT_EQ(ButtonState(kPreviousEvent), 0);
    EXPECT_EQ(ButtonState(kNextEvent), 0);
    EXPECT_EQ(ButtonState(kInviteEvent), 1);
    // Friend "cy" with state 0 and the fourth friend with state 5 both fall back to "no". The tags
    // in the fourth name must appear as plain characters.
    const char* const page1[] = {"ann un", "bo ok", "cy no", "<b>di</b> no", "ed ok", "fay ok"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Row(n), page1[n - 1]) << n;

    // Page 2 holds friend 7 in row 1 only; the row that showed "un" now shows only "ok". The arrows
    // play no sound and the pages wrap both ways.
    Tap(kNextX, kArrowY);
    EXPECT_EQ(Text("txt_pages_igmfiends"), "s1039 2 s1038 2");
    EXPECT_EQ(Row(1), "gus ok");
    for (int n = 2; n <= 6; ++n)
        EXPECT_EQ(Row(n), "(hidden)") << n;
    EXPECT_EQ(ButtonState(356), 4);
    EXPECT_EQ(ButtonState(kNextEvent), 0);
    // Next on the last page leads to the first, and Previous on the first leads to the last.
    Tap(kNextX, kArrowY);
    EXPECT_EQ(Row(1), "ann un");
    Tap(kPreviousX, kArrowY);
    EXPECT_EQ(Row(1), "gus ok");
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(OnlineInviteFriendsMenuTest, NoFriendsLeaveEverythingHidden)
{
    Open();
    EXPECT_EQ(Screen()->GetPageCount(), 0);
    EXPECT_FALSE(Visible("txt_pages_igmfiends"));
    EXPECT_EQ(ButtonState(kPreviousEvent), 4);
    EXPECT_EQ(ButtonState(kNextEvent), 4);
    // Without friends the invite button has state 1, the same as when nobody is selected, while
    // the arrows go to state 4.
    EXPECT_EQ(ButtonState(kInviteEvent), 1);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Row(n), "(hidden)") << n;
    Tap(kRowX, RowY(1));
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
}

TEST_F(OnlineInviteFriendsMenuTest, OneFriendAtATimeIsSelected)
{
    m_service->SetNumberedFriends(9);
    Open();
    Tap(kRowX, RowY(1));
    EXPECT_EQ(Screen()->GetSelectedFriend(), 0);
    EXPECT_EQ(Highlights(), std::vector<int>{1});
    EXPECT_EQ(ButtonState(kInviteEvent), 0);
    Tap(kRowX, RowY(4));
    EXPECT_EQ(Screen()->GetSelectedFriend(), 3);
    EXPECT_EQ(Highlights(), std::vector<int>{4});
    // A second tap on the selected row clears the selection.
    Tap(kRowX, RowY(4));
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
    EXPECT_TRUE(Highlights().empty());
    EXPECT_EQ(ButtonState(kInviteEvent), 1);

    // Turning the page clears a selection; page 2 holds three friends, so row 4 does nothing.
    Tap(kRowX, RowY(2));
    Tap(kNextX, kArrowY);
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
    EXPECT_TRUE(Highlights().empty());
    EXPECT_EQ(ButtonState(kInviteEvent), 1);
    // Queued directly, the event reaches the screen without a tap on the button. Row 4 of page 2
    // would be index 6 + 3 = 9, one past the last friend, 8.
    manager->GetEvManager()->AddEvent(358, 2); // row 4, as if its hidden button were tapped
    Frames(2);
    EXPECT_EQ(Screen()->GetSelectedFriend(), -1);
    Tap(kRowX, RowY(3));
    // The selection is an index into the whole list, not the page: 6 friends on page 1 plus row 3
    // gives 8.
    EXPECT_EQ(Screen()->GetSelectedFriend(), 8);
    EXPECT_TRUE(Sounds().empty());
}

// The invitation names the friend and type 8 only: its title and text stay on the device.
TEST_F(OnlineInviteFriendsMenuTest, InvitesTheSelectedFriendAndConfirms)
{
    m_service->SetFriends({{"ann", 2}, {"bob", 3}});
    Open();
    Tap(kRowX, RowY(2));
    // The script is told to expect a request before the tap that causes it; Finish later returns
    // the text that was sent.
    m_service->ExpectRequest();
    Tap(kInviteX, kInviteY);
    ASSERT_EQ(Screens().back(), "ConfrimForActionMenuState");
    EXPECT_EQ(manager->ConfrimForActionMenu()->GetConfirmActionType(), 22);
    // Fields l and o go out empty, and n carries the name from the selected row.
    EXPECT_EQ(m_service->Finish(*m_online->m_online->m_message), "f|77|i|777|u|UID42|t|8|l||o||n|bob|");
    // The selection outlives the invitation.
    EXPECT_EQ(Screen()->GetSelectedFriend(), 1);

    // Signed out in the meantime: nothing goes out and no dialog claims it did.
    manager->PopMenu();
    Frames(2);
    ASSERT_EQ(Screens().back(), kScreen);
    // The pointer is cleared along with the delete because the screen and TearDown go on using the
    // manager. Friend 1 is still selected, so a missing selection is not what stops this
    // invitation.
    delete m_online->m_online;
    m_online->m_online = nullptr;
    Tap(kInviteX, kInviteY);
    EXPECT_EQ(Screens().back(), kScreen);
}

TEST_F(OnlineInviteFriendsMenuTest, BackReturnsToTheInGameMenuAndTheFirstPage)
{
    m_service->SetNumberedFriends(7);
    struct Case
    {
        const char* name;
        bool deviceKey;
    };
    for (const Case& c : {Case{"back button", false}, Case{"device back", true}})
    {
        SCOPED_TRACE(c.name);
        Open();
        // In the second round this also shows that page 2, open when the first round ended, was
        // not kept.
        EXPECT_EQ(Text("txt_pages_igmfiends"), "s1039 1 s1038 2");
        Tap(kNextX, kArrowY);
        Tap(kRowX, RowY(1));
        // Leaves only the sound of going back to be compared below.
        calls().clear();
        if (c.deviceKey)
            Key(442);
        else
            Tap(kBackX, kBackY);
        EXPECT_EQ(Screens().back(), "MpInGameMenu");
        EXPECT_EQ(Screen()->GetCurrentPage(), 0);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});
        // Removes the in-game menu too, since Open pushes it again in the next round.
        manager->PopMenu();
        Frames(2);
    }
}

} // namespace
} // namespace mpmenu_test
