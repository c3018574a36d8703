/*
 * Takes one packet per call from the connection and turns it into state changes and observer
 * callbacks. mpProcessIncomingMessages sorts by message type: result replies run through
 * DispatchResultReply, ReadResult and OnResultSuccess and count only while m_LobbyStatus names
 * their request, plain pushes go straight to the observer, and the remaining types have their own
 * cases. m_pPacket owns the packet, and observers only borrow it during the callback. Client and
 * lobby status are written before the observer is called, so a callback can send the next request
 * without its awaited status being overwritten.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBaseObserver.h"

namespace
{

// The lobby status a result reply must find, or 0 for a type that is not such a reply.
int awaitedStatusOf(int type)
{
    // The three list lookups have one reply type per LobbyVersion, which is why types share a
    // status: 53, 98 and 131 all answer a lookup by name. Zero can mean "not a result reply"
    // because the await constants start at 1.
    switch (type)
    {
    case 6:
        return ZentraMPLobby::kAwaitLogin;
    case 12:
        return ZentraMPLobby::kAwaitCreate;
    case 14:
    case 97:
    case 129:
        return ZentraMPLobby::kAwaitLobbyList;
    case 53:
    case 98:
    case 131:
        return ZentraMPLobby::kAwaitLobbyForName;
    case 55:
    case 100:
    case 133:
        return ZentraMPLobby::kAwaitLobbyForFriend;
    case 16:
        return ZentraMPLobby::kAwaitJoin;
    case 20:
        return ZentraMPLobby::kAwaitLeave;
    case 23:
        return ZentraMPLobby::kAwaitLobbyInfo;
    case 25:
        return ZentraMPLobby::kAwaitKickOut;
    case 34:
        return ZentraMPLobby::kAwaitGameParameter;
    case 37:
        return ZentraMPLobby::kAwaitUserParameter;
    case 40:
        return ZentraMPLobby::kAwaitPlayerStatus;
    case 43:
        return ZentraMPLobby::kAwaitLaunch;
    case 46:
        return ZentraMPLobby::kAwaitRejoin;
    case 75:
        return ZentraMPLobby::kAwaitCancelAutoMatch;
    case 102:
        return ZentraMPLobby::kAwaitPlayerCounter;
    default:
        return 0;
    }
}

// Must stay in step with the lookup types in awaitedStatusOf. A type 98 reply, for example, is
// awaited as kAwaitLobbyForName and reported with LOBBY_VERSION_1, while 14, 53 and 55 fall to the
// default.
LobbyVersion listVersionOf(int type)
{
    switch (type)
    {
    case 97:
    case 98:
    case 100:
        return LOBBY_VERSION_1;
    case 129:
    case 131:
    case 133:
        return LOBBY_VERSION_2;
    default:
        return LOBBY_VERSION_0;
    }
}

// Types listed here reach the observer without any change to the result, the waiting flag or
// either status. A push that must change state first, as 44 does, needs its own case in
// mpProcessIncomingMessages instead.
bool isPlainPush(int type)
{
    switch (type)
    {
    case 17:
    case 18:
    case 21:
    case 32:
    case 35:
    case 38:
    case 41:
    case 47:
    case 80:
        return true;
    default:
        return false;
    }
}

} // namespace

void ZentraMPLobby::mpProcessIncomingMessages()
{
    if (!m_pConnection)
        return;
    // Done ahead of the packet fetch, so the keep-alive is also served on calls that find no
    // message.
    if (mpIsLoggedIn())
        m_pConnection->keepConnectionAlive();
    // Frees a packet that the previous call kept, as after types 2 and 20. Deleting null does
    // nothing.
    delete m_pPacket;
    m_pPacket = m_pConnection->getNextIncomingPacket();
    if (!m_pPacket)
        return;
    DataPacket* packet = m_pPacket;
    unsigned char head = 0;
    // The two leading bytes are read and dropped, so that the later getInt calls and the observers
    // start reading behind them.
    packet->getByte(head);
    packet->getByte(head);
    int type = packet->GetMessageType();
    ZT_DEBUG_OUT("get respone Msg type: %d\n", type);

    // Callbacks may disconnect or reconnect: after one, neither `packet` nor the connection is
    // touched again.
    bool keepPacket = false;
    if (int status = awaitedStatusOf(type))
    {
        // A type 20 packet is not freed at the end of this call. It stays in m_pPacket until the
        // next call or a disconnect releases it.
        keepPacket = type == 20;
        DispatchResultReply(type, status);
    }
    else if (isPlainPush(type))
    {
        Observer().OnMPProcessPushMessages(packet, type);
    }
    else
    {
        switch (type)
        {
        case 2:
            keepPacket = true;
            m_bWaiting = false;
            m_iResult = 0;
            m_ClientStatus = kConnected;
            Observer().OnMPEstablishConnectionSuccess();
            // The success callback may already have disconnected, so the connection is checked
            // again before a worker is started for it.
            if (m_pConnection && m_pConnection->isConnected())
                StartPingWorker();
            break;
        case 4:
            // Only an answer to our own disconnect request is acted on. In any other status the
            // message is dropped and the connection stays as it is.
            if (m_LobbyStatus != kAwaitDisconnect)
                break;
            m_LobbyStatus = kNothingAwaited;
            m_bWaiting = false;
            // This also drops m_pPacket, so the local packet pointer must not be used from here
            // on.
            mpDisconnect();
            m_iResult = 0;
            Observer().OnMPDisconnectSuccess();
            break;
        case 10:
        {
            // An acknowledgement carries a result that is read and dropped: it answers no
            // pending request, so a non-zero value raises no function error.
            int ack = 0;
            if (!m_pPacket->getInt(ack))
            {
                ZT_DEBUG_OUT("Msg error 2\n");
                m_iResult = kUnreadableResult;
                Observer().OnMPNetworkError(kUnreadableResult);
            }
            break;
        }
        case 44:
            m_ClientStatus = kGameLaunched;
            Observer().OnMPProcessPushMessages(packet, type);
            break;
        case 50:
            m_iResult = 0;
            Observer().OnMPProcessPushMessages(packet, type);
            break;
        case 57:
        {
            // Once auto-match is switched off, by a cancel or a ranked join, a late answer must
            // not move the client into a lobby.
            if (!m_bAutoMatch)
                break;
            int result = 0;
            packet->getInt(result);
            // Both 0 and kAutoMatchFound (16433) count as success, and the observer receives the
            // value to tell them apart. Anything else, 54 for instance, is reported as a function
            // error and leaves the client status alone.
            if (result != 0 && result != kAutoMatchFound)
            {
                SetErrorText(reinterpret_cast<const char*>(packet->getMessageBody()),
                             packet->getMessageLen());
                m_iResult = result;
                Observer().OnMPFunctionError(m_pErrMsg, result);
                break;
            }
            m_ClientStatus = kInLobby;
            Observer().OnMPAutoMatchRequeset(result);
            break;
        }
        case 76:
            if (!m_bAutoMatch)
                break;
            m_iResult = 0;
            Observer().OnMPProcessPushMessages(packet, type);
            break;
        case 104:
        case 106:
            // Unlike the replies in awaitedStatusOf, these two are accepted whatever the awaited
            // status is, and they end the wait even when the result is an error.
            m_bWaiting = false;
            m_LobbyStatus = kNothingAwaited;
            if (!ReadResult(type == 104 ? "Join Predefined Room Error 2\n"
                                        : "Join ranked game get error return\n"))
                break;
            if (type == 104)
                Observer().OnMPJoinPreDefinedRoomSessionSuccess(packet);
            else
                Observer().OnMPJoinRandedGameSessionSuccess(packet);
            break;
        case 119:
        case 121:
            if (!ReadResult(type == 119 ? "start game as team get error return\n"
                                        : "start game as single get error return\n"))
                break;
            if (type == 119)
            {
                // Lets a following type 16 reply pass the status check in DispatchResultReply
                // although no join request was sent. Type 122 does the same.
                m_LobbyStatus = kAwaitJoin;
                Observer().OnMPStartGameAsTeamSessionSuccess();
            }
            else
            {
                Observer().OnMPStartGameAsSingleSessionSuccess();
            }
            break;
        case 108:
            // No result is read for the team messages from here on, so the observer gets the
            // packet with its contents unread behind the head bytes.
            m_LobbyStatus = kNothingAwaited;
            Observer().OnMPCreateTeamSessionSuccess(packet);
            break;
        case 110:
            m_LobbyStatus = kNothingAwaited;
            Observer().OnMPJoinTeamSessionSuccess(packet);
            break;
        case 122:
            m_LobbyStatus = kAwaitJoin;
            Observer().OnMPPushTeamGameRoomSessionSuccess(packet);
            break;
        case 111:
            Observer().OnMPPushUserJoinSessionSuccess(packet);
            break;
        case 115:
            Observer().OnMPLeaveTeamSessionSuccess(packet);
            break;
        case 116:
            Observer().OnMPPushLeaveTeamSessionSuccess(packet);
            break;
        case 117:
            Observer().OnMPPushDropTeamSessionSuccess(packet);
            break;
        default:
            ZT_DEBUG_OUT("Received unknow message type.%d", type);
            break;
        }
    }
    // The packet may already be gone (a callback disconnected); m_pPacket is then null.
    if (!keepPacket)
    {
        // Goes through the member and not the local pointer, because a callback or ReadResult may
        // have freed the packet and set the member to null.
        delete m_pPacket;
        m_pPacket = nullptr;
    }
}

// Reads the result int at the current packet position and returns true only for 0. On false the
// observer has already been told, so callers just stop. An unreadable result is a network error, a
// non-zero one a function error with the text from the packet.
bool ZentraMPLobby::ReadResult(const char* readError)
{
    int result = 0;
    if (!m_pPacket->getInt(result))
    {
        ZT_DEBUG_OUT(readError);
        // Freed and nulled before the callback, which makes the later delete in
        // mpProcessIncomingMessages harmless.
        delete m_pPacket;
        m_pPacket = nullptr;
        m_iResult = kUnreadableResult;
        Observer().OnMPNetworkError(kUnreadableResult);
        return false;
    }
    if (result != 0)
    {
        // The text has to be taken before the callback, since a disconnect in there frees the
        // packet.
        SetErrorText(reinterpret_cast<const char*>(m_pPacket->getMessageBody()), m_pPacket->getMessageLen());
        m_iResult = result;
        Observer().OnMPFunctionError(m_pErrMsg, result);
        return false;
    }
    m_iResult = 0;
    return true;
}

void ZentraMPLobby::DispatchResultReply(int type, int status)
{
    // A reply to another request than the awaited one is dropped unread.
    if (m_LobbyStatus != status)
        return;
    // Cleared before any callback. If this came later, it would wipe out the status of a request
    // sent from inside the callback.
    m_bWaiting = false;
    m_LobbyStatus = kNothingAwaited;
    // A login reply marks the client logged in, and a create reply puts it in the lobby as its
    // master, before the result is read: a refused login or create leaves that state as well.
    if (type == 6)
        m_ClientStatus = kLoggedIn;
    else if (type == 12)
    {
        m_ClientStatus = kInLobby;
        m_bMaster = true;
    }
    if (!ReadResult(type == 43 || type == 46 ? "Msg error\n" : "Msg error 2\n"))
        return;
    OnResultSuccess(type);
}

// Runs only after ReadResult returned true, so the packet still exists and is positioned behind
// the result int. Status changes that depend on success belong here, not in DispatchResultReply.
void ZentraMPLobby::OnResultSuccess(int type)
{
    DataPacket* packet = m_pPacket;
    switch (type)
    {
    case 6:
        Observer().OnMPLoginSuccess(packet);
        break;
    case 12:
        Observer().OnMPCreateSessionSuccess(packet);
        break;
    case 14:
    case 97:
    case 129:
    case 53:
    case 98:
    case 131:
    case 55:
    case 100:
    case 133:
        // One callback serves all three kinds of lookup. The version tells the observer which list
        // layout to read.
        Observer().OnMPListSessionSuccess(packet, listVersionOf(type));
        break;
    case 16:
        m_bMaster = false;
        m_ClientStatus = kInLobby;
        Observer().OnMPJoinSessionSuccess(packet);
        break;
    case 20:
        // The client leaves the lobby but keeps its login, so further requests can follow on the
        // same connection.
        m_ClientStatus = kLoggedIn;
        Observer().OnMPLeaveSessionSuccess();
        break;
    case 23:
        Observer().OnMPGetLobbyInfo(packet);
        break;
    case 25:
        Observer().OnMPKickOutPlayerSuccess();
        break;
    case 34:
    case 37:
    case 40:
        // The type is passed on because three requests share this callback: 34 for game
        // parameters, 37 for user parameters and 40 for player status.
        Observer().OnMPSetParamSuccess(type);
        break;
    case 43:
        m_ClientStatus = kGameLaunched;
        Observer().OnMPStartGameSuccess(packet);
        break;
    case 46:
        Observer().OnMPRejoinLobbySuccess(packet, false);
        break;
    case 75:
        Observer().OnMPAutoMatchRequesetCancel();
        break;
    case 102:
        Observer().OnMPGetPlayerCounterSuccess(packet);
        break;
    default:
        break;
    }
}
