#pragma once

class DataPacket;
class ZentraMPBaseObserver;

/// What every lobby client holds: the observer, the last result, the lobby server, the client
/// status and the packet being dispatched. Main thread only.
class ZentraMPBase
{
public:
    /// Client status values (m_ClientStatus); 4 is never used.
    enum
    {
        kDisconnected = 0,
        kConnected = 1,
        kLoggedIn = 2,
        kInLobby = 3,
        kGameLaunched = 5
    };

    explicit ZentraMPBase(ZentraMPBaseObserver* observer);
    virtual ~ZentraMPBase();
    ZentraMPBase(const ZentraMPBase&) = delete;
    ZentraMPBase& operator=(const ZentraMPBase&) = delete;

    virtual void Update() = 0;
    virtual void mpSendEstablishConnection() {}
    virtual int mpPrepareGameData() { return 0; }
    virtual void mpSendDisconnect() {}
    virtual void mpDisconnect() = 0;
    virtual void mpSendKickOutPlayer(char*) {}
    virtual void mpSendKickOutPlayer(unsigned short*) {}
    virtual void mpSendLeaveGame() {}
    virtual void mpSendStartGame() {}
    virtual void mpSendFinishGame() {}
    virtual bool mpIsInSession() = 0;
    virtual bool mpIsInRoom() = 0;
    virtual bool mpIsInGame() = 0;
    virtual bool mpIsMaster() = 0;
    virtual void mpSendUPnPPortMapping() {}
    virtual void mpProcessIncomingMessages() = 0;
    virtual void mpProcessPushMessages() {}

    bool mpIsConnected() const { return m_ClientStatus != kDisconnected; }
    bool mpIsLoggedIn() const { return m_ClientStatus >= kLoggedIn; }

    int GetResult() const { return m_iResult; }
    const char* GetErrorText() const { return m_pErrMsg; }
    const char* GetLobbyHost() const { return m_pLobbyHost; }
    int GetLobbyPort() const { return m_iLobbyPort; }
    int GetConnectStep() const { return m_iConnectStep; }

    /// 0 disconnected, 1 connected, 2 logged in, 3 in a lobby, 5 game launched. The game side sets
    /// it back to 2 when a push says the player left the lobby.
    unsigned char m_ClientStatus;

protected:
    /// Replaces the error text with a copy of `length` bytes (a terminator is added).
    void SetErrorText(const char* bytes, int length);

    ZentraMPBaseObserver* m_pObserver;
    char* m_pErrMsg;
    int m_iResult;
    char* m_pLobbyHost;
    int m_iLobbyPort;
    DataPacket* m_pPacket;
    int m_iConnectStep;
};
