/*
 * Shows the player's online record and starts quick matches. Update reads the leaderboard and
 * rewrites the fields in each frame that the lobby connection check lets through, then polls a
 * pending room search. A quick match sets a lobby filter and waits for the room list;
 * OnQuickPlayStarted then joins a listed room or creates one with random settings, and both ways
 * push the connecting screen. The match settings are shared through MpManager, and Back takes the
 * online session down.
 */
#include "game/mp/screens/OnlineGameMenu.h"

#include "engine/video/ITexture.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <cstdio>

namespace Menus
{

namespace
{

const int kOnlineWidget = 6;

enum EOnlineGameEvent
{
    EVENT_BACK = 227,
    EVENT_FREE_FOR_ALL = 349,
    EVENT_TEAM_MATCH = 350,
    EVENT_CUSTOM_GAME = 352,
    EVENT_FRIENDS = 353,
    EVENT_LEADERBOARD = 390,
    EVENT_DEVICE_BACK = 442
};

const int kGoOnlineRequested = 2;
const int kConfirmNoRoomFound = 21;
const int kMaxShownExperience = 999999;
const int kFullBarExperience = 817200;
const int kLastBarFrame = 99;
const int kQuickMatchPlayers = 12;

struct SRecordText
{
    const char* clip;
    int stringId; // -1: a value, written by SetDataFields
};

// The position of a row here is its index in m_texts and the value in ERecordText: TEXT_XP is 3
// because txt_xp_data is the fourth row. A row put in the middle shifts the later ones, so both
// lists have to change together.
const SRecordText kRecordTextDefs[OnlineGameMenu::kRecordTexts] = {
    {"txt_player_name", -1}, {"txt_level", -1},        {"txt_xp", 761},           {"txt_xp_data", -1},
    {"txt_matches", 809},    {"txt_matches_data", -1}, {"txt_kills", 759},        {"txt_kills_data", -1},
    {"txt_deaths", 760},     {"txt_deaths_data", -1},  {"txt_kdratio", 609},      {"txt_kdratio_data", -1},
    {"txt_rang", -1},        {"txt_position", 1276},   {"txt_position_data", -1},
};

enum ERecordText
{
    TEXT_NAME = 0,
    TEXT_LEVEL = 1,
    TEXT_XP = 3,
    TEXT_MATCHES = 5,
    TEXT_KILLS = 7,
    TEXT_DEATHS = 9,
    TEXT_RATIO = 11,
    TEXT_POSITION = 14
};

// Lowest level of each rank icon from icon 2 on; icon 1 is every other level.
struct SRankBand
{
    int firstLevel;
    int lastLevel;
    int icon;
};

// Both ends of a band belong to it and the bands do not overlap, so their order does not affect
// the result.
const SRankBand kRankBands[] = {
    {4, 6, 2},   {7, 9, 3},    {10, 14, 4},  {15, 19, 5},  {20, 24, 6},  {25, 29, 7},  {30, 34, 8},
    {35, 39, 9}, {40, 44, 10}, {45, 49, 11}, {50, 54, 12}, {55, 61, 13}, {62, 67, 14}, {68, 72, 15},
};

// Copies through a zeroed local buffer and returns a string of its own, so callers may use c_str()
// on the result within the same statement.
std::string PackText(int stringId)
{
    char text[kMenuTextSize] = {};
    CopyWidgetString(text, sizeof text, stringId, false);
    return text;
}

// Null when there is no manager, so callers test one pointer for both cases.
ZentraLeaderBoard* LeaderBoard()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
}

// The confirm screen is fetched after its menu has been pushed and may still be null. Its kind is
// set before the text is shown.
void ShowConfirm(int kind)
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->PushMenu("MainMenuConfirm", false);
    if (MainMenuConfirm* confirm = manager->ConfirmForActionMainMenu())
    {
        confirm->SetConfirmActionType(kind);
        confirm->ShowConfirmText();
    }
}

} // namespace

