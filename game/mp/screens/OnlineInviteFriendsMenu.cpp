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
const int kFirstRowEvent = 355;
const int kInviteEvent = 361;
const int kPreviousEvent = 362;
const int kNextEvent = 363;
const int kBackEvent = 20;
const int kDeviceBackEvent = 442;
const int kInvitationSent = 22;
/// Message type of a game invitation; the service carries only its recipient and type.
const int kInvitationType = 8;
const char* const kPageLabel = "txt_pages_igmfiends";

/// Friend states of the friends service that have an icon of their own.
const int kFriendStateOk = 2;
const int kFriendStateUn = 3;

int FriendCount()
{
    const ZentraUserFriend* friends = Menus::OnlinePaging::FriendList();
    return friends ? friends->GetFriendsCount() : 0;
}
} // namespace

namespace Menus
{
OnlineInviteFriendsMenu::OnlineInviteFriendsMenu() : MenuState("OnlineInviteFriendsMenu")
{
    m_widgetIds.push_back(kFriendsWidget);
    for (int r = 0; r < kRows; ++r)
    {
        const std::string n = IntToString(r + 1);
        m_widgets.push_back(new FlashButton(("btn_tigmfriends_sel" + n).c_str(), kFirstRowEvent + r, nullptr,
                                            -1, false, false));
        m_rows[r] =
            sInviteFieldData{"txt_tigmfriends_r" + n + "f1", "mc_tigmfriends_sel" + n,
                             "mc_tigmfriends_ok" + n, "mc_tigmfriends_no" + n, "mc_tigmfriends_un" + n};
    }
    m_widgets.push_back(new FlashButton("btn_igm_invite", kInviteEvent, "txt_igm_invite", 258, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_igmfriends_l", kPreviousEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_igmfriends_r", kNextEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_igmback", kBackEvent, "btn_back", 764, false, false));
}

std::string OnlineInviteFriendsMenu::IntToString(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

void OnlineInviteFriendsMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* clip : {"widgetIGM", "mc_tigmfriends", kPageLabel, "txt_pages_invitedfiends"})
        manager->SetVisible(clip, true, false);
    char title[256];
    CopyWidgetString(title, sizeof(title), 258, false);
    manager->SetText("txt_igm_invite_title", title, false);
    manager->SetVisible("txt_igm_invite_title", true, false);

    OnlinePaging::SetButtonState(m_widgets, kPreviousEvent, 4);
    OnlinePaging::SetButtonState(m_widgets, kNextEvent, 4);
    OnlinePaging::SetButtonState(m_widgets, kInviteEvent, 1);
    m_selectedFriend = -1;
    DeterminePageCount();
    ShowFriendsPage();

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

void OnlineInviteFriendsMenu::ClearScreen()
{
    FlashManager* manager = FlashManager::GetInstance();
    for (int r = 0; r < kRows; ++r)
    {
        const sInviteFieldData& row = m_rows[r];
        for (const std::string* clip : {&row.nameText, &row.highlight, &row.iconOk, &row.iconNo, &row.iconUn})
            manager->SetVisible(clip->c_str(), false, false);
        OnlinePaging::SetButtonState(m_widgets, kFirstRowEvent + r, 4);
    }
}

void OnlineInviteFriendsMenu::LeaveScreen()
{
    ClearScreen();
    m_currentPage = 0;
}

void OnlineInviteFriendsMenu::DeterminePageCount()
{
    m_pageCount = OnlinePaging::PageCount(FriendCount());
    if (m_pageCount >= 2)
        for (int event : {kPreviousEvent, kNextEvent})
        {
            OnlinePaging::SetButtonState(m_widgets, event, 1);
            OnlinePaging::SetButtonState(m_widgets, event, 0);
        }
}

void OnlineInviteFriendsMenu::ShowFriendsPage()
{
    FlashManager* manager = FlashManager::GetInstance();
    if (m_pageCount < 1)
    {
        ClearScreen();
        manager->SetVisible(kPageLabel, false, false);
        return;
    }
    m_currentPage = OnlinePaging::WrapPage(m_currentPage, m_pageCount);
    ClearScreen();
    const ZentraUserFriend* friends = OnlinePaging::FriendList();
    const int count = FriendCount();
    const int first = m_currentPage * OnlinePaging::kRowsPerPage;
    for (int i = first; i < count && i < first + OnlinePaging::kRowsPerPage; ++i)
    {
        const int r = i - first;
        const sInviteFieldData& row = m_rows[r];
        OnlinePaging::SetButtonState(m_widgets, kFirstRowEvent + r, 0);
        // Friend names come from other players: plain text, never markup.
        manager->SetText(row.nameText.c_str(), OnlinePaging::FriendName(i).c_str(), false);
        manager->SetVisible(row.nameText.c_str(), true, false);
        const int state = friends ? friends->GetState(i) : -1;
        const std::string& icon = state == kFriendStateOk   ? row.iconOk
                                  : state == kFriendStateUn ? row.iconUn
                                                            : row.iconNo;
        manager->SetVisible(icon.c_str(), true, false);
    }
    manager->SetText(kPageLabel, OnlinePaging::PageLabel(m_currentPage, m_pageCount).c_str(), false);
    manager->SetVisible(kPageLabel, true, false);
}

int OnlineInviteFriendsMenu::GetSelectedFriendIndex(int event) const
{
    if (event < kFirstRowEvent || event >= kFirstRowEvent + kRows)
        return -1;
    const int index = event - kFirstRowEvent + m_currentPage * OnlinePaging::kRowsPerPage;
    return index >= 0 && index < FriendCount() ? index : -1;
}

void OnlineInviteFriendsMenu::SelectOne(int event)
{
    const int chosen = GetSelectedFriendIndex(event);
    if (chosen == -1)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    const int rows = OnlinePaging::kRowsPerPage;
    if (chosen == m_selectedFriend)
    {
        manager->SetVisible(m_rows[chosen % rows].highlight.c_str(), false, false);
        m_selectedFriend = -1;
        OnlinePaging::SetButtonState(m_widgets, kInviteEvent, 1);
        return;
    }
    manager->SetVisible(m_rows[chosen % rows].highlight.c_str(), true, false);
    if (m_selectedFriend != -1)
        manager->SetVisible(m_rows[m_selectedFriend % rows].highlight.c_str(), false, false);
    m_selectedFriend = chosen;
    OnlinePaging::SetButtonState(m_widgets, kInviteEvent, 0);
}

void OnlineInviteFriendsMenu::DeselectOne()
{
    m_selectedFriend = -1;
    OnlinePaging::SetButtonState(m_widgets, kInviteEvent, 1);
}

void OnlineInviteFriendsMenu::SendInvitation()
{
    ZentraManager* online = ZentraManager::Singleton;
    ZentraMessage* messages = online && online->m_online ? online->m_online->m_message : nullptr;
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
    std::snprintf(text, sizeof(text), "%s invite you to play game.", online->GetUserName());
    // The reply is not awaited: the dialog comes up at once.
    messages->SendOnlineMessage(recipient.c_str(), kInvitationType, "Invite to play game", text, -1, false);
    OpenConfirmation(kInvitationSent);
}

void OnlineInviteFriendsMenu::TurnPage(int step, int event)
{
    m_currentPage += step;
    ShowFriendsPage();
    OnlinePaging::SetButtonState(m_widgets, event, 0);
    DeselectOne();
}

void OnlineInviteFriendsMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    const int id = event.m_eventId;
    if (id == kBackEvent || id == kDeviceBackEvent)
    {
        LeaveScreen();
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        FlashManager::GetInstance()->PopMenu(false);
    }
    else if (id >= kFirstRowEvent && id < kFirstRowEvent + kRows)
        SelectOne(id);
    else if (id == kInviteEvent)
        SendInvitation();
    else if (id == kPreviousEvent)
        TurnPage(-1, kPreviousEvent);
    else if (id == kNextEvent)
        TurnPage(1, kNextEvent);
}
} // namespace Menus
