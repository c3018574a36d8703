/*
 * Drives a multiplayer lobby session on top of a ZentraMPLobby connection. A request marks the
 * sub-state pending, refreshes the stored rooms, players or parameters it concerns, and sends
 * through the connection; the answers come back as callbacks, largely while Update runs the
 * connection. Sends and updates run inside a LobbyCallScope, so a callback that closes the session
 * only parks the connection for later deletion. Room and player records belong to the skin's
 * tables, and the current room and local player are plain pointers to such records, reset when
 * these are freed.
 */
#include "game/mp/CLobbySkin.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include <cstdio>
#include <cstring>

/// Marks a call into the lobby connection. The connection calls back into the skin from inside
/// its own operations, and a callback may close the session; deleting the connection there would
/// pull it from under the running call, so the deletion waits until the outermost call returned.
class LobbyCallScope
{
public:
    // m_outer is worked out before the body raises the flag. If Update's callback sends a leave
    // request, the inner scope finds the flag already set and gets m_outer false.
    explicit LobbyCallScope(CLobbySkin& skin) : m_skin(skin), m_outer(!skin.m_inLobbyCall)
    {
        m_skin.m_inLobbyCall = true;
    }
    ~LobbyCallScope()
    {
        // An inner scope must leave the flag raised, because the outer call is still running on
        // the connection.
        if (!m_outer)
            return;
        m_skin.m_inLobbyCall = false;
        delete m_skin.m_closedLobby;
        m_skin.m_closedLobby = nullptr;
    }
    LobbyCallScope(const LobbyCallScope&) = delete;
    LobbyCallScope& operator=(const LobbyCallScope&) = delete;

private:
    CLobbySkin& m_skin;
    bool m_outer;
};

