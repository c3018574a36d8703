/*
 * Searches the local network for hosted games, lists them in pages and joins the one selected.
 * Gaining focus starts a step machine that Update advances: open the client, collect hosts for
 * `SEARCH_MS`, show the table, and after Join connect, wait for the host's game and player
 * information and load the level. The table shows copies of the device records, so before
 * connecting the chosen copy is matched against the live device slots again. Rows, pages and
 * `m_games` share one numbering: game = page * ROWS_PER_PAGE + row. HandleEvent changes only the
 * selection, the page and the step; connecting itself happens in UpdateInternalState.
 */
#include "game/mp/screens/JoinGameMenu.h"

#include "engine/os/Printer.h"
#include "game/level/LevelInfo.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/JoinGameMessages.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashJoinGameTable.h"
#include "game/ui/widgets/WidgetText.h"

#include <netinet/in.h>

#include <cstring>
#include <string>

namespace
{

constexpr int kJoinWidget = 10;

constexpr int kEventBack = 227;
constexpr int kEventRefresh = 381;
constexpr int kEventPrevPage = 382;
constexpr int kEventNextPage = 383;
constexpr int kEventTable = 400;
constexpr int kEventJoin = 402;
constexpr int kEventDeviceBack = 442;

constexpr int kReturnTargetJoin = 4;
const char* const kLogPrefix = "JoinGameMenu::HandleincomingMessage()";

// CopyRecord copies as many bytes as the array holds from the device's address, so the sizes must
// agree: a larger array would read past the address, a smaller one would cut it.
static_assert(sizeof(sockaddr_in) == sizeof(Menus::JoinGameMenu::SListedGame::address),
              "a listed game keeps the host's socket address by value");

// Bytes of the advertised server information.
constexpr int kInfoMap = 0;
// Positions in `serverInfo`, to be read through InfoByte.
constexpr int kInfoPlayers = 1;
constexpr int kInfoMaxPlayers = 2;
constexpr int kInfoGameType = 6;

// Reads the byte as signed, so 0xFF comes out as -1 and not as 255. Map and player numbers
// therefore range from -128 to 127.
int InfoByte(const unsigned char* info, int index)
{
    return static_cast<signed char>(info[index]);
}

// Returns a string of its own, so several texts can be joined in one expression without sharing a
// buffer.
std::string PackText(int stringId)
{
    char text[Menus::kMenuTextSize];
    CopyWidgetString(text, sizeof text, stringId, false);
    return text;
}

Menus::JoinGameMenu::SListedGame CopyRecord(const DeviceDetails& details, int slot, unsigned generation)
{
    Menus::JoinGameMenu::SListedGame game;
    // Zeroes the address and `hasAddress` too. A record without an address then compares equal to
    // another such record, where SameRecord would otherwise compare leftover bytes.
    std::memset(&game, 0, sizeof game);
    // Leaves the last byte for the terminator, so a name that fills the whole field is cut by one
    // character.
    std::memcpy(game.name, details.name, sizeof game.name - 1);
    game.name[sizeof game.name - 1] = '\0';
    std::memcpy(game.serverInfo, details.serverInfo, sizeof game.serverInfo);
    if (details.address != nullptr)
    {
        std::memcpy(game.address, details.address, sizeof game.address);
        game.hasAddress = true;
    }
    game.slot = slot;
    game.generation = generation;
    return game;
}

/// Equal in all fields, and the very record the game was copied from.
bool SameRecord(const Menus::JoinGameMenu::SListedGame& game, const DeviceDetails& details, int index,
                unsigned generation)
{
    // The live record goes through the same copying as the listed one, so cut names and zeroed
    // fields agree on both sides. Since the server information is compared as well, a host listed
    // with 2 players that now reports 3 is no longer the same record.
    const Menus::JoinGameMenu::SListedGame slot = CopyRecord(details, index, generation);
    return game.slot == slot.slot && game.generation == slot.generation &&
           std::memcmp(game.name, slot.name, sizeof game.name) == 0 &&
           std::memcmp(game.serverInfo, slot.serverInfo, sizeof game.serverInfo) == 0 &&
           game.hasAddress == slot.hasAddress &&
           std::memcmp(game.address, slot.address, sizeof game.address) == 0;
}

} // namespace

