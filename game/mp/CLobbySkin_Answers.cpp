/*
 * Takes the lobby server's answers as observer callbacks and turns them into state that the
 * screens poll. Each success callback first compares the lobby state with the one its request set,
 * so a late or unexpected answer changes nothing; the two error callbacks have no such test on
 * entry. An accepted answer either moves the lobby state on through SetOnlineState, which resets
 * the sub-state to idle, or keeps the state and marks the sub-state done. Packet fields are
 * consumed in order, so the reads must follow the sequence the lobby writes.
 */
#include "game/mp/CLobbySkin.h"

#include "game/mp/CLobbySkin_Read.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include <cstring>

namespace
{

// Reads one room record of a room list into `room`, field by field in the list's order; a field
// the answer lacks keeps its default. False when not even the id was there.
bool readRoom(DataPacket* packet, _ROOM_INFO& room, LobbyVersion version)
{
    // Starts at -1 because that converts to the all-bits-set id of a room whose id was never
    // given.
    int id = -1;
    const bool present = packet->getInt(id);
    if (present)
        room.id = static_cast<unsigned int>(id);
    room.masterName = LobbyRead::String(packet);
    room.masterInfo = LobbyRead::String(packet);
    LobbyRead::Field(packet, room.playerLimit);
    LobbyRead::Field(packet, room.inGame);
    LobbyRead::Field(packet, room.option1);
    LobbyRead::Field(packet, room.option2);
    LobbyRead::Field(packet, room.playerCount);
    LobbyRead::Field(packet, room.counter2);
    // The last two fields depend on the list's version; reading them from an older list would
    // consume the start of the next room's record.
    if (version >= LOBBY_VERSION_1)
        room.gameParam = LobbyRead::Blob(packet);
    if (version >= LOBBY_VERSION_2)
        LobbyRead::Field(packet, room.serverValue);
    return present;
}

} // namespace

// Accepted in any lobby state, so a refused request fails whichever step is running; the
// connection itself is left open.
void CLobbySkin::OnMPFunctionError(char* /*text*/, int code)
{
    Fail(code);
}

void CLobbySkin::OnMPNetworkError(int code)
{
    ZT_DEBUG_OUT("CLobbySkin::OnMPNetworkError m_OnlineSubState = %d\n", static_cast<int>(m_OnlineSubState));
    ZT_DEBUG_OUT("CLobbySkin::OnMPNetworkError m_LobbyState = %d\n", static_cast<int>(m_LobbyState));
    ZT_DEBUG_OUT("CLobbySkin::OnMPNetworkError m_errorID = %d\n", m_errorID);
    // Once the launch is acknowledged the lobby connection is no longer needed for the match.
    if ((m_LobbyState == LOBBY_LAUNCHING && m_OnlineSubState == ONLINE_SUB_DONE) ||
        m_LobbyState == LOBBY_GAME_SERVER_READY)
        return;
    m_OnlineSubState = ONLINE_SUB_FAILED;
    // "Logged in elsewhere" explains every later failure and stays for the screens to show.
    if (m_errorID != ERROR_LOGGED_IN_ELSEWHERE)
        m_errorID = code;
    // Only closes the connection. This callback runs inside the lobby object's own pump, so
    // deleting the object here would pull it from under the running call.
    if (m_pLobby)
        m_pLobby->mpDisconnect();
    m_bConnectionDropped = true;
}

void CLobbySkin::OnMPEstablishConnectionSuccess()
{
    if (m_LobbyState != LOBBY_CONNECTING)
        return;
    // The state must change before the login request goes out, because OnMPLoginSuccess ignores an
    // answer that arrives in any other state.
    SetOnlineState(LOBBY_LOGGING_IN, LOBBY_OFFLINE);
    IsHandleEventLgoin(0);
}

void CLobbySkin::OnMPDisconnectSuccess()
{
    if (m_LobbyState != LOBBY_DISCONNECTING)
        return;
    Disconnect();
    SetOnlineState(LOBBY_OFFLINE, LOBBY_OFFLINE);
    m_role = 0;
}

