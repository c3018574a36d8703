/*
 * Lists the rooms a lobby search found and lets the player page through them, refresh and join. A
 * search only starts the query; the rooms appear later in the lobby's own list, so the per-frame
 * update waits for a non-zero room count and then builds the table once. The page count has to be
 * worked out before a page is drawn, because a count below one makes the drawing code clear the
 * table instead. The selected room is kept as an index into the lobby's list, which can change
 * between frames, so it is checked again before a join.
 */
#include "game/mp/screens/OnlineServerList.h"

#include "game/level/LevelInfo.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/screens/OnlineGameMenu.h"
#include "game/mp/screens/OnlinePaging.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashJoinGameTable.h"

#include <algorithm>
#include <string>

namespace
{
const int kListWidget = 24;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kTableEvent = 401;
const int kJoinEvent = 432;
const int kRefreshEvent = 433;
const int kPreviousEvent = 434;
const int kNextEvent = 435;
const char* const kPageLabel = "txt_pages_online";

struct SColumnTitle
{
    const char* clip;
    int stringId;
};
const SColumnTitle kColumnTitles[] = {{"txt_title_host_online", 735},
                                      {"txt_title_map_online", 815},
                                      {"txt_title_players_online", 740},
                                      {"txt_title_type_online", 816}};

// Returns a copy of the local buffer. Callers pass the result's c_str() straight into a call,
// since the temporary string dies at the end of that statement.
std::string StringText(int id)
{
    char text[256];
    CopyWidgetString(text, sizeof(text), id, false);
    return text;
}

/// The fields a row shows of a room's game text, read as "%d|%d|%d|%d|%d|%d" reads them. The text
/// is peer data: a field that is not there (or a number past the int range, where the read stops)
/// keeps its fallback: game type 0, the lobby's own player limit for the maximum, and an empty map
/// cell, which a map outside the map table also gets.
struct SRoomRow
{
    std::string map;
    int maxPlayers = 0;
    int gameType = 0;
};

SRoomRow ReadRoomRow(const _ROOM_INFO& room)
{
    SRoomRow row;
    row.maxPlayers = room.playerLimit;
    int values[6] = {};
    // The count tells how many leading fields were read, so each value is used only once its
    // position is reached. For "1|2" it is 2: the game type becomes 1, map 2 is looked up, and the
    // maximum stays at the lobby's limit.
    const int read = Menus::ScanRoomGameText(room.gameParam, values);
    if (read >= 1)
        row.gameType = values[0];
    if (read >= 2)
        if (const SLevelInfo* level = GetLevelInfoMP(values[1]))
            row.map = StringText(level->titleId);
    if (read >= 6)
        row.maxPlayers = values[5];
    return row;
}
} // namespace

