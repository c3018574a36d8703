/*
 * Applies the lobby's pushed messages, and the answer to a rejoin, to the current room, its
 * players and spectators, and the online state. OnMPProcessPushMessages picks the handling by
 * message type and checks what it relies on, so OnPlayerLeft and OnPlayerUpdated use m_currentRoom
 * without a test of their own. Fields come off the packet in sequence, so a value that is not
 * needed is still read, and freed, to reach the next one. Texts read through LobbyRead belong to
 * the reading code until a room or player record takes them over.
 */
#include "game/mp/CLobbySkin.h"

#include "game/mp/CLobbySkin_Read.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include <cstring>

namespace
{

// Copies a game server address into the 128-byte field. An address that does not fit is refused
// rather than cut (a cut address would send the match to another host): false.
bool storeServerAddress(char* field, std::size_t size, const char* address)
{
    // Clearing first leaves an empty text when the address is null or refused, and supplies the
    // terminating zero after a copy. With a size of 128, an address of 127 bytes is stored and one
    // of 128 is refused, since no byte would be left for that zero.
    std::memset(field, 0, size);
    if (!address)
        return true;
    std::size_t length = std::strlen(address);
    if (length >= size)
    {
        ZT_DEBUG_OUT("CLobbySkin: game server address of %d bytes refused\n", static_cast<int>(length));
        return false;
    }
    std::memcpy(field, address, length);
    return true;
}

} // namespace

void CLobbySkin::OnMPProcessPushMessages(DataPacket* packet, int type)
{
    if (!packet)
        return;
    switch (type)
    {
    case 17:
        SetPlayerList(packet, 1);
        break;
    case 18:
    {
        // The newcomer is found by comparing the sizes around SetPlayerList: with 3 players before
        // and 4 after, it is m_players[3]. The spectators are looked at only when the player count
        // has not grown.
        int players = m_playerCount;
        std::size_t spectators = m_spectators.m_items.size();
        SetPlayerList(packet, 1);
        if (m_playerCount > players)
            JoinUserOnGameLanuched(m_players[m_playerCount - 1]);
        else if (m_spectators.m_items.size() > spectators)
            JoinUserOnGameLanuched(m_spectators.m_items.back());
        break;
    }
    case 21:
    case 32:
        if (m_currentRoom && m_currentRoom->masterName)
            OnPlayerLeft(packet);
        break;
    case 35:
        if (m_currentRoom && m_currentRoom->gameParam)
        {
            delete[] m_currentRoom->gameParam;
            m_currentRoom->gameParam = LobbyRead::Blob(packet);
        }
        break;
    case 38:
    {
        char* name = LobbyRead::String(packet);
        // The second text is read only to reach the blob behind it.
        delete[] LobbyRead::String(packet);
        char* param = LobbyRead::Blob(packet);
        int index = FindPlayer(name);
        if (index >= 0)
        {
            delete[] m_players[index]->param;
            m_players[index]->param = param;
            // The player record owns the blob now; the null keeps the delete[] below from freeing
            // it.
            param = nullptr;
        }
        delete[] param;
        delete[] name;
        break;
    }
    case 41:
    {
        char* name = LobbyRead::String(packet);
        int index = FindPlayer(name);
        if (index >= 0)
        {
            delete[] LobbyRead::String(packet);
            LobbyRead::Field(packet, m_players[index]->status);
        }
        else
        {
            ZT_DEBUG_OUT("CLobbySkin: status of %s who is not in the room\n", name);
        }
        delete[] name;
        break;
    }
    case 44:
        if (m_LobbyState == LOBBY_IN_ROOM || m_LobbyState == LOBBY_SET_READY)
        {
            m_launchTime = ZT_API_GET_TIME();
            SetOnlineState(LOBBY_LAUNCHING, LOBBY_IN_ROOM);
            // Message 50 requires exactly this state and sub-state, so a server assignment that
            // arrives before the launch is ignored.
            m_OnlineSubState = ONLINE_SUB_DONE;
        }
        break;
    case 47:
        if (m_currentRoom)
            OnPlayerUpdated(packet);
        break;
    case 50:
        if (m_LobbyState == LOBBY_LAUNCHING && m_OnlineSubState == ONLINE_SUB_DONE)
            OnGameServerAssigned(packet);
        break;
    case 80:
        delete[] LobbyRead::String(packet);
        if (m_pLobby)
            m_pLobby->mpDisconnect();
        Fail(ERROR_LOGGED_IN_ELSEWHERE);
        break;
    default:
        break;
    }
}

