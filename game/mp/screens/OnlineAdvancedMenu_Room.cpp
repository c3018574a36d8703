/*
 * Turns the match details set on the custom game screen into lobby requests: CreateRoom makes a
 * room or changes the one still held, and SearchRooms builds a filter for the server list. Both
 * number the settings the same way, 0 to 4 for game type, map, time limit, score limit and aim
 * assist and 5 for the maximum players, so a search compares what a room was created with. They
 * differ on any: creating draws a real value, searching leaves the condition out.
 */
#include "game/mp/screens/OnlineAdvancedMenu.h"

#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/OnlineAdvancedMenuTables.h"
#include "game/mp/screens/OnlineGameMenu.h"
#include "game/objects/GameRandom.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <string>

namespace Menus
{

namespace
{

// Also defined in OnlineAdvancedMenu.cpp; the two must stay equal.
constexpr int kGoOnlineRequested = 2;
/// Compare operators of the search conditions: the settings must match, the room must hold the
/// chosen maximum of players.
constexpr int kCompareSetting = 2;
constexpr int kComparePlayers = 5;
/// Parameter index of the maximum players.
constexpr int kParameterPlayers = 5;

/// A concrete value for a choice left at any: entries of `table` drawn with `random(N)` until one
/// is not -1. Another value stays.
template <int N>
int Concrete(const int (&table)[N], int value)
{
    // Drawing -1 itself draws again, so for {-1, 1, 2} the result is 1 or 2. A table holding only
    // -1 would never leave the loop.
    while (value == -1)
        value = table[random(N)];
    return value;
}

} // namespace

void OnlineAdvancedMenu::CreateRoom()
{
    PlayMenuSound("sfx_menu_confirm_level");
    MpManager* mp = MpManager::Singleton;
    CLobbySkin* lobby = CurrentLobby();
    // Decided once here; it selects both whether the lobby is cleared and which request is sent.
    const bool heldRoom = mp != nullptr && mp->m_stillInRoom;
    if (mp != nullptr)
    {
        mp->m_friendlyFire = false;
    }
    if (lobby != nullptr && !heldRoom)
        lobby->ClearAllRoomAndPlayer(true);

    CLobbyParameterAndQuery* parameters = new CLobbyParameterAndQuery();
    if (mp != nullptr)
    {
        // The room is made with concrete values; the remembered choices keep their "any".
        mp->m_gameType = Concrete(BTN_GAMET_VAL, mp->m_gameType);
        mp->m_map = Concrete(BTN_LVL_VAL, mp->m_map);
        mp->m_timeLimit = Concrete(BTN_TIME_LIMIT_VAL, mp->m_timeLimit);
        mp->m_scoreLimit = Concrete(BTN_SCORE_LIMIT_VAL, mp->m_scoreLimit);
        mp->m_aimAssist = Concrete(BTN_AIM_ASSIST_VAL, mp->m_aimAssist);
        const int values[6] = {mp->m_gameType,   mp->m_map,       mp->m_timeLimit,
                               mp->m_scoreLimit, mp->m_aimAssist, mp->m_maxPlayers};
        for (int i = 0; i < 6; ++i)
        {
            std::string text = std::to_string(values[i]);
            parameters->SetParameterValue(i, &text[0]);
        }
    }
    char gameText[kRoomGameTextSize];
    char playerText[kRoomPlayerTextSize];
    BuildRoomGameText(gameText);
    BuildRoomPlayerText(playerText, CurrentLeaderboardXP());

    if (lobby != nullptr)
    {
        if (lobby->m_currentRoom != nullptr && mp != nullptr)
        {
            // The option is inverted: friends-only stores 0, an open room 1.
            lobby->m_currentRoom->option1 = mp->m_friendsOnly ? 0 : 1;
            lobby->m_currentRoom->playerLimit = static_cast<unsigned char>(mp->m_maxPlayers);
        }
        if (heldRoom)
        {
            lobby->SetOnlineState(LOBBY_SET_GAME_PARAM, LOBBY_IDLE);
            // A held room gets no player text, only the game text and the parameters.
            lobby->IsHandleEventSetGameParam(gameText, parameters);
        }
        else
        {
            lobby->SetOnlineState(LOBBY_CREATE_ROOM, LOBBY_IDLE);
            lobby->IsHandleEventCreatRoom(parameters, gameText, playerText);
        }
    }
    // The set is owned here and freed after the request; the query in SearchRooms stays with the
    // lobby's filter instead.
    delete parameters;

    if (UI_GetOnlineMode() == kGoOnlineRequested)
        UI_SetOnlineMode(0);
    MP_SendInviteMessage();
    if (mp != nullptr)
        mp->m_quickPlay = false;
    FlashManager::GetInstance()->PushMenu("OnlineConnectToServer", false);
}

void OnlineAdvancedMenu::SearchRooms()
{
    PlayMenuSound("sfx_menu_confirm");
    const MpManager* mp = MpManager::Singleton;
    CLobbySkin* lobby = CurrentLobby();
    if (lobby != nullptr)
    {
        // The previous search's conditions go first; deleting a null pointer does nothing, so the
        // first search needs no check.
        delete lobby->m_filter.query;
        CLobbyParameterAndQuery* query = new CLobbyParameterAndQuery();
        lobby->m_filter.query = query;
        if (mp != nullptr)
        {
            const int settings[5] = {mp->m_gameType, mp->m_map, mp->m_timeLimit, mp->m_scoreLimit,
                                     mp->m_aimAssist};
            for (int i = 0; i < 5; ++i)
            {
                // With {2, -1, 10, -1, 1} conditions are added for 0, 2 and 4; map and score limit
                // stay open.
                if (settings[i] != -1)
                    query->AddQueryCondition(i, static_cast<compareOptT>(kCompareSetting), settings[i]);
            }
            query->AddQueryCondition(kParameterPlayers, static_cast<compareOptT>(kComparePlayers),
                                     mp->m_maxPlayers);
        }
    }
    FlashManager::GetInstance()->PushMenu("OnlineServerList", false);
}

} // namespace Menus