namespace Menus
{

JoinGameMenu::JoinGameMenu() : MenuState("JoinGameMenu"), m_searchAnimation("loading_animation_join", false)
{
    m_widgetIds.push_back(kJoinWidget);
    m_pBack = new FlashButton("btn_back", kEventBack, "txt_back", 764, false, false);
    m_pPrevPage = new FlashButton("btn_arrow_join_l", kEventPrevPage, nullptr, -1, false, false);
    m_pNextPage = new FlashButton("btn_arrow_join_r", kEventNextPage, nullptr, -1, false, false);
    // The table must have exactly as many rows as a page, because GetSelectedGame computes the
    // game from the row number and the same constant.
    m_pTable = new FlashJoinGameTable("tjoin", "mc_tjoin", kEventTable, ROWS_PER_PAGE);
    m_pRefresh = new FlashButton("btn_refresh", kEventRefresh, "txt_refresh", 817, false, false);
    m_pJoin = new FlashButton("btn_join", kEventJoin, "txt_join4", 818, false, false);
    m_widgets.push_back(m_pBack);
    m_widgets.push_back(m_pPrevPage);
    m_widgets.push_back(m_pNextPage);
    m_widgets.push_back(m_pTable);
    m_widgets.push_back(m_pRefresh);
    m_widgets.push_back(m_pJoin);
}

JoinGameMenu::~JoinGameMenu() = default;

void JoinGameMenu::LocalizePage()
{
    FlashManager* manager = FlashManager::GetInstance();
    const struct
    {
        const char* clip;
        int text;
    } titles[] = {
        {"txt_title_host", 735}, {"txt_title_map", 815}, {"txt_title_players", 740}, {"txt_title_type", 816}};
    for (const auto& title : titles)
    {
        manager->SetTextScaled(title.clip, PackText(title.text).c_str(), false, 1.0f);
        manager->SetVisible(title.clip, true, false);
    }
    SetMenuText("txt_jointitle", 162, false);
    manager->SetVisible("title_localjoin", true, false);
}

void JoinGameMenu::SetArrowsState(int state)
{
    m_pPrevPage->SetState(state);
    m_pNextPage->SetState(state);
}

// Brings the screen to its empty state and sets STEP_START, so each time the focus comes back,
// also after a dialog, a new search begins. Table, page text and arrows stay out of sight until
// that search has a result.
void JoinGameMenu::GotFocus()
{
    MenuState::GotFocus();
    LocalizePage();
    FlashManager* manager = FlashManager::GetInstance();
    SetArrowsState(FlashEventableObject::STATE_HIDDEN);
    manager->SetVisible("txt_pages", false, false);
    m_pTable->SetVisible(false);
    m_pTable->ResetTable();
    m_selectedGame = -1;
    manager->GetEvManager()->SetHandler(this);
    m_joinStep = STEP_START;
    IShopServices& saved = SavedState();
    saved.SetMenuReturnTarget(kReturnTargetJoin);
    // Refresh stays disabled while a search runs; STEP_SEARCH enables it once the list is shown.
    if (m_pRefresh != nullptr)
        m_pRefresh->SetState(FlashEventableObject::STATE_DISABLED);
    saved.SetMainMenuClipVisible(false);
}

void JoinGameMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    // Stops the step machine. If STEP_FAILED stayed set, a further Update would open its dialog
    // again.
    m_joinStep = STEP_IDLE;
}

void JoinGameMenu::Update()
{
    MenuState::Update();
    // Repeated each frame, so Join is disabled whenever the selection is lost, whichever path
    // cleared it.
    if (m_selectedGame < 0)
        m_pJoin->SetState(FlashEventableObject::STATE_DISABLED);
    UpdateInternalState();
}

// Builds the list afresh from the device slots, in slot order, so hosts that have gone drop out
// and none appears twice. A host with 3 of 4 players is listed, one with 4 of 4 is not. Indices
// into `m_games` hold only until the next rebuild, which is why STEP_SEARCH stops rebuilding once
// the list is shown.
void JoinGameMenu::RebuildGamesList()
{
    m_games.clear();
    const Comms* comms = MpManager::Singleton ? MpManager::Singleton->GetComms() : nullptr;
    if (comms == nullptr)
        return;
    for (int slot = 0; slot < Comms::MAX_DEVICES; ++slot)
    {
        const DeviceDetails* details = comms->GetDeviceDetails(slot);
        if (details == nullptr)
            continue;
        const int map = InfoByte(details->serverInfo, kInfoMap);
        // Full games cannot be joined; a map outside the four map rows cannot be shown or loaded.
        if (InfoByte(details->serverInfo, kInfoPlayers) >= InfoByte(details->serverInfo, kInfoMaxPlayers))
            continue;
        if (GetLevelInfoMP(map) == nullptr)
            continue;
        // Slot and generation are stored with the copy, so that GetRealGameIndex can tell whether
        // the slot still holds this record.
        m_games.push_back(CopyRecord(*details, slot, comms->GetDeviceGeneration(slot)));
    }
}

