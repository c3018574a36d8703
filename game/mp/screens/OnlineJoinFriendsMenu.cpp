/*
 * Shows which friends are in a lobby room and joins the room of the selected one. GotFocus asks
 * the lobby for rooms and copies the friend names into m_friends; the rooms are picked up later,
 * so Update looks each frame until the list has entries, then matches names to rooms once. From
 * then on a friend's record holds the index of his room, which decides the icon, whether join is
 * enabled and what JoinSelectedFriend joins. Paging and selection come from the base class, which
 * reads m_friends through the overrides.
 */
#include "game/mp/screens/OnlineJoinFriendsMenu.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/screens/OnlineGameMenu.h"
#include "game/mp/screens/OnlinePaging.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kJoinFriendsWidget = 18;
// Six rows use events 366 to 371, directly before the join button's 372, so the number of rows
// cannot grow without moving the others.
const int kFirstRowEvent = 366;
const int kBackEvent = 227;
const int kJoinEvent = 372;
const int kPreviousEvent = 373;
const int kNextEvent = 374;
const char* const kPageLabel = "txt_pages_fiends";

} // namespace

namespace Menus
{
OnlineJoinFriendsMenu::OnlineJoinFriendsMenu()
    : OnlineFriendPagesMenu("OnlineJoinFriendsMenu",
                            sFriendPageSetup{kFirstRowEvent, kJoinEvent, kPreviousEvent, kNextEvent,
                                             kBackEvent, kPageLabel, "sfx_menu_back", "sfx_menu_confirm"})
{
    m_widgetIds.push_back(kJoinFriendsWidget);
    for (int r = 0; r < kRows; ++r)
    {
        const std::string n = IntToString(r + 1);
        m_widgets.push_back(new FlashButton(("btn_tfriends_selection" + n).c_str(), kFirstRowEvent + r,
                                            nullptr, -1, false, false));
        // Assigned by position: name, highlight, in-game icon, not-in-game icon, as sFieldData
        // declares them.
        m_rows[r] = sFieldData{"txt_tfriends_r" + n + "f1", "mc_tfriends_selection" + n, "mc_tfriends_ok" + n,
                               "mc_tfriends_no" + n};
    }
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", 86, false, false));
    m_widgets.push_back(new FlashButton("btn_join_friends", kJoinEvent, "txt_join3", 272, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_join_left", kPreviousEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_join_right", kNextEvent, nullptr, -1, false, false));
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
    if (CLobbySkin* lobby = CurrentLobby())
    {
        // The filter holds a plain pointer, so the query of the previous search is deleted before
        // a new one takes its place; otherwise each visit would lose an object.
        delete lobby->m_filter.query;
        lobby->m_filter.query = new CLobbyParameterAndQuery();
        lobby->SetOnlineState(LOBBY_LIST_FRIEND_ROOMS, LOBBY_IDLE);
        lobby->IsHandleEventFilterRoom_Friend(1);
    }

    m_friends.clear();
    if (const ZentraUserFriend* friends = OnlinePaging::FriendList())
    {
        // A negative count would become a huge size in the reserve call below, so it is raised to
        // 0.
        const int count = std::max(0, friends->GetFriendsCount());
        m_friends.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            sFriendData record;
            record.name = OnlinePaging::FriendName(i);
            // With six rows to a page, friend 7 goes to row 1 of the second page. The record's
            // room stays -1 until MatchFriendsToRooms finds one.
            record.row = i % OnlinePaging::kRowsPerPage;
            m_friends.push_back(record);
        }
    }

