#pragma once

#include "extern/Zentra/src/Online/Multiplayer/Common/LobbyVersion.h"

class DataPacket;

/// Everything the lobby client reports, raised on the thread that runs the client's Update. A
/// packet handed to a callback belongs to the client: the observer reads it during the call (from
/// just after the result code, or just after the type for messages without one) and keeps no
/// pointer to it. The observer may send the next request from inside a callback. Not deleted
/// through this interface.
class ZentraMPBaseObserver
{
public:
    /// 50 request while not logged in, -2 connection failed or lost, 40 unreadable result code.
    virtual void OnMPNetworkError(int code) = 0;
    /// A non-zero result of a reply, a time-out, or refused request arguments.
    virtual void OnMPFunctionError(char* text, int code) = 0;
    virtual void OnMPEstablishConnectionSuccess() = 0;
    virtual void OnMPDisconnectSuccess() = 0;
    virtual void OnMPLoginSuccess(DataPacket* packet) = 0;
    virtual void OnMPCreateSessionSuccess(DataPacket* packet) = 0;
    virtual void OnMPListSessionSuccess(DataPacket* packet, LobbyVersion version) = 0;
    virtual void OnMPJoinSessionSuccess(DataPacket* packet) = 0;
    virtual void OnMPLeaveSessionSuccess() = 0;
    virtual void OnMPKickOutPlayerSuccess() = 0;
    virtual void OnMPStartGameSuccess(DataPacket* packet) = 0;
    virtual void OnMPFinishGameSuccess() {}
    virtual void OnMPuPnPTestSuccess() {}
    virtual void OnMPLeaveGameSuccess() {}
    /// Replies 34, 37 and 40, with their type.
    virtual void OnMPSetParamSuccess(int /*type*/) {}
    virtual void OnMPProcessPushMessages(DataPacket* /*packet*/, int /*type*/) {}
    virtual void OnMPRejoinLobbySuccess(DataPacket* /*packet*/, bool /*flag*/) {}
    virtual void OnMPGetLobbyInfo(DataPacket* /*packet*/) {}
    virtual void OnMPStartGameFailed(int /*code*/) {}
    virtual void OnMPGetLobbyForName(DataPacket* /*packet*/) {}
    virtual void OnMPGetLobbyForFriend(DataPacket* /*packet*/) {}
    /// Result 0 or 16433.
    virtual void OnMPAutoMatchRequeset(int /*result*/) {}
    virtual void OnMPAutoMatchRequesetCancel() {}
    virtual void OnMPGetPlayerCounterSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPJoinPreDefinedRoomSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPJoinRandedGameSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPCreateTeamSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPJoinTeamSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPLeaveTeamSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPStartGameAsTeamSessionSuccess() {}
    virtual void OnMPStartGameAsSingleSessionSuccess() {}
    virtual void OnMPPushUserJoinSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPPushLeaveTeamSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPPushDropTeamSessionSuccess(DataPacket* /*packet*/) {}
    virtual void OnMPPushTeamGameRoomSessionSuccess(DataPacket* /*packet*/) {}

protected:
    ~ZentraMPBaseObserver() = default;
};