void CLobbySkin::OnPlayerLeft(DataPacket* packet)
{
    char* master = LobbyRead::String(packet);
    if (master && !LobbyRead::Same(master, m_currentRoom->masterName))
    {
        // The packet names the room's master ahead of the player who left. When the mastership has
        // passed to the local player, both this client and the lobby object record it.
        if (LobbyRead::Same(master, m_userName))
        {
            m_role = 1;
            if (m_pLobby)
                m_pLobby->m_bMaster = true;
        }
        delete[] m_currentRoom->masterName;
        m_currentRoom->masterName = master;
        master = nullptr;
    }
    delete[] master;

    char* gone = LobbyRead::String(packet);
    // When the local player is the one who left, the whole room is given up and the search through
    // the lists below is skipped.
    if (LobbyRead::Same(gone, m_userName))
    {
        delete[] gone;
        ClearAllRoomAndPlayer(false);
        if (m_pLobby)
            m_pLobby->m_ClientStatus = ZentraMPBase::kLoggedIn;
        SetOnlineState(LOBBY_IDLE, LOBBY_OFFLINE);
        return;
    }
    int spectator = FindSpectator(gone);
    // Players are searched only when no spectator matches, so one message removes at most one
    // entry.
    int player = spectator < 0 ? FindPlayer(gone) : -1;
    if (spectator >= 0)
    {
        FreePlayer(m_spectators.m_items[static_cast<std::size_t>(spectator)]);
        m_spectators.m_items.erase(m_spectators.m_items.begin() + spectator);
    }
    else if (player >= 0)
    {
        FreePlayer(m_players[player]);
        // Closes the gap so that the players stay contiguous from index 0. With 4 players and
        // index 1 leaving, 2 moves to 1 and 3 to 2, then slot 3 is nulled and the count becomes 3.
        for (int i = player; i + 1 < m_playerCount; ++i)
            m_players[i] = m_players[i + 1];
        m_players[--m_playerCount] = nullptr;
    }
    else
    {
        ZT_DEBUG_OUT("CLobbySkin: %s left but is not in the room\n", gone);
    }
    delete[] gone;
}

void CLobbySkin::OnPlayerUpdated(DataPacket* packet)
{
    // Set before the record is read, so a record that cannot be read marks the list as changed
    // too.
    m_playerListChanged = 1;
    _PLAYER_INFO* player = ReadPlayer(packet);
    if (!player)
        return;
    if (player->status == 4)
    {
        int index = FindSpectator(player->name);
        if (index < 0)
        {
            m_spectators.PushBack(player);
            return;
        }
        _PLAYER_INFO*& slot = m_spectators.m_items[static_cast<std::size_t>(index)];
        // Compared before the old record is freed, so that m_localPlayer can be moved to the new
        // record instead of being left on freed memory. The player table below needs the same
        // order.
        bool local = slot == m_localPlayer;
        FreePlayer(slot);
        slot = player;
        if (local)
            m_localPlayer = player;
        return;
    }
    int index = FindPlayer(player->name);
    if (index >= 0)
    {
        bool local = m_players[index] == m_localPlayer;
        FreePlayer(m_players[index]);
        m_players[index] = player;
        if (local)
            m_localPlayer = player;
        return;
    }
    // The room's limit as the lobby reports it, but never past the table.
    int limit = m_currentRoom->playerLimit < kMaxPlayers ? m_currentRoom->playerLimit : kMaxPlayers;
    // With a limit of 4 and 4 players seated, the record of an unknown player is not stored and is
    // deleted below, since nothing else owns it.
    if (m_playerCount < limit)
    {
        m_players[m_playerCount++] = player;
        return;
    }
    delete player;
}