    // Makes Update match again for the new copy of the friends, whose records all start without a
    // room.
    m_matched = false;
    SetButtonState(kPreviousEvent, 4);
    SetButtonState(kNextEvent, 4);
    m_selectedFriend = -1;
    SetButtonState(kJoinEvent, 1);
    // FriendCount answers from m_friends, so the copy above has to be complete before pages are
    // counted and drawn. This first drawing shows everyone as not in a game.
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
    CLobbySkin* lobby = CurrentLobby();
    if (!lobby)
        return;
    // The reported count is capped at the size of the room array so the loop stays inside it. The
    // braces make a temporary int, since std::min takes references and needs both arguments of one
    // type.
    const int rooms = std::min(lobby->m_roomCount, int{CLobbySkin::kMaxRooms});
    for (sFriendData& record : m_friends)
    {
        // A room without a name, or a friend without one, matches nothing.
        if (record.name.empty())
            continue;
        for (int i = 0; i < rooms; ++i)
        {
            const _ROOM_INFO* room = lobby->m_rooms[i];
            // Names must match exactly, including case. The first hit ends the search: if rooms 2
            // and 5 both carry the name, the friend gets room 2.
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
    // Any result but 0 ends the frame here, before the room list is looked at.
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    CLobbySkin* lobby = CurrentLobby();
    // An empty list is not taken as an answer: m_matched stays false and the next frame looks
    // again.
    if (m_matched || !lobby || lobby->m_roomCount <= 0)
        return;
    MatchFriendsToRooms();
    // The page drawn by GotFocus still has the old icons, so it is drawn again after matching.
    // Selecting comes last because CanAct needs the room index the match has just stored.
    ShowFriendsPage();
    m_matched = true;
    // The friend in the first row of the page on screen is selected as if tapped.
    if (OnlinePaging::GetButtonState(m_widgets, kFirstRowEvent) == 0)
        SelectOne(kFirstRowEvent);
}

void OnlineJoinFriendsMenu::HideRow(int row)
{
    FlashManager* manager = FlashManager::GetInstance();
    const sFieldData& clips = m_rows[row];
    for (const std::string* clip :
         {&clips.nameText, &clips.highlight, &clips.iconInGame, &clips.iconNotInGame})
        manager->SetVisible(clip->c_str(), false, false);
}

// `index` counts through all friends and is not checked, so it must be below FriendCount(); `row`
// is the place on the page. One icon is switched on and none off, which relies on HideRow having
// cleared the row.
void OnlineJoinFriendsMenu::ShowFriend(int index, int row)
{
    FlashManager* manager = FlashManager::GetInstance();
    const sFriendData& record = m_friends[static_cast<std::size_t>(index)];
    const sFieldData& clips = m_rows[row];
    // Friend names come from other players: plain text, never markup.
    manager->SetText(clips.nameText.c_str(), record.name.c_str(), false);
    manager->SetVisible(clips.nameText.c_str(), true, false);
    manager->SetVisible((record.inGame ? clips.iconInGame : clips.iconNotInGame).c_str(), true, false);
}

void OnlineJoinFriendsMenu::DeselectOne()
{
    // With nothing selected the join button's state is left alone.
    if (m_selectedFriend == -1)
        return;
    m_selectedFriend = -1;
    SetButtonState(kJoinEvent, 1);
}

void OnlineJoinFriendsMenu::JoinSelectedFriend()
{
    PlayMenuSound("sfx_menu_confirm_level");
    if (m_selectedFriend == -1)
        return;
    // This index was stored when the rooms were matched, and the lobby's list may have changed
    // since. With 4 rooms listed now, a stored 4 is refused, as valid indices end at 3.
    const int room = m_friends[static_cast<std::size_t>(m_selectedFriend)].room;
    if (room == -1)
        return;
    CLobbySkin* lobby = CurrentLobby();
    // The join request takes an index into the lobby's list: the room must still be listed.
    if (!lobby || room >= lobby->m_roomCount || room >= CLobbySkin::kMaxRooms || !lobby->m_rooms[room])
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Join friend: room %d is no longer listed", room);
        return;
    }
    // False marks this as an ordinary join, not a quick match.
    JoinListedRoom(*lobby, room, false);
}
} // namespace Menus
