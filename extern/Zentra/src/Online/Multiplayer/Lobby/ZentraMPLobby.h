#pragma once

#include "extern/Zentra/src/Online/Multiplayer/Common/LobbyVersion.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBase.h"

#include <map>
#include <string>

class CLobbyParameterAndQuery;
class ConnectionLobby;
class ZentraPing;

/// The client of the online lobby. The game creates one with its observer and the lobby address
/// from the online login, calls mpSendEstablishConnection, then Update once per frame. The lobby
/// server's host and port come from "ZentraMPURL" in the data folder's "oconf.bar" (the address
/// given here is the fallback). One ConnectionLobby per connection; a request marks the reply it
/// awaits (m_LobbyStatus) and most arm a time-out of 18000 ms. Once the server confirms the
/// connection, a ping worker measures the echo time to the lobby host on a thread of its own.
/// Results reach the observer on the thread that calls Update (the main thread).
class ZentraMPLobby : public ZentraMPBase
{
public:
    /// Lobby status (m_LobbyStatus): the request whose reply is awaited.
    enum
    {
        kAwaitLogin = 1,
        /// Also set by the team and start-game requests, which arm no time-out.
        kAwaitPlayerCounter = 2,
        kAwaitLeave = 3,
        kAwaitPlayerStatus = 4,
        kAwaitCreate = 5,
        kAwaitKickOut = 6,
        kAwaitUserParameter = 7,
        kAwaitGameParameter = 8,
        kAwaitLaunch = 9,
        kAwaitLobbyForName = 10,
        kAwaitLobbyList = 11,
        kAwaitLobbyForFriend = 12,
        kAwaitLobbyInfo = 13,
        /// Join and join-predefined; also set after a team start and a team-game-room push.
        kAwaitJoin = 14,
        kAwaitRejoin = 15,
        kAwaitDisconnect = 16,
        kAwaitCancelAutoMatch = 17,
        kNothingAwaited = 21
    };
    /// A reply not received this long after its request ends the connection.
    static const int kRequestTimeoutMs = 18000;
    /// Result codes the client reports itself.
    static const int kNotLoggedIn = 50;
    static const int kNetworkFailure = -2;
    static const int kTimeoutBeforeLogin = 41;
    static const int kTimeoutAfterLogin = 16434;
    static const int kBadVersion = 16513;
    static const int kUnreadableResult = 40;
    static const int kAutoMatchFound = 16433;
    static const int kNoTeamName = 98;
    static const int kBadRankedMode = 54;
    /// Ranked modes accepted: 1 for a two-player ranked game, the others for four players.
    static const int kMinRankedMode = 1;
    static const int kMaxRankedMode = 4;

    /// Keeps the observer (not owned) and a copy of the address (may be null).
    ZentraMPLobby(ZentraMPBaseObserver* observer, char* lobbyAddress);
    ~ZentraMPLobby() override;

    void Init();
    /// Reads the lobby host and port. False when "oconf.bar" cannot be opened or the fallback
    /// address has no port.
    bool LoadConfig();

    void Update() override;
    void mpSendEstablishConnection() override;
    void mpSendDisconnect() override;
    /// Stops the ping worker, closes the connection (which stays allocated) and forgets the packet.
    void mpDisconnect() override;
    bool mpIsInSession() override { return m_ClientStatus > kLoggedIn; }
    bool mpIsInRoom() override { return m_ClientStatus > kLoggedIn; }
    bool mpIsInGame() override { return m_ClientStatus > 4; }
    bool mpIsMaster() override { return m_bMaster; }
    /// Dispatches at most one received message (and sends the keep-alive when due).
    void mpProcessIncomingMessages() override;

    /// "A.B.C" with one or two digits each and an optional letter after C:
    /// ((A * 100 + B) * 100 + C) * 100 + (letter - 96). False (out unchanged) for anything else.
    static bool VerNumber2Int(int& out, std::string text);

    /// The third "/"-separated piece of a "scheme://host:port/..." address split at ":": true
    /// when that piece is there (its host may be empty); port becomes the decimal value of the
    /// digits after a colon, or -1 without a colon or past 65535.
    static bool SplitLobbyAddress(const char* address, std::string& host, int& port);

    // Requests; each but the login needs the client logged in (else network error 50).