// Expects two texts in order, the user name and then the second text. A failure in the second
// leaves the new name already stored, so the members count as a valid login only once the
// sub-state is done.
void CLobbySkin::OnMPLoginSuccess(DataPacket* packet)
{
    if (m_LobbyState != LOBBY_LOGGING_IN)
        return;
    if (!packet)
    {
        m_OnlineSubState = ONLINE_SUB_FAILED;
        return;
    }
    char* fields[2] = {m_userName, m_userInfo};
    for (char* field : fields)
    {
        char* text = LobbyRead::String(packet);
        int length = text ? static_cast<int>(std::strlen(text)) : 0;
        // A missing text counts as length 0 and fails like an empty one. The upper limit leaves
        // room for the terminator: 15 characters fill bytes 0 to 14 and the cleared byte 15 ends
        // the text.
        if (length < 1 || length > kMaxUserName)
        {
            delete[] text;
            m_OnlineSubState = ONLINE_SUB_FAILED;
            return;
        }
        // The size of m_userName serves both fields, so the two arrays must stay equally long.
        std::memset(field, 0, sizeof m_userName);
        std::memcpy(field, text, static_cast<std::size_t>(length));
        delete[] text;
    }
    m_OnlineSubState = ONLINE_SUB_DONE;
}

void CLobbySkin::OnMPListSessionSuccess(DataPacket* packet, LobbyVersion version)
{
    if (m_LobbyState != LOBBY_FIND_ROOM_BY_NAME && m_LobbyState != LOBBY_LIST_ROOMS &&
        m_LobbyState != LOBBY_LIST_FRIEND_ROOMS)
        return;
    OnRoomList(packet, version);
}

void CLobbySkin::OnRoomList(DataPacket* packet, LobbyVersion version)
{
    m_OnlineSubState = ONLINE_SUB_DONE;
    int count = 0;
    if (packet)
        packet->getInt(count);
    // A negative count lists nothing; rooms past the table are read and dropped.
    if (count < 0)
    {
        ZT_DEBUG_OUT("CLobbySkin: room list with a negative count %d\n", count);
        count = 0;
    }
    // With 60 rooms announced, 50 are stored and the other 10 are read into a throwaway record
    // below; with 8, only slots 0 to 7 are replaced and m_roomCount keeps readers away from older
    // records behind them.
    const int announced = count < kMaxRooms ? count : kMaxRooms;
    m_roomCount = announced;
    // Leaves the sub-state idle, so the ready state itself tells a screen that the list has
    // arrived.
    SetOnlineState(LOBBY_ROOM_LIST_READY, LOBBY_IDLE);
    if (!packet)
    {
        m_roomCount = 0;
        return;
    }
    // Every announced room gets a fresh record; a list that ends early leaves the rooms it lacks
    // with their defaults (id -1, no names, counts 0).
    for (int i = 0; i < announced; ++i)
    {
        delete m_rooms[i];
        m_rooms[i] = new _ROOM_INFO();
        readRoom(packet, *m_rooms[i], version);
    }
    if (count > kMaxRooms)
    {
        ZT_DEBUG_OUT("CLobbySkin: room list of %d rooms, those past %d are dropped\n", count, kMaxRooms);
        for (int i = kMaxRooms; i < count; ++i)
        {
            // Stops at the end of the answer rather than trust the announced number.
            _ROOM_INFO dropped;
            if (!readRoom(packet, dropped, version))
                break;
        }
    }
}

// The creator gets no player list, so the local record is built from the login texts and the
// parameter text sent with the request. Its status of 2 is what IsHandleEventSetReady requires
// later.
void CLobbySkin::OnMPCreateSessionSuccess(DataPacket* packet)
{
    if (m_LobbyState != LOBBY_CREATE_ROOM)
        return;
    SetOnlineState(LOBBY_IN_ROOM, LOBBY_IDLE);
    m_role = 1;
    ClearPlayers();
    _PLAYER_INFO* local = new _PLAYER_INFO();
    local->name = ZT_API_STRNEW(m_userName);
    local->info = ZT_API_STRNEW(m_userInfo);
    local->status = 2;
    local->param = ZT_API_STRNEW(m_playerParam);
    m_players[0] = local;
    m_localPlayer = local;
    int id = -1;
    // Without an id in the answer the current room keeps the one it had.
    if (packet && packet->getInt(id) && m_currentRoom)
        m_currentRoom->id = static_cast<unsigned int>(id);
    m_playerCount = 1;
}