namespace
{

// Copies a text into a fixed field, always terminated; null gives the empty text.
void copyField(char* field, std::size_t size, const char* text)
{
    // One byte is kept for the terminator, so a field of 8 bytes takes at most 7 characters and a
    // longer text loses its end.
    std::memset(field, 0, size);
    if (text)
        std::snprintf(field, size, "%s", text);
}

int textLength(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

} // namespace

_PLAYER_INFO::~_PLAYER_INFO()
{
    // The record owns its three texts as arrays; delete[] on a null one does nothing.
    delete[] name;
    delete[] info;
    delete[] param;
    status = 0;
}

_ROOM_INFO::~_ROOM_INFO()
{
    delete[] masterName;
    delete[] masterInfo;
    delete[] gameParam;
}

_FILTER_CONDITON::~_FILTER_CONDITON()
{
    // The condition owns its query, so two conditions must not hold the same pointer.
    delete query;
}

CLobbySkin::CLobbySkin(const _FRIEND_LIST& friends, const char* serverUrl, const char* userId, int gameId,
                       int listSelector, std::string version)
    : m_gameId(gameId), m_listSelector(listSelector), m_version(std::move(version))
{
    m_friendList = friends;
    copyField(m_serverUrl, sizeof m_serverUrl, serverUrl);
    copyField(m_userId, sizeof m_userId, userId);
    if (serverUrl && std::strlen(serverUrl) >= sizeof m_serverUrl)
        ZT_DEBUG_OUT("CLobbySkin: the lobby server address is cut to %d bytes\n",
                     static_cast<int>(sizeof m_serverUrl) - 1);
    if (userId && std::strlen(userId) >= sizeof m_userId)
        ZT_DEBUG_OUT("CLobbySkin: the user id is cut to %d bytes\n", static_cast<int>(sizeof m_userId) - 1);
}

CLobbySkin::~CLobbySkin()
{
    // The whole table is walked, not just the listed rooms. The current room is one of these
    // records, so its pointer is dropped with them.
    for (_ROOM_INFO*& room : m_rooms)
    {
        delete room;
        room = nullptr;
    }
    m_currentRoom = nullptr;
    ClearPlayers();
    Disconnect();
    delete m_closedLobby;
    m_closedLobby = nullptr;
    delete[] m_gameParam;
    delete[] m_playerParam;
    ClearSpectators();
}

void CLobbySkin::SetOnlineState(int state, int back)
{
    m_LobbyState = static_cast<LobbyState>(state);
    m_BackState = static_cast<LobbyState>(back);
    // Every state change puts the sub-state back to idle, so a request that also changes the state
    // must mark itself pending afterwards.
    m_OnlineSubState = ONLINE_SUB_IDLE;
}

// The lobby state and the state to go back to are kept, so that IsHandleEventBack can still decide
// where to go from the error.
void CLobbySkin::Fail(int errorId)
{
    m_errorID = errorId;
    m_OnlineSubState = ONLINE_SUB_FAILED;
}

void CLobbySkin::Update()
{
    if (!m_pLobby || m_LobbyState == LOBBY_OFFLINE)
        return;
    // A pending request is updated even when not connected, since a connection still being
    // established needs these updates to get anywhere.
    if (m_OnlineSubState != ONLINE_SUB_PENDING && !m_pLobby->mpIsConnected())
        return;
    {
        LobbyCallScope scope(*this);
        m_pLobby->Update();
    }
    // A launch time of 0 means no launch is being timed. The signed 64-bit difference goes
    // negative, not huge, if the stored time is ahead of the clock. Failing does not reset the
    // time, so the error is raised again on later updates until something such as
    // ClearAllRoomAndPlayer zeroes it.
    if (m_launchTime != 0 &&
        static_cast<long long>(ZT_API_GET_TIME()) - static_cast<long long>(m_launchTime) > kLaunchTimeoutMs)
        Fail(ERROR_LAUNCH_FAILED);
}

void CLobbySkin::Disconnect()
{
    if (!m_pLobby)
        return;
    m_pLobby->mpDisconnect();
    // Inside a lobby call this connection is further up the call stack, so it is parked for the
    // outermost LobbyCallScope to delete. The skin's own pointer becomes null in both cases, and
    // later requests see no connection.
    if (m_inLobbyCall)
    {
        delete m_closedLobby;
        m_closedLobby = m_pLobby;
    }
    else
    {
        delete m_pLobby;
    }
    m_pLobby = nullptr;
}

// Requests -------------------------------------------------------------------------------------

void CLobbySkin::IsHandleEventConnect()
{
    // Pending has to be set first: Update skips a connection that is not yet up unless a request
    // is pending.
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
        m_pLobby = new ZentraMPLobby(this, m_serverUrl);
    LobbyCallScope scope(*this);
    m_pLobby->mpSendEstablishConnection();
}

void CLobbySkin::IsHandleEventLgoin(unsigned char rejoin)
{
    // Marked before sending, as a callback from within the send may already settle the request and
    // a later assignment would overwrite its result. The other requests keep the same order.
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
    {
        // No connection to send through: the same answer the connection gives a request made
        // while it is down.
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendLobbyLogin(m_gameId, m_userId, textLength(m_userId), rejoin, m_version);
}

void CLobbySkin::IsHandleEventCreatRoom(CLobbyParameterAndQuery* query, char* roomParam, char* playerParam)
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    delete[] m_playerParam;
    m_playerParam = ZT_API_STRNEW(playerParam);
    // The room to create must already be current; ClearAllRoomAndPlayer(true) prepares such a
    // room.
    if (!m_currentRoom)
    {
        ZT_DEBUG_OUT("CLobbySkin::IsHandleEventCreatRoom without a room to create\n");
        m_OnlineSubState = ONLINE_SUB_FAILED;
        return;
    }
    delete[] m_currentRoom->gameParam;
    m_currentRoom->gameParam = ZT_API_STRNEW(roomParam);
    // This changes the member itself, so a later login sends the cleared version as well.
    if (m_version == "0.0.0")
        m_version.clear();
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendCreateLobby(m_userName, m_currentRoom->option1, m_currentRoom->option2,
                                m_currentRoom->playerLimit, m_currentRoom->gameParam,
                                textLength(m_currentRoom->gameParam), m_playerParam,
                                textLength(m_playerParam), query, m_version);
}

void CLobbySkin::IsHandleEventSetGameParam(char* param, CLobbyParameterAndQuery* query)
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    delete[] m_gameParam;
    // The copy is kept even when there is no connection to send through, while the send below uses
    // the caller's text.
    m_gameParam = ZT_API_STRNEW(param);
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendSetGameParameter(param, textLength(param), query);
}

