#pragma once

class ZentraMPLobby;

/// The game's client of the online lobby server. This form keeps the lobby state, the state to
/// return to, the progress of the current request and the last lobby error, which the screens
/// poll every frame.
class CLobbySkin
{
public:
    /// Lobby states the UI names (the type is an int).
    enum
    {
        LOBBY_OFFLINE = 27
    };

    /// Last lobby error codes that the UI reports.
    enum
    {
        ERROR_LOGGED_IN_ELSEWHERE = 16464
    };

    CLobbySkin();
    /// Releases the lobby connection.
    virtual ~CLobbySkin();
    CLobbySkin(const CLobbySkin&) = delete;
    CLobbySkin& operator=(const CLobbySkin&) = delete;

    /// The per-frame work: polls the lobby connection when there is one.
    void Update();
    int GetOnlineState() const { return m_LobbyState; }
    /// Sets the lobby state and the state to return to.
    void SetOnlineState(int state, int returnState);
    /// Asks the lobby server to let the player leave the current room. False (logged) while the
    /// skin has no lobby connection.
    bool IsHandleEventLeaveRoom();
    void SetOnlineSubState(int subState) { m_OnlineSubState = subState; }

    int m_LobbyState = LOBBY_OFFLINE;
    int m_BackState = LOBBY_OFFLINE;
    /// 0 idle, 1 request running, 2 succeeded, 3 failed.
    int m_OnlineSubState = 0;
    /// Id of the last error; 0 none.
    int m_errorID = 0;
    /// The lobby connection; owned, null until the skin connects.
    ZentraMPLobby* m_pLobby = nullptr;
    /// The game server the lobby assigned to the room's match: its address text and two ports (the
    /// match's transport uses the second when it is nonzero; the first is stored only).
    char m_gameServerIp[128] = {};
    unsigned short m_gameServerPort1 = 0;
    unsigned short m_gameServerPort2 = 0;
};