namespace Menus
{
OnlineServerList::OnlineServerList() : MenuState("OnlineServerList")
{
    m_widgetIds.push_back(kListWidget);
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", 86, false, false));
    m_widgets.push_back(new FlashButton("btn_online_join1", kJoinEvent, "txt_join2", 272, false, false));
    m_joinIndex = 1;
    m_widgets.push_back(new FlashButton("btn_arrow_online_left", kPreviousEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_online_right", kNextEvent, nullptr, -1, false, false));
    m_widgets.push_back(
        new FlashButton("btn_online_refresh", kRefreshEvent, "txt_refresh2", 270, false, false));
    // The table is also pushed into the widget list below, so the list holds one entry that is not
    // a button; ButtonOf relies on this pointer to skip it.
    m_table = new FlashJoinGameTable("tonline", "mc_tonline", kTableEvent, 6);
    m_widgets.push_back(m_table);
}

// Finds a button by the event it sends, or null when none does. The cast holds only because every
// widget here except the table is a FlashButton; another kind of widget in the list would have to
// be excluded as well.
FlashButton* OnlineServerList::ButtonOf(int event) const
{
    for (FlashEventableObject* widget : m_widgets)
        if (widget != m_table && widget->GetEventId() == event)
            return static_cast<FlashButton*>(widget);
    return nullptr;
}

void OnlineServerList::LocalizePage()
{
    FlashManager* manager = FlashManager::GetInstance();
    for (const SColumnTitle& title : kColumnTitles)
    {
        manager->SetText(title.clip, StringText(title.stringId).c_str(), false);
        manager->SetVisible(title.clip, true, false);
    }
    manager->SetText("txt_jointitle", StringText(162).c_str(), false);
    manager->SetVisible("title_localjoin", true, false);
}

void OnlineServerList::ShowTexts()
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetText("txt_refresh2", StringText(270).c_str(), false);
    manager->SetVisible("btn_online_refresh", true, false);
    manager->SetText("txt_join2", StringText(272).c_str(), false);
    manager->SetVisible("btn_online_join1", true, false);
}

// Starts a search and returns without waiting for rooms. The friends list is asked for only when
// the manager exists and has its flag set; without a manager the general search runs. Without a
// lobby nothing happens.
void OnlineServerList::SearchRooms()
{
    CLobbySkin* lobby = CurrentLobby();
    if (!lobby)
        return;
    if (MpManager::Singleton && MpManager::Singleton->m_friendsOnly)
    {
        lobby->SetOnlineState(LOBBY_LIST_FRIEND_ROOMS, LOBBY_IDLE);
        lobby->IsHandleEventFilterRoom_Friend(1);
    }
    else
    {
        lobby->SetOnlineState(LOBBY_LIST_ROOMS, LOBBY_IDLE);
        lobby->IsHandleEventFilterRoom_Condition();
    }
}

void OnlineServerList::GotFocus()
{
    MenuState::GotFocus();
    LocalizePage();
    m_textsFlag = 1;
    // The arrows stay in state 4 until DeterminePageCount finds at least two pages and puts them
    // in state 0.
    for (int event : {kPreviousEvent, kNextEvent})
        if (FlashButton* arrow = ButtonOf(event))
            arrow->SetState(4);
    if (FlashButton* join = ButtonOf(kJoinEvent))
        join->SetState(1);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible(kPageLabel, false, false);
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
    SearchRooms();
    m_listShown = false;
    // With no pages, the first ShowTablePage empties the table and hides the page label, so rows
    // from an earlier visit do not linger. The second pass below then draws whatever rooms the
    // lobby already holds. The current page is not reset, only wrapped when drawn.
    m_pageCount = 0;
    ShowTablePage();
    DeterminePageCount();
    m_table->SetVisible(false);
    ShowTablePage();
}

void OnlineServerList::LostFocus()
{
    MenuState::LostFocus();
    // Detaches this screen from the event manager, so that it gets no more events once it has lost
    // focus.
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
    if (IShopServices* shop = IShopServices::Get())
        shop->SetMenuReturnTarget(0);
}

void OnlineServerList::DeterminePageCount()
{
    CLobbySkin* lobby = CurrentLobby();
    m_pageCount = OnlinePaging::PageCount(lobby ? lobby->m_roomCount : 0);
    if (m_pageCount >= 2)
        for (int event : {kPreviousEvent, kNextEvent})
            if (FlashButton* arrow = ButtonOf(event))
                arrow->SetState(0);
}

// Redraws the table from the lobby's list as it is now. m_pageCount must be up to date: below one,
// the table is only cleared.
void OnlineServerList::ShowTablePage()
{
    FlashManager* manager = FlashManager::GetInstance();
    if (m_pageCount < 1)
    {
        m_table->ResetTable();
        manager->SetVisible(kPageLabel, false, false);
    }
    else
    {
        // TurnPage may have stepped past either end, so the page is brought into range before it
        // serves as an offset.
        m_currentPage = OnlinePaging::WrapPage(m_currentPage, m_pageCount);
        m_table->ResetTable();
        CLobbySkin* lobby = CurrentLobby();
        // Clipped to the array size, so a larger reported count cannot index past m_rooms. With
        // six rows to a page, page 1 covers indexes 6 to 11.
        const int count = lobby ? std::min(lobby->m_roomCount, int{CLobbySkin::kMaxRooms}) : 0;
        const int first = m_currentPage * OnlinePaging::kRowsPerPage;
        for (int i = first; i < count && i < first + OnlinePaging::kRowsPerPage; ++i)
        {
            const _ROOM_INFO* room = lobby->m_rooms[i];
            if (!room)
                continue;
            const SRoomRow row = ReadRoomRow(*room);
            m_table->AddTableVisibleRow(room->masterName ? room->masterName : "", row.map, room->playerCount,
                                        row.maxPlayers, StringText(row.gameType == 1 ? 608 : 607));
        }
        manager->SetText(kPageLabel, OnlinePaging::PageLabel(m_currentPage, m_pageCount).c_str(), false);
        manager->SetVisible(kPageLabel, true, false);
    }
    // The rows have just been rebuilt and the page may differ, so the old index no longer applies.
    m_selectedRoom = GetSelectedGame();
}

int OnlineServerList::GetSelectedGame() const
{
    const int row = m_table->GetActiveRow();
    if (row < 0)
        return -1;
    // Row 2 on page 1 gives 2 + 6 = 8. The page can be negative while there are no pages, because
    // it is wrapped only when there are some; hence the lower bound check below.
    const int index = row + m_currentPage * OnlinePaging::kRowsPerPage;
    CLobbySkin* lobby = CurrentLobby();
    if (index >= 0 && lobby && index < lobby->m_roomCount && index < CLobbySkin::kMaxRooms &&
        lobby->m_rooms[index])
        return index;
    return -1;
}

void OnlineServerList::Update()
{
    if (m_selectedRoom == -1)
        if (FlashButton* join = ButtonOf(kJoinEvent))
            join->SetState(1);
    // Any status but 0 ends the frame here, before the list is looked at.
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    CLobbySkin* lobby = CurrentLobby();
    // Runs once per search, on the first frame that sees rooms. Later changes in the count do not
    // alter the number of pages until a refresh or a new focus clears m_listShown.
    if (!m_listShown && lobby && lobby->m_roomCount > 0)
    {
        DeterminePageCount();
        m_table->SetVisible(false);
        ShowTablePage();
        m_listShown = true;
    }
    // The flag stays 1 once the screen has had focus, so the captions are set again on each frame
    // that gets this far.
    if (m_textsFlag == 1)
        ShowTexts();
}

void OnlineServerList::TurnPage(int step, int event)
{
    m_currentPage += step;
    ShowTablePage();
    if (FlashButton* arrow = ButtonOf(event))
        arrow->SetState(0);
}

void OnlineServerList::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kBackEvent:
    case kDeviceBackEvent:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case kTableEvent:
        m_table->SetTableTouched(event.m_x, event.m_y);
        // A touch that leaves no valid room selected gives -1, and the next Update puts the join
        // button back in state 1.
        m_selectedRoom = GetSelectedGame();
        if (m_selectedRoom >= 0)
            if (FlashButton* join = ButtonOf(kJoinEvent))
                join->SetState(0);
        break;
    case kJoinEvent:
    {
        if (m_selectedRoom == -1)
            break;
        PlayMenuSound("sfx_menu_confirm_level");
        m_selectedRoom = GetSelectedGame();
        CLobbySkin* lobby = CurrentLobby();
        // The selection, read again, must still name a listed room: the join request takes an
        // index into the lobby's list.
        if (m_selectedRoom < 0 || !lobby)
            break;
        JoinListedRoom(*lobby, m_selectedRoom, false);
        break;
    }
    case kRefreshEvent:
        // Clearing m_listShown lets Update fill the table again, and the zero page count makes
        // ShowTablePage empty it until then. The current page is kept, so the new list opens on
        // the same page if it has that many.
        SearchRooms();
        m_selectedRoom = -1;
        m_listShown = false;
        m_pageCount = 0;
        ShowTablePage();
        PlayMenuSound("sfx_menu_confirm");
        break;
    case kPreviousEvent:
        TurnPage(-1, kPreviousEvent);
        break;
    case kNextEvent:
        TurnPage(1, kNextEvent);
        break;
    default:
        break;
    }
}
} // namespace Menus
