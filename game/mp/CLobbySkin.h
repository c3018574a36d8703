#pragma once

#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBaseObserver.h"
#include "game/mp/_FRIEND_LIST.h"

#include <string>
#include <vector>

class CLobbyParameterAndQuery;
class DataPacket;
class ZentraMPLobby;

/// Lobby states. The numbers are fixed: screens and game states store and compare them as values.
enum LobbyState
{
    LOBBY_CONNECTING = 0,
    LOBBY_LOGGING_IN = 1,
    LOBBY_IDLE = 3,
    LOBBY_CREATE_ROOM = 4,
    LOBBY_FIND_ROOM_BY_NAME = 5,
    LOBBY_LIST_ROOMS = 6,
    LOBBY_LIST_FRIEND_ROOMS = 7,
    LOBBY_ROOM_LIST_READY = 10,
    LOBBY_JOIN_ROOM = 12,
    LOBBY_IN_ROOM = 13,
    LOBBY_SET_GAME_PARAM = 14,
    LOBBY_SET_READY = 16,
    LOBBY_LEAVE_ROOM = 18,
    LOBBY_LAUNCHING = 19,
    LOBBY_GAME_SERVER_READY = 20,
    LOBBY_REJOIN_ROOM = 21,
    LOBBY_DISCONNECTING = 26,
    LOBBY_OFFLINE = 27
};

/// Progress of the current lobby request.
enum OnlineSubState
{
    ONLINE_SUB_IDLE = 0,
    ONLINE_SUB_PENDING = 1,
    ONLINE_SUB_DONE = 2,
    ONLINE_SUB_FAILED = 3
};

/// Kinds of ranked game the lobby matches players for.
enum RankedGameMode
{
    RANKED_GAME_TWO_PLAYERS = 1,
    RANKED_GAME_FOUR_PLAYERS = 2
};

/// One player of a lobby room. Owns its three texts (heap copies, any may be null).
struct _PLAYER_INFO
{
    _PLAYER_INFO() = default;
    ~_PLAYER_INFO();
    _PLAYER_INFO(const _PLAYER_INFO&) = delete;
    _PLAYER_INFO& operator=(const _PLAYER_INFO&) = delete;

    char* name = nullptr;
    char* info = nullptr;
    /// 0 not set, 2 in the room, 3 ready, 4 spectator.
    unsigned char status = 0;
    char* param = nullptr;
};

/// One lobby room as the lobby lists it. Owns its three texts.
struct _ROOM_INFO
{
    _ROOM_INFO() = default;
    ~_ROOM_INFO();
    _ROOM_INFO(const _ROOM_INFO&) = delete;
    _ROOM_INFO& operator=(const _ROOM_INFO&) = delete;

    /// All bits set until the lobby gives the id.
    unsigned int id = 0xFFFFFFFFu;
    char* masterName = nullptr;
    char* masterInfo = nullptr;
    unsigned char option1 = 1;
    unsigned char option2 = 0;
    unsigned char playerLimit = 12;
    int serverValue = -1;
    int playerCount = 0;
    int counter2 = 0;
    /// Nonzero while the room's match runs.
    unsigned char inGame = 0;
    /// "%d|%d|%d|%d|%d|%d|%d|%d" as the game writes it, or null.
    char* gameParam = nullptr;
};

/// The spectators of the current room, in arrival order. The records are owned by the skin.
struct _SPECTATOR_LIST
{
    void PushBack(_PLAYER_INFO* player) { m_items.push_back(player); }

    std::vector<_PLAYER_INFO*> m_items;
};

/// Filter of the room-list requests. Owns `query` (deleted with the record; replace it only after
/// deleting the old one).
struct _FILTER_CONDITON
{
    _FILTER_CONDITON() = default;
    ~_FILTER_CONDITON();
    _FILTER_CONDITON(const _FILTER_CONDITON&) = delete;
    _FILTER_CONDITON& operator=(const _FILTER_CONDITON&) = delete;

    int start = 0;
    unsigned char count = 50;
    unsigned char option = 0;
    CLobbyParameterAndQuery* query = nullptr;
};

/// The game's client of the online lobby server: a passive state machine over one lobby
/// connection. A screen sets a lobby state (with the state to return to) and calls one request
/// operation; the answer arrives as an observer callback from the connection's pump, which acts
/// only in the lobby state that expects it, stores what the answer carries and moves the state on.
/// The screens poll the state, the sub-state and the error id every frame and read the room, player
/// and game-server members directly. Main thread only; one instance, held by the online manager.
class CLobbySkin : public ZentraMPBaseObserver
{
public:
    /// Table sizes.
    static const int kMaxRooms = 50;
    static const int kMaxPlayers = 12;
    /// Longest lobby user name and second text of the login answer.
    static const int kMaxUserName = 15;
    /// A launch not answered with a game server within this time fails.
    static const int kLaunchTimeoutMs = 30000;