void CLobbySkin::IsHandleEventSetReady()
{
    // Only a local player with status 2 may ask for status 3. Otherwise nothing happens and the
    // sub-state stays as it was. The local status is not changed here either.
    if (!m_localPlayer || m_localPlayer->status != 2)
        return;
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendSetPlayerStatus(3);
}

void CLobbySkin::IsHandleEventLeaveRoom()
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    // The tables are emptied before the request goes out, whether or not it can be sent. This also
    // zeroes the launch time, so Update cannot report a launch timeout while the room is being
    // left.
    ClearAllRoomAndPlayer(false);
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendLeaveLobby();
}

void CLobbySkin::IsHandleEventFilterRoom_Name(char* name)
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    // The previous list goes at once, and with a room count of 0 IsHandleEventJoinRoom refuses
    // every index until new rooms are listed.
    ClearAllRoomAndPlayer(false);
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendGetLobbyForName(name, LOBBY_VERSION_1);
}

void CLobbySkin::IsHandleEventFilterRoom_Condition()
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    ClearAllRoomAndPlayer(false);
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendGetLobbyList(m_listSelector, m_filter.start, m_filter.count, m_filter.query,
                                 m_filter.option, LOBBY_VERSION_2);
}

void CLobbySkin::IsHandleEventFilterRoom_Friend(unsigned char flag)
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    ClearAllRoomAndPlayer(false);
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    // The friend list travels as a packed buffer with its own count and length, so its size is not
    // measured as a text.
    m_pLobby->mpSendGetLobbyForFriend(
        m_listSelector, flag, m_friendList.m_packedCount, reinterpret_cast<char*>(m_friendList.m_buffer),
        m_friendList.m_bufferLength, m_filter.query, m_filter.option, LOBBY_VERSION_2);
}

void CLobbySkin::IsHandleEventJoinRoom(int index, unsigned char flags, char* playerParam)
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    // With 3 rooms listed, indices 0 to 2 pass and 3 is refused. The table size and the empty slot
    // are checked too, in case the count and the table disagree.
    if (index < 0 || index >= m_roomCount || index >= kMaxRooms || !m_rooms[index])
    {
        ZT_DEBUG_OUT("CLobbySkin::IsHandleEventJoinRoom: no listed room %d\n", index);
        m_OnlineSubState = ONLINE_SUB_FAILED;
        return;
    }
    // This points into the room table and holds only until the table is next cleared.
    m_currentRoom = m_rooms[index];
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendJoinLobby(static_cast<int>(m_currentRoom->id), flags, playerParam,
                              textLength(playerParam));
}

void CLobbySkin::IsHandleEventRejoinRoom(int kind)
{
    // The state change must come before the pending mark, because SetOnlineState resets the
    // sub-state to idle.
    if (m_returningFromGame)
        SetOnlineState(LOBBY_REJOIN_ROOM, LOBBY_OFFLINE);
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendRejoinLobby(kind);
}

void CLobbySkin::IshandleEventLaunch()
{
    // The launch timeout does not start here, as m_launchTime is left alone.
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendLaunchLobbyGame();
}

void CLobbySkin::IsHandleEventJoinRankedGame(char* text1, char* text2, RankedGameMode mode)
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
    {
        OnMPNetworkError(ZentraMPLobby::kNotLoggedIn);
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendJoinRankedGameRequest(text1, textLength(text1), text2, textLength(text2),
                                          static_cast<int>(mode));
}

// Asks the connection to close and waits as pending, whereas Disconnect drops the connection
// object at once.
void CLobbySkin::IsHandleDisconnect()
{
    m_OnlineSubState = ONLINE_SUB_PENDING;
    if (!m_pLobby)
    {
        // Nothing to close: the session is already over.
        SetOnlineState(LOBBY_OFFLINE, LOBBY_OFFLINE);
        m_role = 0;
        return;
    }
    LobbyCallScope scope(*this);
    m_pLobby->mpSendDisconnect();
}

// Room and player tables -----------------------------------------------------------------------

void CLobbySkin::FreePlayer(_PLAYER_INFO* player)
{
    if (!player)
        return;
    // The local player is one of the records, so its pointer is reset before the record goes. The
    // caller has to clear the table slot itself.
    if (player == m_localPlayer)
        m_localPlayer = nullptr;
    delete player;
}