void CLobbySkin::OnMPJoinSessionSuccess(DataPacket* packet)
{
    if (m_LobbyState != LOBBY_JOIN_ROOM)
        return;
    SetOnlineState(LOBBY_IN_ROOM, LOBBY_IDLE);
    m_role = 2;
    int count = 0;
    if (packet)
        packet->getInt(count);
    // SetPlayerList appends at m_playerCount, so the former room's players must be gone before it
    // runs.
    ClearPlayers();
    if (count >= 1 && packet)
        SetPlayerList(packet, count);
}

// The name decides whether a record exists: without it nothing is allocated and the rest is not
// read. The caller owns the returned record.
_PLAYER_INFO* CLobbySkin::ReadPlayer(DataPacket* packet)
{
    char* name = LobbyRead::String(packet);
    if (!name)
        return nullptr;
    _PLAYER_INFO* player = new _PLAYER_INFO();
    player->name = name;
    player->info = LobbyRead::String(packet);
    LobbyRead::Field(packet, player->status);
    player->param = LobbyRead::String(packet);
    return player;
}

// Spectators go to their own list and take no slot in the table. For 14 records with one
// spectator, 12 of the 13 players are stored and the last is deleted.
void CLobbySkin::SetPlayerList(DataPacket* packet, int count)
{
    if (!packet)
        return;
    bool dropped = false;
    for (int i = 0; i < count; ++i)
    {
        _PLAYER_INFO* player = ReadPlayer(packet);
        if (!player)
            break;
        if (player->status == 4)
        {
            m_spectators.PushBack(player);
        }
        else if (m_playerCount < kMaxPlayers)
        {
            FreePlayer(m_players[m_playerCount]);
            m_players[m_playerCount++] = player;
        }
        else
        {
            // A room holds at most twelve players; more cannot be shown or played with.
            dropped = true;
            delete player;
            // Skips the name test below, which would otherwise read the deleted record and could
            // make it the local player.
            continue;
        }
        // The lobby does not mark which record is ours, so the login name identifies it, among
        // spectators as well as players.
        if (LobbyRead::Same(player->name, m_userName))
            m_localPlayer = player;
    }
    if (dropped)
        ZT_DEBUG_OUT("CLobbySkin: players past %d are dropped\n", kMaxPlayers);
}

void CLobbySkin::OnMPLeaveSessionSuccess()
{
    if (m_LobbyState != LOBBY_LEAVE_ROOM)
        return;
    m_OnlineSubState = ONLINE_SUB_DONE;
    m_role = 0;
}

void CLobbySkin::OnMPStartGameSuccess(DataPacket* /*packet*/)
{
    if (m_LobbyState != LOBBY_LAUNCHING)
        return;
    // Starts the wait for a game server: acknowledged at 5000 ms, the launch may run until about
    // 35000 before Update fails it. The done sub-state set next also makes OnMPNetworkError ignore
    // a lost lobby connection.
    m_launchTime = ZT_API_GET_TIME();
    m_OnlineSubState = ONLINE_SUB_DONE;
}

void CLobbySkin::OnMPSetParamSuccess(int replyType)
{
    if (m_LobbyState == LOBBY_SET_GAME_PARAM)
    {
        m_OnlineSubState = ONLINE_SUB_DONE;
        if (m_currentRoom)
        {
            delete[] m_currentRoom->gameParam;
            // The room takes its own copy because it frees its text separately from m_gameParam.
            // Copying only on success keeps the room's old parameters if the lobby refuses the new
            // ones.
            m_currentRoom->gameParam = ZT_API_STRNEW(m_gameParam);
        }
    }
    else if (m_LobbyState == LOBBY_SET_READY)
    {
        m_OnlineSubState = ONLINE_SUB_DONE;
        // Other reply types still complete the request but leave the player's status alone. Once
        // it is 3, IsHandleEventSetReady sends nothing more.
        if (replyType == 40 && m_localPlayer)
            m_localPlayer->status = 3;
    }
}