    /// Error ids the game itself reacts to.
    enum
    {
        ERROR_LOGGED_IN_ELSEWHERE = 16464,
        ERROR_LAUNCH_FAILED = 16512
    };

    /// Keeps a deep copy of the friend list and copies of the texts (cut to their fields); the
    /// lobby connection is made on the first connect.
    CLobbySkin(const _FRIEND_LIST& friends, const char* serverUrl, const char* userId, int gameId,
               int listSelector, std::string version);
    CLobbySkin(const CLobbySkin&) = delete;
    CLobbySkin& operator=(const CLobbySkin&) = delete;

    // Observer of the lobby connection; called from its Update on the main thread.
    void OnMPNetworkError(int code) override;
    void OnMPFunctionError(char* text, int code) override;
    void OnMPEstablishConnectionSuccess() override;
    void OnMPDisconnectSuccess() override;
    void OnMPLoginSuccess(DataPacket* packet) override;
    void OnMPCreateSessionSuccess(DataPacket* packet) override;
    void OnMPListSessionSuccess(DataPacket* packet, LobbyVersion version) override;
    void OnMPJoinSessionSuccess(DataPacket* packet) override;
    void OnMPLeaveSessionSuccess() override;
    /// Nothing: the game never asks to remove a player.
    void OnMPKickOutPlayerSuccess() override;
    void OnMPStartGameSuccess(DataPacket* packet) override;
    void OnMPSetParamSuccess(int replyType) override;
    void OnMPProcessPushMessages(DataPacket* packet, int type) override;
    void OnMPRejoinLobbySuccess(DataPacket* packet, bool flag) override;

    /// Frees the rooms and players and closes and deletes the lobby connection.
    virtual ~CLobbySkin();

    /// Once per frame (from the online manager): pumps the lobby connection while a request is
    /// pending or the connection is up, then fails a launch that got no game server within
    /// kLaunchTimeoutMs (error 16512, every frame until the screen leaves the room).
    virtual void Update();
    /// Closes and deletes the lobby connection, if any. The sub-state is left alone.
    virtual void Disconnect();
    /// Class of `m_errorID`: 3 the room refused something and the user stays, 2 the room is gone,
    /// 1 the lobby session is lost, 0 no error.
    virtual int IsLobbyError();
    virtual void IsHandleEventConnect();
    virtual void IsHandleEventLgoin(unsigned char rejoin);
    /// Frees every room and player and the local parameter texts; with `keepRoom` makes one fresh
    /// room mastered by the local player the current room.
    virtual void ClearAllRoomAndPlayer(bool keepRoom);
    virtual void IsHandleEventCreatRoom(CLobbyParameterAndQuery* query, char* roomParam, char* playerParam);
    virtual void IsHandleEventSetGameParam(char* param, CLobbyParameterAndQuery* query);
    /// Sends "ready" only while the local player's status is 2; otherwise does nothing at all.
    virtual void IsHandleEventSetReady();
    virtual void IsHandleEventLeaveRoom();
    virtual void IsHandleEventFilterRoom_Name(char* name);
    virtual void IsHandleEventFilterRoom_Condition();
    virtual void IsHandleEventFilterRoom_Friend(unsigned char flag);
    /// Makes the listed room at `index` the current room and asks to join it. An index outside the
    /// listed rooms fails the request (logged).
    virtual void IsHandleEventJoinRoom(int index, unsigned char flags, char* playerParam);
    /// Asks the lobby to put the player back into the room (`kind` goes out as the request's value).
    /// Only after a match (`m_returningFromGame`) does the skin enter the rejoin state that takes
    /// the answer.
    virtual void IsHandleEventRejoinRoom(int kind);
    virtual void IshandleEventLaunch();
    /// Asks the lobby to match the player into a ranked game of the mode's size. The answer is
    /// not taken: the lobby's ranked games are not played here.
    virtual void IsHandleEventJoinRankedGame(char* text1, char* text2, RankedGameMode mode);
    virtual void IsHandleDisconnect();
    /// The screens' reaction to an error or a back press: leaves a gone room, or returns to the back
    /// state (closing the connection when asked or when that state is offline).
    virtual void IsHandleEventBack(bool disconnect);
    /// The text of `m_errorID`.
    virtual const char* ShowErrorMSG();
    /// An online match ended: forget its game server and ask to rejoin the room.
    virtual void OnMPGameOver();
    /// Called when a player joins a room whose game is launched; nothing here.
    virtual void JoinUserOnGameLanuched(_PLAYER_INFO* player);