// Runs one step per call, and a step's successor comes with the next frame. A failure in any step
// leads to STEP_FAILED and its dialog, while a full or quitting host leads back to STEP_START.
void JoinGameMenu::UpdateInternalState()
{
    MpManager* mp = MpManager::Singleton;
    if (mp == nullptr)
        return;
    const int now = MP_GetTime();
    switch (m_joinStep)
    {
    case STEP_START:
        m_listReady = false;
        // Both flags must be cleared for each attempt: STEP_WAIT_INFO loads the level as soon as
        // both are set, so values left from an earlier host would load without an answer from the
        // new one.
        m_gameInfoReceived = false;
        m_playerInfoReceived = false;
        m_hostDevice = -1;
        mp->MP_ResetGameDetails();
        if (!mp->MP_StartClient(true))
        {
            // Without a socket there is nothing to search with: the join failed dialog, as for a
            // join that cannot connect.
            vitrel::os::Printer::log("JoinGameMenu: the search for games could not start: the network "
                                     "socket could not be opened",
                                     vitrel::ELL_ERROR);
            m_joinStep = STEP_FAILED;
            return;
        }
        m_searchStart = now;
        m_joinStep = STEP_SEARCH;
        return;
    case STEP_SEARCH:
        // The list is built once per search; only Refresh searches again.
        if (m_listReady)
            return;
        m_searchAnimation.SetVisible(true);
        RebuildGamesList();
        // The list has been gathered each frame until now; only when the time is up is it divided
        // into pages and shown, so rows do not move under the player's finger.
        if (now - m_searchStart >= SEARCH_MS)
        {
            DeterminePageCount();
            ShowTablePage();
            m_listReady = true;
            m_searchAnimation.SetVisible(false);
            if (m_pRefresh != nullptr)
                m_pRefresh->SetState(FlashEventableObject::STATE_NORMAL);
        }
        return;
    case STEP_CONNECT:
    {
        // The devices may have changed since the list was shown, so the slot is looked up anew; -1
        // means that the host is gone or its record differs, and the join fails.
        const int slot = GetRealGameIndex();
        Comms* comms = mp->GetComms();
        if (slot < 0 || comms == nullptr || !comms->ConnectToServer_LocalWiFi(slot))
        {
            m_joinStep = STEP_FAILED;
            return;
        }
        // The transport keeps only the host, connected.
        m_hostDevice = -1;
        // Takes the first connected device. Its index is stored because HandleIncomingMessage
        // accepts messages from this device alone; with -1 nobody would match.
        for (int device = 0; device < Comms::MAX_DEVICES && m_hostDevice < 0; ++device)
        {
            if (comms->IsDeviceConnected(device))
                m_hostDevice = device;
        }
        m_connectStart = now;
        m_joinStep = STEP_WAIT_INFO;
        return;
    }
    case STEP_WAIT_INFO:
    {
        // Tested before the time limit, so a complete answer counts even when the limit has passed
        // in the same frame.
        if (m_gameInfoReceived && m_playerInfoReceived)
        {
            m_joinStep = STEP_LOAD;
            return;
        }
        const Comms* comms = mp->GetComms();
        // Messages are read only while the connection stands and at most `CONNECT_TIMEOUT_MS` have
        // gone by since connecting; otherwise the join is given up.
        if (comms != nullptr && comms->GetState() != COMMS_STATE_IDLE && comms->IsConnected() &&
            now - m_connectStart <= CONNECT_TIMEOUT_MS)
            HandleIncomingMessage(false);
        else
            m_joinStep = STEP_FAILED;
        return;
    }
    case STEP_LOAD:
    {
        const SLevelInfo* row = GetLevelInfoMP(mp->m_map);
        if (row == nullptr)
        {
            m_joinStep = STEP_FAILED;
            return;
        }
        if (Comms* comms = mp->GetComms())
            comms->SetState(COMMS_STATE_INGAME);
        // Goes idle before the level starts, so that another Update cannot start it twice.
        m_joinStep = STEP_IDLE;
        UI_StartLevel(row->fileName);
        return;
    }
    case STEP_FAILED:
        // The dialog covers the screen; its push takes the focus, which stops the steps.
        MainMenuConfirm::Open(MainMenuConfirm::KIND_NO_CONNECTION);
        return;
    default:
        return;
    }
}

