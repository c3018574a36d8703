#include "game/mp/screens/OnlineJoinFriendsMenu.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/OnlinePaging.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const int kJoinFriendsWidget = 18;
const int kFirstRowEvent = 366;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kJoinEvent = 372;
const int kPreviousEvent = 373;
const int kNextEvent = 374;
const char* const kPageLabel = "txt_pages_fiends";

CLobbySkin* Lobby()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr;
}
} // namespace

namespace Menus
{
OnlineJoinFriendsMenu::OnlineJoinFriendsMenu() : MenuState("OnlineJoinFriendsMenu")
{
    m_widgetIds.push_back(kJoinFriendsWidget);
    for (int r = 0; r < kRows; ++r)
    {
        const std::string n = IntToString(r + 1);
        m_widgets.push_back(new FlashButton(("btn_tfriends_selection" + n).c_str(), kFirstRowEvent + r,
                                            nullptr, -1, false, false));
        m_rows[r] = sFieldData{"txt_tfriends_r" + n + "f1", "mc_tfriends_selection" + n, "mc_tfriends_ok" + n,
                               "mc_tfriends_no" + n};
    }
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", 86, false, false));
    m_widgets.push_back(new FlashButton("btn_join_friends", kJoinEvent, "txt_join3", 272, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_join_left", kPreviousEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_join_right", kNextEvent, nullptr, -1, false, false));
}

std::string OnlineJoinFriendsMenu::IntToString(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

void OnlineJoinFriendsMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
    manager->SetVisible(kPageLabel, true, false);
    char title[256];
    CopyWidgetString(title, sizeof(title), 1293, false);
    manager->SetText("txt_title_invite", title, false);

    // Ask the lobby for the rooms the friends play in; the search carries no conditions.
    if (CLobbySkin* lobby = Lobby())
    {
        delete lobby->m_filter.query;
        lobby->m_filter.query = new CLobbyParameterAndQuery();
        lobby->SetOnlineState(LOBBY_LIST_FRIEND_ROOMS, LOBBY_IDLE);
        lobby->IsHandleEventFilterRoom_Friend(1);
    }

    m_friends.clear();
    if (const ZentraUserFriend* friends = OnlinePaging::FriendList())
    {
        const int count = std::max(0, friends->GetFriendsCount());
        m_friends.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            sFriendData record;
            record.name = OnlinePaging::FriendName(i);
            record.row = i % OnlinePaging::kRowsPerPage;
            m_friends.push_back(record);
        }
    }

    m_matched = false;
    OnlinePaging::SetButtonState(m_widgets, kPreviousEvent, 4);
    OnlinePaging::SetButtonState(m_widgets, kNextEvent, 4);
    m_selectedFriend = -1;
    OnlinePaging::SetButtonState(m_widgets, kJoinEvent, 1);
    DeterminePageCount();
    ShowFriendsPage();
}

void OnlineJoinFriendsMenu::LostFocus()
{
    MenuState::LostFocus();
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void OnlineJoinFriendsMenu::MatchFriendsToRooms()
{
    CLobbySkin* lobby = Lobby();
    if (!lobby)
        return;
    const int rooms = std::min(lobby->m_roomCount, int{CLobbySkin::kMaxRooms});
    for (sFriendData& record : m_friends)
    {
        // A room without a name, or a friend without one, matches nothing.
        if (record.name.empty())
            continue;
        for (int i = 0; i < rooms; ++i)
        {
            const _ROOM_INFO* room = lobby->m_rooms[i];
            if (room && room->masterName && std::strcmp(room->masterName, record.name.c_str()) == 0)
            {
                record.inGame = true;
                record.room = i;
                break;
            }
        }
    }
}

void OnlineJoinFriendsMenu::Update()
{
    MenuState::Update();
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    CLobbySkin* lobby = Lobby();
    if (m_matched || !lobby || lobby->m_roomCount <= 0)
        return;
    MatchFriendsToRooms();
    ShowFriendsPage();
    m_matched = true;
    // The friend in the first row of the page on screen is selected as if tapped.
    if (OnlinePaging::GetButtonState(m_widgets, kFirstRowEvent) == 0)
        SelectOne(kFirstRowEvent);
}

void OnlineJoinFriendsMenu::ClearScreen()
{
    FlashManager* manager = FlashManager::GetInstance();
    for (int r = 0; r < kRows; ++r)
    {
        const sFieldData& row = m_rows[r];
        for (const std::string* clip : {&row.nameText, &row.highlight, &row.iconInGame, &row.iconNotInGame})
            manager->SetVisible(clip->c_str(), false, false);
        OnlinePaging::SetButtonState(m_widgets, kFirstRowEvent + r, 4);
    }
}

void OnlineJoinFriendsMenu::LeaveScreen()
{
    ClearScreen();
    m_currentPage = 0;
}

void OnlineJoinFriendsMenu::DeterminePageCount()
{
    m_pageCount = OnlinePaging::PageCount(static_cast<int>(m_friends.size()));
    if (m_pageCount >= 2)
        for (int event : {kPreviousEvent, kNextEvent})
        {
            OnlinePaging::SetButtonState(m_widgets, event, 1);
            OnlinePaging::SetButtonState(m_widgets, event, 0);
        }
}

void OnlineJoinFriendsMenu::ShowFriendsPage()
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
    const int count = static_cast<int>(m_friends.size());
    const int first = m_currentPage * OnlinePaging::kRowsPerPage;
    for (int i = first; i < count && i < first + OnlinePaging::kRowsPerPage; ++i)
    {
        const sFriendData& record = m_friends[static_cast<std::size_t>(i)];
        const sFieldData& row = m_rows[record.row];
        OnlinePaging::SetButtonState(m_widgets, kFirstRowEvent + record.row, 0);
        // Friend names come from other players: plain text, never markup.
        manager->SetText(row.nameText.c_str(), record.name.c_str(), false);
        manager->SetVisible(row.nameText.c_str(), true, false);
        manager->SetVisible((record.inGame ? row.iconInGame : row.iconNotInGame).c_str(), true, false);
    }
    manager->SetText(kPageLabel, OnlinePaging::PageLabel(m_currentPage, m_pageCount).c_str(), false);
    manager->SetVisible(kPageLabel, true, false);
}