    LobbyState GetOnlineState() const { return m_LobbyState; }
    /// Sets the lobby state and the state to return to; the sub-state becomes idle.
    void SetOnlineState(int state, int back);
    void SetOnlineSubState(int subState) { m_OnlineSubState = static_cast<OnlineSubState>(subState); }
    /// Reads `count` player records (name, info, status, param) into the players or spectators;
    /// stops at the first record without a name. Players past the table are read and dropped.
    void SetPlayerList(DataPacket* packet, int count);

    /// Set when a player-update push arrived; the room screen clears it.
    unsigned char m_playerListChanged = 0;
    LobbyState m_LobbyState = LOBBY_OFFLINE;
    LobbyState m_BackState = LOBBY_OFFLINE;
    OnlineSubState m_OnlineSubState = ONLINE_SUB_IDLE;
    /// The lobby connection; owned, null until the first connect.
    ZentraMPLobby* m_pLobby = nullptr;
    /// Own deep copy of the friend list given at construction.
    _FRIEND_LIST m_friendList;
    /// "socket://" and the lobby server's address.
    char m_serverUrl[100] = {};
    /// The local player's lobby user name and second text from the login answer.
    char m_userName[16] = {};
    char m_userInfo[16] = {};
    /// User id text of the web login, always terminated.
    char m_userId[100] = {};
    int m_gameId = 0;
    /// Sent first in every room-list request.
    int m_listSelector = 0;
    /// Id of the last error; 0 none.
    int m_errorID = 0;
    std::string m_version;
    _ROOM_INFO* m_rooms[kMaxRooms] = {};
    /// Points into `m_rooms`, or null.
    _ROOM_INFO* m_currentRoom = nullptr;
    int m_roomCount = 0;
    /// Game parameters last sent by the local player; owned, or null.
    char* m_gameParam = nullptr;
    /// The local player's parameter text; owned, or null.
    char* m_playerParam = nullptr;
    /// Players of the current room, packed from slot 0; slots past `m_playerCount` are null.
    _PLAYER_INFO* m_players[kMaxPlayers] = {};
    /// The local player's record in `m_players` or `m_spectators`, or null.
    _PLAYER_INFO* m_localPlayer = nullptr;
    int m_playerCount = 0;
    _SPECTATOR_LIST m_spectators;
    /// 0 none, 1 master of the room, 2 joined somebody's room.
    int m_role = 0;
    _FILTER_CONDITON m_filter;
    /// The game server the lobby assigned to the room's match: its address and two ports (the
    /// match's transport uses the second when it is nonzero; the first is stored only).
    char m_gameServerIp[128] = {};
    unsigned short m_gameServerPort1 = 0;
    unsigned short m_gameServerPort2 = 0;
    /// Set when a match ended, cleared once the room has been rejoined.
    unsigned char m_returningFromGame = 0;
    /// Lobby clock (ms) at which the launch began; 0 while no launch is timed.
    int m_launchTime = 0;
    /// Raised when a network error closed the lobby connection; the gameplay state that starts an
    /// online match next shows the connection-lost notice and lowers it.
    bool m_bConnectionDropped = false;

private:
    void OnRoomList(DataPacket* packet, LobbyVersion version);
    void OnPlayerLeft(DataPacket* packet);
    void OnPlayerUpdated(DataPacket* packet);
    void OnGameServerAssigned(DataPacket* packet);
    /// Reads a whole player record; null (nothing left over) when it has no name.
    _PLAYER_INFO* ReadPlayer(DataPacket* packet);
    /// Frees a player or spectator record, forgetting it as the local player.
    void FreePlayer(_PLAYER_INFO* player);
    void ClearPlayers();
    void ClearSpectators();
    /// The player in the table with that name, or -1.
    int FindPlayer(const char* name) const;
    /// The spectator with that name, or -1.
    int FindSpectator(const char* name) const;
    /// Fails the sub-state with an error id.
    void Fail(int errorId);

    /// Set while a call into the lobby connection runs: a Disconnect from one of its callbacks then
    /// only closes the connection and leaves the deletion to the caller, after the call returned.
    bool m_inLobbyCall = false;
    ZentraMPLobby* m_closedLobby = nullptr;
    friend class LobbyCallScope;
};