void CLobbySkin::ClearPlayers()
{
    // All slots are visited regardless of m_playerCount, so a record beyond the count is freed as
    // well.
    for (_PLAYER_INFO*& player : m_players)
    {
        FreePlayer(player);
        player = nullptr;
    }
    m_playerCount = 0;
    m_localPlayer = nullptr;
}

void CLobbySkin::ClearSpectators()
{
    for (_PLAYER_INFO* spectator : m_spectators.m_items)
        FreePlayer(spectator);
    m_spectators.m_items.clear();
}

// Drops all that belongs to the rooms and the match, leaving the connection, filter and friend
// list alone. With `keepRoom` a fresh room under the user's own name is then put in slot 0 and
// made current, ready for IsHandleEventCreatRoom.
void CLobbySkin::ClearAllRoomAndPlayer(bool keepRoom)
{
    m_launchTime = 0;
    for (_ROOM_INFO*& room : m_rooms)
    {
        delete room;
        room = nullptr;
    }
    m_roomCount = 0;
    m_currentRoom = nullptr;
    ClearPlayers();
    ClearSpectators();
    delete[] m_gameParam;
    m_gameParam = nullptr;
    delete[] m_playerParam;
    m_playerParam = nullptr;
    if (keepRoom)
    {
        _ROOM_INFO* room = new _ROOM_INFO();
        room->masterName = ZT_API_STRNEW(m_userName);
        m_rooms[0] = room;
        m_currentRoom = room;
        m_roomCount = 1;
    }
    m_role = 0;
    std::memset(m_gameServerIp, 0, sizeof m_gameServerIp);
    m_gameServerPort1 = 0;
    m_gameServerPort2 = 0;
}

int CLobbySkin::FindPlayer(const char* name) const
{
    if (!name)
        return -1;
    // The comparison is exact and case-sensitive, empty slots are skipped, and the first match
    // wins.
    for (int i = 0; i < m_playerCount; ++i)
        if (m_players[i] && m_players[i]->name && std::strcmp(m_players[i]->name, name) == 0)
            return i;
    return -1;
}

// The index refers to the spectator list and must not be used on the player table.
int CLobbySkin::FindSpectator(const char* name) const
{
    if (!name)
        return -1;
    for (std::size_t i = 0; i < m_spectators.m_items.size(); ++i)
    {
        const _PLAYER_INFO* spectator = m_spectators.m_items[i];
        if (spectator && spectator->name && std::strcmp(spectator->name, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Back, game over, errors ----------------------------------------------------------------------

void CLobbySkin::IsHandleEventBack(bool disconnect)
{
    // A failed launch, or an error that IsLobbyError rates 2, leads out of the room but keeps the
    // connection. The state is set first, as the leave request then marks itself pending, and the
    // old error is cleared beforehand so that one raised by that request survives.
    if (m_errorID == ERROR_LAUNCH_FAILED || IsLobbyError() == 2)
    {
        m_errorID = 0;
        SetOnlineState(LOBBY_LEAVE_ROOM, LOBBY_IDLE);
        IsHandleEventLeaveRoom();
        return;
    }
    // An error rated 1 ends the session: the way back becomes offline, which makes the test below
    // disconnect.
    if (IsLobbyError() == 1)
    {
        m_BackState = LOBBY_OFFLINE;
        m_role = 0;
    }
    if (disconnect || m_BackState == LOBBY_OFFLINE)
        Disconnect();
    m_errorID = 0;
    // The way back is used up here. With m_BackState at LOBBY_IDLE and `disconnect` false, the
    // first call goes to idle with the connection kept, and a second one finds LOBBY_OFFLINE and
    // disconnects.
    SetOnlineState(m_BackState, LOBBY_OFFLINE);
}

void CLobbySkin::OnMPGameOver()
{
    // Must be set before the rejoin request, which reads it to move to LOBBY_REJOIN_ROOM. The
    // finished match's server address and ports are forgotten as well.
    m_returningFromGame = 1;
    std::memset(m_gameServerIp, 0, sizeof m_gameServerIp);
    m_gameServerPort1 = 0;
    m_gameServerPort2 = 0;
    IsHandleEventRejoinRoom(0);
}

void CLobbySkin::JoinUserOnGameLanuched(_PLAYER_INFO* /*player*/) {}

void CLobbySkin::OnMPKickOutPlayerSuccess() {}