// Reads waiting messages until none is left or one of them decides the join. It reports through
// members: ReadJoinAnswer is handed the two flags that STEP_WAIT_INFO waits for, and a refusal or
// bad information changes `m_joinStep`.
void JoinGameMenu::HandleIncomingMessage(bool discard)
{
    MpManager* mp = MpManager::Singleton;
    Comms* comms = mp ? mp->GetComms() : nullptr;
    if (comms == nullptr)
        return;
    int length = 0;
    int sender = -1;
    while (unsigned char* data = comms->RecvData(length, sender))
    {
        if (discard)
            return;
        // Only the host being joined speaks for the match; anything else is dropped.
        if (sender != m_hostDevice)
        {
            comms->CommsLog(1, "%s message from device %d ignored\n", kLogPrefix, sender);
            continue;
        }
        switch (
            ReadJoinAnswer(*mp, data, length, sender, kLogPrefix, m_gameInfoReceived, m_playerInfoReceived))
        {
        case JOIN_MESSAGE_SERVER_FULL:
        case JOIN_MESSAGE_QUIT:
            // The host cannot be joined, so the search starts over and the remaining messages are
            // left unread.
            m_joinStep = STEP_START;
            return;
        case JOIN_MESSAGE_BAD_INFO:
            m_joinStep = STEP_FAILED;
            return;
        default:
            // Keeps reading, because game and player information may both be waiting in the same
            // frame.
            break;
        }
    }
}