OnlineGameMenu::OnlineGameMenu() : MenuState("OnlineGameMenu")
{
    m_widgetIds.push_back(kOnlineWidget);
    m_widgets.push_back(new FlashButton("btn_back", EVENT_BACK, "txt_back", 764, false, false));
    m_widgets.push_back(
        new FlashButton("btn_leaderboard", EVENT_LEADERBOARD, "txt_leaderboard", 611, true, true));
    m_widgets.push_back(new FlashButton("btn_freefa", EVENT_FREE_FOR_ALL, "txt_freefa", 608, false, false));
    m_widgets.push_back(new FlashButton("btn_teamdm", EVENT_TEAM_MATCH, "txt_teamdm", 607, false, false));
    m_widgets.push_back(
        new FlashButton("btn_customgame", EVENT_CUSTOM_GAME, "txt_customgame", 610, true, true));
    m_widgets.push_back(new FlashButton("btn_friends", EVENT_FRIENDS, "txt_friends", 612, false, false));
    InitFlashCharacters();
}

// Clears both lists before filling them, so a repeated call does not double the entries. m_texts
// follows the order of kRecordTextDefs, which the fixed indices in SetDataFields depend on.
void OnlineGameMenu::InitFlashCharacters()
{
    m_texts.clear();
    for (const SRecordText& text : kRecordTextDefs)
        m_texts.emplace_back(text.clip, false);
    m_rankIcons.clear();
    for (int n = 1; n <= kRankIcons; ++n)
    {
        char clip[32];
        // Icon numbers start at 01 while the vector starts at 0, so icon n is kept at index n - 1.
        std::snprintf(clip, sizeof clip, "rang_icon_%02d", n);
        m_rankIcons.emplace_back(clip, false);
    }
}

void OnlineGameMenu::GotFocus()
{
    MenuState::GotFocus();
    LocalizePage();
    FlashManager* manager = FlashManager::GetInstance();
    manager->GetEvManager()->SetHandler(this);
    // A search from an earlier visit is forgotten here. Only a requested online mode, tested
    // below, makes the screen wait for a room list straight away.
    m_quickPlayPending = false;
    if (ZentraLeaderBoard* board = LeaderBoard())
    {
        if (auto avatar = board->getCurrentPlayerLeaderboardAvatar())
            manager->SubstituteTexture("avatar", avatar);
    }
    if (UI_GetOnlineMode() == kGoOnlineRequested)
        m_quickPlayPending = true;
    SavedState().SetMainMenuClipVisible(false);
    SavedState().SetMenuReturnTarget(0);
}

void OnlineGameMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

// Writes only the labels with a string id. Rows with -1 are skipped so that no value is
// overwritten by a label.
void OnlineGameMenu::LocalizePage()
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetText("txt_online_title", PackText(163).c_str(), false);
    manager->SetVisible("txt_online_title", true, false);
    for (int i = 0; i < kRecordTexts && i < static_cast<int>(m_texts.size()); ++i)
    {
        if (kRecordTextDefs[i].stringId < 0)
            continue;
        m_texts[i].SetText(PackText(kRecordTextDefs[i].stringId).c_str(), false);
        m_texts[i].SetVisible(true);
    }
}

void OnlineGameMenu::Update()
{
    MenuState::Update();
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    // These stay zero without a leaderboard, so the screen shows an empty record instead of old
    // numbers.
    int position = 0;
    int experience = 0;
    int matches = 0;
    int kills = 0;
    int deaths = 0;
    if (const ZentraLeaderBoard* board = LeaderBoard())
    {
        position = board->getCurrentPlayerLeaderboardPosition();
        experience = board->getCurrentPlayerLeaderboardXP();
        matches = board->getCurrentPlayerLeaderboardMatches();
        kills = board->getCurrentPlayerLeaderboardKills();
        deaths = board->getCurrentPlayerLeaderboardDeaths();
    }
    const char* name = ZentraManager::Singleton ? ZentraManager::Singleton->GetUserName() : "";
    SetDataFields(name, position, experience, matches, kills, deaths, KillRatio(kills, deaths));
    // The list arrives some frames after the request, so this is tried again on each update while
    // a search is pending.
    if (m_quickPlayPending)
        OnQuickPlayStarted();
}