void CLobbySkin::OnGameServerAssigned(DataPacket* packet)
{
    char* address = LobbyRead::String(packet);
    if (!address)
        ZT_DEBUG_OUT("GET SERVER IP FAILED");
    bool addressFits = storeServerAddress(m_gameServerIp, sizeof m_gameServerIp, address);
    delete[] address;
    short port1 = 0;
    short port2 = 0;
    packet->getShort(port1);
    packet->getShort(port2);
    // The packet delivers ports as signed shorts; the cast restores the upper half of the range,
    // so -15536 becomes 50000.
    m_gameServerPort1 = static_cast<unsigned short>(port1);
    m_gameServerPort2 = static_cast<unsigned short>(port2);
    int roomId = -1;
    if (!packet->getInt(roomId))
        roomId = -1;
    // The server is accepted only for the room the client is in; otherwise the launch ends with
    // ERROR_LAUNCH_FAILED and a failed sub-state.
    if (addressFits && m_currentRoom && m_currentRoom->id == static_cast<unsigned int>(roomId))
    {
        SetOnlineState(LOBBY_GAME_SERVER_READY, LOBBY_IDLE);
        m_launchTime = 0;
        return;
    }
    if (addressFits)
        ZT_DEBUG_OUT("Room ID Error.");
    else
        m_gameServerPort1 = m_gameServerPort2 = 0;
    m_errorID = ERROR_LAUNCH_FAILED;
    SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
    m_OnlineSubState = ONLINE_SUB_FAILED;
}

void CLobbySkin::OnMPRejoinLobbySuccess(DataPacket* packet, bool /*flag*/)
{
    // An answer that arrives after the client has left the rejoin step is ignored.
    if (m_LobbyState != LOBBY_REJOIN_ROOM)
        return;
    SetOnlineState(LOBBY_IN_ROOM, LOBBY_OFFLINE);
    if (!packet)
        return;
    // Without a current room the room's fields are read past all the same.
    _ROOM_INFO scratch;
    _ROOM_INFO& room = m_currentRoom ? *m_currentRoom : scratch;
    delete[] room.masterName;
    room.masterName = LobbyRead::String(packet);
    LobbyRead::Field(packet, room.option1);
    LobbyRead::Field(packet, room.option2);
    LobbyRead::Field(packet, room.playerLimit);
    delete[] room.gameParam;
    room.gameParam = LobbyRead::Blob(packet);
    LobbyRead::Field(packet, room.inGame);

    char* address = LobbyRead::Blob(packet);
    bool addressFits = storeServerAddress(m_gameServerIp, sizeof m_gameServerIp, address);
    delete[] address;
    short port1 = 0;
    short port2 = 0;
    packet->getShort(port1);
    packet->getShort(port2);
    m_gameServerPort1 = static_cast<unsigned short>(port1);
    m_gameServerPort2 = static_cast<unsigned short>(port2);

    if (room.inGame)
    {
        m_launchTime = ZT_API_GET_TIME();
        SetOnlineState(LOBBY_LAUNCHING, LOBBY_IDLE);
        m_OnlineSubState = ONLINE_SUB_DONE;
        if (!addressFits)
        {
            // The running match's server cannot be reached through a cut address.
            m_gameServerPort1 = m_gameServerPort2 = 0;
            Fail(ERROR_LAUNCH_FAILED);
        }
        else if (m_gameServerIp[0] != '\0' && (m_gameServerPort1 != 0 || m_gameServerPort2 != 0))
        {
            SetOnlineState(LOBBY_GAME_SERVER_READY, LOBBY_IN_ROOM);
            m_launchTime = 0;
        }
    }

    // Both lists are emptied before the refill, so a count that is 0 or cannot be read leaves the
    // room without entries.
    ClearPlayers();
    ClearSpectators();
    int count = 0;
    packet->getInt(count);
    if (count > 0)
        SetPlayerList(packet, count);
    m_returningFromGame = 0;
}