void JoinGameMenu::DeterminePageCount()
{
    const int games = static_cast<int>(m_games.size());
    // Rounds up: with 4 rows a page, 5 games would give (5 + 3) / 4 = 2 pages and 4 games 7 / 4 =
    // 1. No games give 0 pages, which ShowTablePage treats as an empty list.
    m_pageCount = (games + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE;
    if (m_pageCount > 1)
    {
        SetArrowsState(FlashEventableObject::STATE_DISABLED);
        SetArrowsState(FlashEventableObject::STATE_NORMAL);
    }
}

// Fills the table with the current page after bringing the page number into range, so callers may
// step past either end: of 3 pages, page 3 becomes 0 and page -1 becomes 2.
void JoinGameMenu::ShowTablePage()
{
    FlashManager* manager = FlashManager::GetInstance();
    const int games = static_cast<int>(m_games.size());
    if (m_pageCount > 0)
    {
        if (m_currentPage >= m_pageCount)
            m_currentPage = 0;
        else if (m_currentPage < 0)
            m_currentPage = m_pageCount - 1;
        m_pTable->ResetTable();
        // The second condition ends a last page that is only partly filled.
        for (int i = 0; i < ROWS_PER_PAGE && m_currentPage * ROWS_PER_PAGE + i < games; ++i)
        {
            const SListedGame& game = m_games[static_cast<std::size_t>(m_currentPage * ROWS_PER_PAGE + i)];
            PrepParamsForJoinTable(
                game.name, InfoByte(game.serverInfo, kInfoMap), InfoByte(game.serverInfo, kInfoPlayers),
                InfoByte(game.serverInfo, kInfoMaxPlayers), InfoByte(game.serverInfo, kInfoGameType));
        }
        // Pages count from 0 inside and from 1 on screen, so page 0 of 3 is shown with the numbers
        // 1 and 3.
        const std::string pages = PackText(1039) + " " + std::to_string(m_currentPage + 1) + " " +
                                  PackText(1038) + " " + std::to_string(m_pageCount);
        manager->SetText("txt_pages", pages.c_str(), false);
        manager->SetVisible("txt_pages", true, false);
    }
    else
    {
        m_pTable->ResetTable();
        manager->SetVisible("txt_pages", false, false);
    }
    // The same row means another game after a page change, so the selection is worked out again
    // from the table.
    m_selectedGame = GetSelectedGame();
}

void JoinGameMenu::PrepParamsForJoinTable(const char* hostName, int map, int players, int maxPlayers,
                                          int gameType)
{
    const SLevelInfo* row = GetLevelInfoMP(map);
    // A map without a row gets an empty name; RebuildGamesList has already left such games out.
    const std::string mapName = row != nullptr ? PackText(row->titleId) : std::string();
    std::string typeName;
    if (gameType == 1)
        typeName = PackText(608);
    else if (gameType == 2)
        typeName = PackText(607);
    else
        typeName = "TMP";
    m_pTable->AddTableVisibleRow(hostName != nullptr ? hostName : "", mapName, players, maxPlayers, typeName);
}

// Turns the active row into an index of `m_games`: with 4 rows a page, row 2 on page 1 would be
// game 6. No active row, or an empty row below the last game, gives -1.
int JoinGameMenu::GetSelectedGame() const
{
    const int row = m_pTable->GetActiveRow();
    if (row < 0)
        return -1;
    const int game = row + m_currentPage * ROWS_PER_PAGE;
    return game < static_cast<int>(m_games.size()) ? game : -1;
}

// Finds the device slot that still holds the selected game, to be passed to the connect call. The
// result is -1 without a selection, without communication or when no live record equals the listed
// copy.
int JoinGameMenu::GetRealGameIndex() const
{
    if (m_selectedGame < 0 || m_selectedGame >= static_cast<int>(m_games.size()))
        return -1;
    const Comms* comms = MpManager::Singleton ? MpManager::Singleton->GetComms() : nullptr;
    if (comms == nullptr)
        return -1;
    const SListedGame& game = m_games[static_cast<std::size_t>(m_selectedGame)];
    for (int slot = 0; slot < Comms::MAX_DEVICES; ++slot)
    {
        const DeviceDetails* details = comms->GetDeviceDetails(slot);
        if (details != nullptr && SameRecord(game, *details, slot, comms->GetDeviceGeneration(slot)))
            return slot;
    }
    return -1;
}

FlashButton* JoinGameMenu::PageArrow(int eventId) const
{
    return eventId == kEventPrevPage ? m_pPrevPage : m_pNextPage;
}

// Acts on releases only. Besides Back, which ends communication and leaves at once, and Refresh,
// which restarts the search here, the handlers only change selection, page or step.
void JoinGameMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    MpManager* mp = MpManager::Singleton;
    FlashManager* manager = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_menu_back");
        if (mp != nullptr)
            mp->MP_EndCommunication();
        manager->PopMenu(false);
        return;
    case kEventRefresh:
    {
        // Relies on the order of the step values: steps after STEP_SEARCH belong to a join or its
        // failure, which a refresh must not disturb.
        if (m_joinStep > STEP_SEARCH)
            return;
        PlayMenuSound("sfx_menu_confirm");
        const int now = MP_GetTime();
        Comms* comms = mp ? mp->GetComms() : nullptr;
        if (now - m_searchStart > SEARCH_MS && comms != nullptr)
        {
            // Hosts that stopped answering go; 15 more discovery broadcasts find the current ones.
            comms->ClearDevicesList();
            comms->ResetDiscover();
            HandleIncomingMessage(true);
            // Together with the new start time this makes STEP_SEARCH collect and show a list
            // again; the step itself need not change.
            m_listReady = false;
            m_searchStart = now;
        }
        m_pTable->ResetTable();
        manager->SetVisible("txt_pages", false, false);
        SetArrowsState(FlashEventableObject::STATE_HIDDEN);
        m_pageCount = 0;
        m_currentPage = 0;
        m_pRefresh->SetState(FlashEventableObject::STATE_DISABLED);
        return;
    }
    case kEventPrevPage:
    case kEventNextPage:
        // May step to -1 or to the page count; ShowTablePage wraps it round.
        m_currentPage += event.m_eventId == kEventPrevPage ? -1 : 1;
        ShowTablePage();
        PageArrow(event.m_eventId)->SetState(FlashEventableObject::STATE_NORMAL);
        return;
    case kEventTable:
        // The touch must reach the table first, as GetSelectedGame reads the row it makes active.
        m_pTable->SetTableTouched(event.m_x, event.m_y);
        m_selectedGame = GetSelectedGame();
        if (m_selectedGame >= 0)
            m_pJoin->SetState(FlashEventableObject::STATE_NORMAL);
        return;
    case kEventJoin:
        PlayMenuSound("sfx_menu_confirm_level");
        if (m_games.empty() || m_selectedGame < 0)
        {
            m_pJoin->SetState(FlashEventableObject::STATE_NORMAL);
            return;
        }
        // Disabled at once, as the connection is only made in the next UpdateInternalState.
        m_pJoin->SetState(FlashEventableObject::STATE_DISABLED);
        m_joinStep = STEP_CONNECT;
        return;
    default:
        return;
    }
}

} // namespace Menus