// Gives the share of kills in kills plus deaths as a whole percentage, not kills per death: 30
// kills and 10 deaths give 3000 / 40 = 75. With neither the result is 0, which also avoids a
// division by zero.
int OnlineGameMenu::KillRatio(int kills, int deaths)
{
    // Counts come from the server and may be negative or near the int limit.
    const long long sum = static_cast<long long>(kills) + deaths;
    if (sum <= 0)
        return 0;
    // The division drops the fraction, so 1 kill and 2 deaths give 33.
    return static_cast<int>(static_cast<long long>(kills) * 100 / sum);
}

void OnlineGameMenu::SetDataFields(std::string name, int position, int experience, int matches, int kills,
                                   int deaths, int ratio)
{
    // The indices below are fixed, so a shorter list would be read past its end.
    if (m_texts.size() < static_cast<std::size_t>(kRecordTexts))
        return;
    const int level = MpManager::MP_GetPlayerLevel(experience);
    // The name comes from the server: plain text, never markup.
    m_texts[TEXT_NAME].SetText(name.c_str(), false);
    m_texts[TEXT_NAME].SetVisible(true);
    SetPlayerLevel(level);
    SetXpBar(experience);
    // SetRankIcon only shows an icon, so without this the old one would stay visible beside the
    // new one after a level change.
    HideAllRankIcons();
    SetRankIcon(level);
    // Only the number shown for experience is capped, at 999999; the level and the bar above were
    // worked out from the full value.
    const struct
    {
        int text;
        int value;
    } numbers[] = {
        {TEXT_XP, experience > kMaxShownExperience ? kMaxShownExperience : experience},
        {TEXT_POSITION, position},
        {TEXT_MATCHES, matches},
        {TEXT_KILLS, kills},
        {TEXT_DEATHS, deaths},
    };
    for (const auto& number : numbers)
    {
        char buffer[64] = {};
        // The limit of 63 is one less than the buffer, whose last byte stays zero.
        FormatNumber(buffer, number.value, 63, true);
        m_texts[number.text].SetText(buffer, false);
        m_texts[number.text].SetVisible(true);
    }
    const std::string percent = IntToString(ratio) + "%";
    m_texts[TEXT_RATIO].SetText(percent.c_str(), false);
    m_texts[TEXT_RATIO].SetVisible(true);
}

void OnlineGameMenu::SetPlayerLevel(int level)
{
    if (m_texts.size() <= TEXT_LEVEL)
        return;
    const std::string text = PackText(758) + " " + IntToString(level);
    m_texts[TEXT_LEVEL].SetText(text.c_str(), false);
    m_texts[TEXT_LEVEL].SetVisible(true);
}

// Turns experience into a frame by its place within the current level's range. With a range of
// 1000 to 1400, 1100 gives 100 / 400, so frame 25. From kFullBarExperience on the bar stays at its
// last frame without asking for a range.
int OnlineGameMenu::XpBarFrame(int experience)
{
    if (experience >= kFullBarExperience)
        return kLastBarFrame;
    int low = 0;
    int high = 0;
    MpManager::MP_GetLevelCap(experience, low, high);
    // An empty or reversed range shows an empty bar and keeps the division below from having a
    // zero divisor.
    if (high <= low)
        return 0;
    // In single precision: in double, 58 of a band of 200 comes out as 28.999... and the bar
    // would show 28 for 29 per cent.
    const float value = static_cast<float>(experience - low) / static_cast<float>(high - low) * 100.0f;
    // Experience outside the range that was returned also shows an empty bar.
    if (value < 0.0f || value > 100.0f)
        return 0;
    return static_cast<int>(value);
}

void OnlineGameMenu::SetXpBar(int experience)
{
    FlashManager::GetInstance()->GotoFrame("xp_fill", XpBarFrame(experience), false);
}

void OnlineGameMenu::HideAllRankIcons()
{
    for (FlashCharacter& icon : m_rankIcons)
        icon.SetVisible(false);
}

// Level 12 falls in 10 to 14 and gives icon 4; level 3 and level 73 are in no band and give icon
// 1.
int OnlineGameMenu::RankIconForLevel(int level)
{
    for (const SRankBand& band : kRankBands)
        if (level >= band.firstLevel && level <= band.lastLevel)
            return band.icon;
    return 1;
}