int OnlineJoinFriendsMenu::GetSelectedFriendIndex(int event) const
{
    if (event < kFirstRowEvent || event >= kFirstRowEvent + kRows)
        return -1;
    const int index = event - kFirstRowEvent + m_currentPage * OnlinePaging::kRowsPerPage;
    return index >= 0 && index < static_cast<int>(m_friends.size()) ? index : -1;
}

void OnlineJoinFriendsMenu::UpdateJoinButton()
{
    const bool joinable =
        m_selectedFriend != -1 && m_friends[static_cast<std::size_t>(m_selectedFriend)].room != -1;
    OnlinePaging::SetButtonState(m_widgets, kJoinEvent, joinable ? 0 : 1);
}

void OnlineJoinFriendsMenu::SelectOne(int event)
{
    const int chosen = GetSelectedFriendIndex(event);
    if (chosen == -1)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    const int row = m_friends[static_cast<std::size_t>(chosen)].row;
    if (chosen == m_selectedFriend)
    {
        manager->SetVisible(m_rows[row].highlight.c_str(), false, false);
        m_selectedFriend = -1;
    }
    else
    {
        manager->SetVisible(m_rows[row].highlight.c_str(), true, false);
        if (m_selectedFriend != -1)
            manager->SetVisible(
                m_rows[m_friends[static_cast<std::size_t>(m_selectedFriend)].row].highlight.c_str(), false,
                false);
        m_selectedFriend = chosen;
    }
    UpdateJoinButton();
}

void OnlineJoinFriendsMenu::DeselectOne()
{
    if (m_selectedFriend == -1)
        return;
    m_selectedFriend = -1;
    OnlinePaging::SetButtonState(m_widgets, kJoinEvent, 1);
}

void OnlineJoinFriendsMenu::JoinSelectedFriend()
{
    PlayMenuSound("sfx_menu_confirm_level");
    if (m_selectedFriend == -1)
        return;
    const int room = m_friends[static_cast<std::size_t>(m_selectedFriend)].room;
    if (room == -1)
        return;
    CLobbySkin* lobby = Lobby();
    // The join request takes an index into the lobby's list: the room must still be listed.
    if (!lobby || room >= lobby->m_roomCount || room >= CLobbySkin::kMaxRooms || !lobby->m_rooms[room])
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Join friend: room %d is no longer listed", room);
        return;
    }
    char playerText[20] = {};
    std::snprintf(playerText, sizeof(playerText), "%s", OnlinePaging::JoinPlayerText().c_str());
    lobby->SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
    lobby->IsHandleEventJoinRoom(room, 3, playerText);
    if (MpManager::Singleton)
        MpManager::Singleton->m_quickPlay = false;
    FlashManager::GetInstance()->PushMenu("OnlineConnectToServer", false);
}

void OnlineJoinFriendsMenu::TurnPage(int step, int event)
{
    PlayMenuSound("sfx_menu_confirm");
    m_currentPage += step;
    ShowFriendsPage();
    OnlinePaging::SetButtonState(m_widgets, event, 0);
    DeselectOne();
}

void OnlineJoinFriendsMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    const int id = event.m_eventId;
    if (id == kBackEvent || id == kDeviceBackEvent)
    {
        LeaveScreen();
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
    }
    else if (id >= kFirstRowEvent && id < kFirstRowEvent + kRows)
        SelectOne(id);
    else if (id == kJoinEvent)
        JoinSelectedFriend();
    else if (id == kPreviousEvent)
        TurnPage(-1, kPreviousEvent);
    else if (id == kNextEvent)
        TurnPage(1, kNextEvent);
}
} // namespace Menus
