/*
 * Lists the player's friends in pages and sends the selected one a game invitation. The
 * constructor gives the paging base class its event numbers and names the clips of each row; the
 * base class works through the overrides for counting, hiding and drawing friends. GotFocus resets
 * the selection and draws a page, and Act leads to SendInvitation. No copy of the friends is kept:
 * counts, names and states are asked from the friends service each time, so they can differ from
 * one call to the next.
 */
#include "game/mp/screens/OnlineInviteFriendsMenu.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "extern/Zentra/src/Online/Message/ZentraMessage.h"
#include "game/mp/COnline.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/OnlinePaging.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstdio>

namespace
{
const int kFriendsWidget = 18;
// Row r sends 355 + r, so six rows take 355 to 360 and the invite button follows directly at 361.
// A seventh row would collide with it.
const int kFirstRowEvent = 355;
const int kInviteEvent = 361;
const int kPreviousEvent = 362;
const int kNextEvent = 363;
const int kBackEvent = 20;
const int kInvitationSent = 22;
/// Message type of a game invitation; the service carries only its recipient and type.
const int kInvitationType = 8;
const char* const kPageLabel = "txt_pages_igmfiends";

/// Friend states of the friends service that have an icon of their own.
const int kFriendStateOk = 2;
const int kFriendStateUn = 3;
} // namespace

namespace Menus
{
OnlineInviteFriendsMenu::OnlineInviteFriendsMenu()
    : OnlineFriendPagesMenu("OnlineInviteFriendsMenu",
                            sFriendPageSetup{kFirstRowEvent, kInviteEvent, kPreviousEvent, kNextEvent,
                                             kBackEvent, kPageLabel, "sfx_dealer_int_wrong_answer", nullptr})
{
    m_widgetIds.push_back(kFriendsWidget);
    // Rows count from 0 in code but from 1 in the clip names: r = 0 is "btn_tigmfriends_sel1" with
    // event 355, r = 5 is "btn_tigmfriends_sel6" with event 360.
    for (int r = 0; r < kRows; ++r)
    {
        const std::string n = IntToString(r + 1);
        m_widgets.push_back(new FlashButton(("btn_tigmfriends_sel" + n).c_str(), kFirstRowEvent + r, nullptr,
                                            -1, false, false));
        // The strings are assigned by position, so their order must follow the fields of
        // sInviteFieldData; swapping two would compile and show the wrong icon.
        m_rows[r] =
            sInviteFieldData{"txt_tigmfriends_r" + n + "f1", "mc_tigmfriends_sel" + n,
                             "mc_tigmfriends_ok" + n, "mc_tigmfriends_no" + n, "mc_tigmfriends_un" + n};
    }
    m_widgets.push_back(new FlashButton("btn_igm_invite", kInviteEvent, "txt_igm_invite", 258, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_igmfriends_l", kPreviousEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_igmfriends_r", kNextEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_igmback", kBackEvent, "btn_back", 764, false, false));
}

void OnlineInviteFriendsMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* clip : {"widgetIGM", "mc_tigmfriends", kPageLabel, "txt_pages_invitedfiends"})
        manager->SetVisible(clip, true, false);
    // The title uses the same number, 258, that the constructor gives the invite button for its
    // text.
    char title[256];
    CopyWidgetString(title, sizeof(title), 258, false);
    manager->SetText("txt_igm_invite_title", title, false);
    manager->SetVisible("txt_igm_invite_title", true, false);

    SetButtonState(kPreviousEvent, 4);
    SetButtonState(kNextEvent, 4);
    SetButtonState(kInviteEvent, 1);
    // The selection of an earlier visit is dropped before the page is drawn. Pages are counted
    // again on each focus because the friend list may have grown or shrunk since.
    m_selectedFriend = -1;
    DeterminePageCount();
    ShowFriendsPage();

    // LostFocus does not show these four buttons again.
    for (const char* clip : {"btn_shop", "btn_maimmenu_igm", "btn_options", "btn_resume"})
        manager->SetVisible(clip, false, false);
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
}

void OnlineInviteFriendsMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", false, false);
    // The event manager holds a pointer to this menu since GotFocus; clearing it keeps later
    // events from reaching a screen that has lost the focus.
    if (FlashEventManager* events = manager->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void OnlineInviteFriendsMenu::Update()
{
    MenuState::Update();
}

// A missing friend list counts as no friends, so the screen then has no rows to fill.
int OnlineInviteFriendsMenu::FriendCount() const
{
    const ZentraUserFriend* friends = OnlinePaging::FriendList();
    return friends ? friends->GetFriendsCount() : 0;
}

// All three icons are hidden, whichever was on. ShowFriend only switches one on and none off, so a
// row reused without this call could show two states at once.
void OnlineInviteFriendsMenu::HideRow(int row)
{
    FlashManager* manager = FlashManager::GetInstance();
    const sInviteFieldData& clips = m_rows[row];
    for (const std::string* clip :
         {&clips.nameText, &clips.highlight, &clips.iconOk, &clips.iconNo, &clips.iconUn})
        manager->SetVisible(clip->c_str(), false, false);
}

void OnlineInviteFriendsMenu::ShowFriend(int index, int row)
{
    FlashManager* manager = FlashManager::GetInstance();
    const sInviteFieldData& clips = m_rows[row];
    // Friend names come from other players: plain text, never markup.
    manager->SetText(clips.nameText.c_str(), OnlinePaging::FriendName(index).c_str(), false);
    manager->SetVisible(clips.nameText.c_str(), true, false);
    const ZentraUserFriend* friends = OnlinePaging::FriendList();
    // Without a list the state is -1, which falls through to iconNo like every other value except
    // 2 and 3.
    const int state = friends ? friends->GetState(index) : -1;
    const std::string& icon = state == kFriendStateOk   ? clips.iconOk
                              : state == kFriendStateUn ? clips.iconUn
                                                        : clips.iconNo;
    manager->SetVisible(icon.c_str(), true, false);
}

// -1 means no friend is selected. Button state 1 is the disabled one, so the invite button stays
// off until a friend is selected again.
void OnlineInviteFriendsMenu::DeselectOne()
{
    m_selectedFriend = -1;
    SetButtonState(kInviteEvent, 1);
}

void OnlineInviteFriendsMenu::SendInvitation()
{
    ZentraManager* online = ZentraManager::Singleton;
    ZentraMessage* messages = online && online->m_online ? online->m_online->m_message : nullptr;
    // The selection is an index into the service's list, while a message needs a name, so the name
    // is looked up at the moment of sending.
    const std::string recipient = OnlinePaging::FriendName(m_selectedFriend);
    // The friend list can change under the screen, and the messages component exists only while
    // signed in: without both nothing goes out, so the "sent" dialog does not come up either.
    if (!messages || recipient.empty())
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Invitation not sent: %s",
                                  messages ? "the selected friend is no longer listed" : "not signed in");
        return;
    }
    char text[256] = {};
    // `online` needs no check of its own here: `messages` is non-null only when the manager
    // exists. A long user name is cut to fit the buffer.
    std::snprintf(text, sizeof(text), "%s invite you to play game.", online->GetUserName());
    // The reply is not awaited: the dialog comes up at once.
    messages->SendOnlineMessage(recipient.c_str(), kInvitationType, "Invite to play game", text, -1, false);
    OpenConfirmation(kInvitationSent);
}
} // namespace Menus