// Shows one icon and hides none, so HideAllRankIcons has to run first.
void OnlineGameMenu::SetRankIcon(int level)
{
    if (m_rankIcons.empty())
        return;
    const int icon = RankIconForLevel(level);
    if (icon >= 1 && icon <= static_cast<int>(m_rankIcons.size()))
        m_rankIcons[icon - 1].SetVisible(true);
}

std::string OnlineGameMenu::IntToString(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void OnlineGameMenu::HandleEvent(const SEventInfo& event)
{
    // A true result drops the event, whatever its phase.
    if (WaitAllButtonsReady(event))
        return;
    if (event.m_phase != 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        Back();
        break;
    case EVENT_FREE_FOR_ALL:
        PlayMenuSound("sfx_menu_confirm");
        StartQuickMatchSearch(1);
        break;
    case EVENT_TEAM_MATCH:
        PlayMenuSound("sfx_menu_confirm");
        StartQuickMatchSearch(2);
        break;
    case EVENT_CUSTOM_GAME:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("OnlineAdvancedMenu", false);
        break;
    case EVENT_FRIENDS:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("OnlineJoinFriendsMenu", false);
        break;
    case EVENT_LEADERBOARD:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("LeaderBoardMenu", false);
        break;
    default:
        break;
    }
}

// Only sends the search; the answer is handled later by OnQuickPlayStarted. The game type is
// stored in the match manager as well, because CreateQuickRoom takes it from there if no room
// fits.
void OnlineGameMenu::StartQuickMatchSearch(int gameType)
{
    if (MpManager::Singleton)
        MpManager::Singleton->m_gameType = gameType;
    CLobbySkin* lobby = CurrentLobby();
    if (!lobby)
        return;
    // The previous search's query is freed before it is replaced. The new one is not deleted here
    // and stays in the lobby's filter after the call.
    delete lobby->m_filter.query;
    lobby->m_filter.query = new CLobbyParameterAndQuery();
    // Index 0 is the game type, the same slot that CreateQuickRoom fills when it makes a room.
    lobby->m_filter.query->AddQueryCondition(0, static_cast<compareOptT>(2), gameType);
    lobby->SetOnlineState(LOBBY_LIST_ROOMS, LOBBY_IDLE);
    lobby->IsHandleEventFilterRoom_Condition();
    m_quickPlayPending = true;
}

// The text has to yield at least three values, because the time limit is the third. With a limit
// of 10 the server value must be below 200: 199 is accepted and 200 is not. The product is taken
// in 64 bits, so a huge limit in the text cannot overflow.
bool OnlineGameMenu::IsRoomSuitable(const char* gameText, int serverValue)
{
    // Only the time limit decides. A room whose text carries none is passed over.
    int values[6] = {};
    if (ScanRoomGameText(gameText, values) < 3)
        return false;
    return static_cast<long long>(serverValue) < 20LL * values[2];
}

// Does nothing until the room list is ready. Joining or creating a room moves the lobby to another
// state, so the same list is not acted on twice although m_quickPlayPending stays set.
void OnlineGameMenu::OnQuickPlayStarted()
{
    CLobbySkin* lobby = CurrentLobby();
    if (!lobby || lobby->GetOnlineState() != LOBBY_ROOM_LIST_READY)
        return;
    // In this mode the first listed room is joined without the time check, and an empty list
    // brings a dialog instead of a new room. The mode is then set back to 0, so the request is
    // used once.
    if (UI_GetOnlineMode() == kGoOnlineRequested)
    {
        if (lobby->m_roomCount <= 0)
            ShowConfirm(kConfirmNoRoomFound);
        else
            JoinListedRoom(*lobby, 0, true);
        UI_SetOnlineMode(0);
        return;
    }
    // The first room that fits is taken, in the lobby's order. Null entries are skipped, and the
    // index is also held to kMaxRooms.
    for (int i = 0; i < lobby->m_roomCount && i < CLobbySkin::kMaxRooms; ++i)
    {
        const _ROOM_INFO* room = lobby->m_rooms[i];
        if (room && IsRoomSuitable(room->gameParam, room->serverValue))
        {
            JoinListedRoom(*lobby, i, true);
            return;
        }
    }
    CreateQuickRoom(*lobby);
}

// The index refers to the lobby's current room list, so it has to be used before that list
// changes. The connecting screen is pushed after the join request and waits there for the lobby to
// report the room.
void JoinListedRoom(CLobbySkin& lobby, int index, bool quickPlay)
{
    char playerText[kRoomPlayerTextSize];
    BuildRoomPlayerText(playerText, CurrentLeaderboardXP());
    lobby.SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
    lobby.IsHandleEventJoinRoom(index, 3, playerText);
    if (MpManager::Singleton)
        MpManager::Singleton->m_quickPlay = quickPlay;
    FlashManager::GetInstance()->PushMenu("OnlineConnectToServer", false);
}

// Draws the settings into the match manager before anything is built from them. The game type is
// not drawn; it is the one StartQuickMatchSearch stored.
void OnlineGameMenu::CreateQuickRoom(CLobbySkin& lobby)
{
    MpManager* mp = MpManager::Singleton;
    if (mp)
    {
        static const int kScoreLimits[3] = {0, 10, 15};
        mp->m_map = random(4);
        // Gives 5 or 10, which IsRoomSuitable turns into bounds of 100 and 200 for players who
        // find this room later.
        mp->m_timeLimit = random(2) == 0 ? 5 : 10;
        mp->m_scoreLimit = kScoreLimits[random(3)];
        mp->m_maxPlayers = kQuickMatchPlayers;
        mp->m_aimAssist = random(2);
        mp->m_friendlyFire = false;
        mp->m_friendsOnly = false;
    }
    // Comes before the current room is filled in below, so that the old room data is cleared
    // first.
    lobby.ClearAllRoomAndPlayer(true);
    CLobbyParameterAndQuery* parameters = new CLobbyParameterAndQuery();
    // Without a match manager the parameters stay unset, and the player limit further down falls
    // back to kQuickMatchPlayers.
    if (mp)
    {
        const int values[6] = {mp->m_gameType,   mp->m_map,       mp->m_timeLimit,
                               mp->m_scoreLimit, mp->m_aimAssist, mp->m_maxPlayers};
        for (int i = 0; i < 6; ++i)
        {
            std::string text = IntToString(values[i]);
            parameters->SetParameterValue(i, &text[0]);
        }
    }
    char gameText[kRoomGameTextSize];
    char playerText[kRoomPlayerTextSize];
    BuildRoomGameText(gameText);
    BuildRoomPlayerText(playerText, CurrentLeaderboardXP());
    if (lobby.m_currentRoom)
    {
        lobby.m_currentRoom->option1 = 1;
        lobby.m_currentRoom->playerLimit =
            static_cast<unsigned char>(mp ? mp->m_maxPlayers : kQuickMatchPlayers);
    }
    lobby.SetOnlineState(LOBBY_CREATE_ROOM, LOBBY_IDLE);
    lobby.IsHandleEventCreatRoom(parameters, gameText, playerText);
    // The parameters are needed only for the create call and are freed by this function.
    delete parameters;
    if (mp)
        mp->m_quickPlay = true;
    FlashManager::GetInstance()->PushMenu("OnlineConnectToServer", false);
}

// Ends the online session before the screen closes. The lobby is put into its disconnecting state
// and told to disconnect while it still exists, and m_online is deleted before the lobby. Both
// pointers are then set to null, so later tests find no lobby instead of a freed one. The menu is
// popped even when there was no session.
void OnlineGameMenu::Back()
{
    PlayMenuSound("sfx_menu_back");
    ZentraManager* online = ZentraManager::Singleton;
    if (online)
    {
        if (online->m_live)
            online->m_live->IsHandleEventBack(true);
        if (online->m_lobby)
        {
            online->m_lobby->SetOnlineState(LOBBY_DISCONNECTING, LOBBY_OFFLINE);
            online->m_lobby->IsHandleDisconnect();
            delete online->m_online;
            online->m_online = nullptr;
            delete online->m_lobby;
            online->m_lobby = nullptr;
        }
    }
    FlashManager::GetInstance()->PopMenu(false);
}

} // namespace Menus