    void mpSendLobbyLogin(long id, char* name, int nameLen, unsigned char flag, std::string version);
    void mpSendCreateLobby(char* name, unsigned char flag1, unsigned char flag2, int playerLimit, char* text,
                           int textLen, char* playerText, int playerTextLen, CLobbyParameterAndQuery* params,
                           std::string version);
    void mpSendGetLobbyList(int callerId, int first, unsigned char count, CLobbyParameterAndQuery* query,
                            unsigned char option, LobbyVersion version);
    void mpSendGetLobbyForName(char* name, LobbyVersion version);
    void mpSendGetLobbyForFriend(int callerId, unsigned char selector, int count, char* names, int namesLen,
                                 CLobbyParameterAndQuery* query, unsigned char option, LobbyVersion version);
    void mpSendGetLobbyInfo(int lobbyId, bool withPlayers);
    void mpSendJoinLobby(int lobbyId, unsigned char flag, char* playerText, int len);
    void mpSendJoinPredefinedLobby(char* name, int nameLen, char* text, int textLen, int value,
                                   std::map<int, std::string>& values);
    void mpSendLeaveLobby();
    void mpSendCancelRankedGameRequest();
    void mpSendKickOut(char* playerName);
    void mpSendSetGameParameter(char* text, int len, CLobbyParameterAndQuery* params);
    void mpSendSetUserParameter(char* playerText, int len);
    void mpSendSetPlayerStatus(unsigned char status);
    void mpSendLaunchLobbyGame();
    void mpSendRejoinLobby(int lobbyId);
    void mpSendGetPlayerCounter();
    void mpSendCancelAutoMatchRequest();
    void mpSendAutoMatchRequest(char* text1, int len1, char* text2, int len2, int value1, int value2,
                                unsigned short value3);
    void mpSendJoinRankedGameRequest(char* text1, int len1, char* text2, int len2, int mode);
    void mpSendCreateTeam(short value, std::string version, char* text1, int len1, char* text2, int len2);
    void mpSendJoinTeam(char* teamName, char* playerText, int len);
    void mpSendLeaveTeam();
    void mpSendStartGameAsTeam(char* text1, int len1, CLobbyParameterAndQuery* first, short value,
                               char* text2, int len2, CLobbyParameterAndQuery* second);
    void mpSendStartGameAsSingle(char* text1, int len1, CLobbyParameterAndQuery* first, short value,
                                 char* text2, int len2, CLobbyParameterAndQuery* second);

    bool GetAutoMatchStatus() const { return m_bAutoMatch; }
    void SetAutoMatchStatus(bool on) { m_bAutoMatch = on; }
    int GetLobbyStatus() const { return m_LobbyStatus; }
    void SetLobbyStatus(int status) { m_LobbyStatus = status; }
    bool IsWaiting() const { return m_bWaiting; }
    ConnectionLobby* GetConnection() const { return m_pConnection; }
    ZentraPing* GetPingWorker() const { return m_pPing; }

    /// Master of the current lobby; the game side sets it when a push makes the player master.
    bool m_bMaster;
    /// The ping worker's last result in ms (-1 error, -2 time-out), -1 without a worker.
    int m_iPing;

private:
    /// The login check of the requests: false (after reporting 50) when not logged in, else the
    /// result becomes -1.
    bool CanSend();
    /// After a request went out: request time (when stamped), lobby status (0 keeps it), waiting.
    void Sent(int lobbyStatus, bool wait, bool stamp = true);
    /// The version int of a request: 1 for an empty text when allowed; false after reporting 16513.
    bool ConvertVersion(const std::string& version, bool emptyGivesOne, int& out);
    /// Disconnects and reports network error -2.
    void ReportFailure();
    /// The observer, or one that ignores everything when none was given.
    ZentraMPBaseObserver& Observer();
    void StartPingWorker();

    // Dispatch of one received message by type.
    void DispatchResultReply(int type, int status);
    bool ReadResult(const char* readError);
    void OnResultSuccess(int type);

    ConnectionLobby* m_pConnection;
    bool m_bAutoMatch;
    char* m_pLobbyURL;
    bool m_bWaiting;
    int m_LobbyStatus;
    ZentraPing* m_pPing;
};
