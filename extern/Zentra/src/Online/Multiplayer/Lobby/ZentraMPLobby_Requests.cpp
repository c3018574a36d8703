/*
 * Sends the client's requests to the lobby server. Apart from the login, a request first passes
 * CanSend, then checks its own arguments, hands the data to the connection and ends with Sent,
 * which records the reply to expect. Nothing here blocks: the answer arrives later through
 * mpProcessIncomingMessages. m_LobbyStatus holds a single awaited reply, so a request that sets a
 * new status before the previous answer has come causes that earlier result reply to be dropped.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBaseObserver.h"

#include <memory>

namespace
{

// Shared by all conditions that mpSendJoinPredefinedLobby builds.
const compareOptT kPredefinedConditionOp = static_cast<compareOptT>(2);

char kTeamNameErrorText[] = "Join team name can't empty!";
char kRankedModeErrorText[] = "Ranked game mode out of range!";

} // namespace

void ZentraMPLobby::mpSendLobbyLogin(long id, char* name, int nameLen, unsigned char flag,
                                     std::string version)
{
    // CanSend cannot be used here because it demands a login, so the connection is checked
    // directly and the result is set to -1 by hand further down.
    if (!m_pConnection)
    {
        ReportFailure();
        return;
    }
    int versionNumber = 0;
    // An empty version is refused here, while create requests send 1 for it. In the scheme
    // documented at VerNumber2Int, "1.2.3b" becomes ((1 * 100 + 2) * 100 + 3) * 100 + 2 = 1020302.
    if (!ConvertVersion(version, false, versionNumber))
        return;
    m_iResult = -1;
    // The name length travels as a short, so nameLen must not exceed 32767.
    m_pConnection->sendLobbyLoginPackage(id, name, static_cast<short>(nameLen), flag, versionNumber);
    Sent(kAwaitLogin, true);
}

void ZentraMPLobby::mpSendCreateLobby(char* name, unsigned char flag1, unsigned char flag2, int playerLimit,
                                      char* text, int textLen, char* playerText, int playerTextLen,
                                      CLobbyParameterAndQuery* params, std::string version)
{
    if (!CanSend())
        return;
    int versionNumber = 0;
    // With true, an empty version text is allowed and goes out as 1. Any other text that cannot be
    // converted ends the request before anything is sent.
    if (!ConvertVersion(version, true, versionNumber))
        return;
    m_iResult = -1;
    m_pConnection->sendCreateLobbyPackage(0, name, flag1, flag2, playerLimit, text, textLen, playerText,
                                          playerTextLen, params, versionNumber);
    Sent(kAwaitCreate, true);
}

void ZentraMPLobby::mpSendGetLobbyList(int callerId, int first, unsigned char count,
                                       CLobbyParameterAndQuery* query, unsigned char option,
                                       LobbyVersion version)
{
    if (!CanSend())
        return;
    m_pConnection->sendGetLobbyListPackage(0, callerId, first, count, query, option, version);
    // The reply type depends on the version asked for (14, 97 or 129), but all three are awaited
    // under this one status.
    Sent(kAwaitLobbyList, true);
}

void ZentraMPLobby::mpSendGetLobbyForName(char* name, LobbyVersion version)
{
    if (!CanSend())
        return;
    m_pConnection->sendGetLobbyForName(name, version);
    Sent(kAwaitLobbyForName, true);
}

void ZentraMPLobby::mpSendGetLobbyForFriend(int callerId, unsigned char selector, int count, char* names,
                                            int namesLen, CLobbyParameterAndQuery* query,
                                            unsigned char option, LobbyVersion version)
{
    if (!CanSend())
        return;
    // Only the low byte of count is sent, so it must lie between 0 and 255: 260 would go out as 4.
    m_pConnection->sendGetLobbyForFriend(callerId, selector, static_cast<unsigned char>(count & 0xFF), names,
                                         namesLen, query, option, version);
    Sent(kAwaitLobbyForFriend, true);
}

void ZentraMPLobby::mpSendGetLobbyInfo(int lobbyId, bool withPlayers)
{
    if (!CanSend())
        return;
    m_pConnection->sendGetLobbyInfo(lobbyId, withPlayers);
    Sent(kAwaitLobbyInfo, true);
}

void ZentraMPLobby::mpSendJoinLobby(int lobbyId, unsigned char flag, char* playerText, int len)
{
    if (!CanSend())
        return;
    m_pConnection->sendJoinLobbyPackage(lobbyId, flag, playerText, len);
    Sent(kAwaitJoin, true);
}

void ZentraMPLobby::mpSendJoinPredefinedLobby(char* name, int nameLen, char* text, int textLen, int value,
                                              std::map<int, std::string>& values)
{
    if (!CanSend())
        return;
    // Both sets are freed when this method returns, so the connection gets them only for the
    // duration of the send call.
    std::unique_ptr<CLobbyParameterAndQuery> conditions(new CLobbyParameterAndQuery());
    std::unique_ptr<CLobbyParameterAndQuery> parameters(new CLobbyParameterAndQuery());
    for (auto& entry : values)
    {
        // Every map entry is used twice under the same id, once as a search condition and once as
        // a parameter value. Taking the address of the first character is valid for an empty
        // string too, where it points at the terminator.
        conditions->AddQueryCondition(entry.first, kPredefinedConditionOp, &entry.second[0]);
        parameters->SetParameterValue(entry.first, &entry.second[0]);
    }
    m_pConnection->sendJoinPredefinedLobbyPackage(name, nameLen, text, textLen, value, conditions.get(),
                                                  parameters.get());
    // Shares its status with mpSendJoinLobby, but the answer is type 104, which is handled without
    // comparing the status.
    Sent(kAwaitJoin, true);
}

void ZentraMPLobby::mpSendLeaveLobby()
{
    if (!CanSend())
        return;
    m_pConnection->sendLeaveLobbyPackage();
    Sent(kAwaitLeave, true);
}

void ZentraMPLobby::mpSendCancelRankedGameRequest()
{
    // A ranked game is cancelled by leaving the lobby, so the observer hears of it through
    // OnMPLeaveSessionSuccess and not through a callback of its own.
    mpSendLeaveLobby();
}

void ZentraMPLobby::mpSendKickOut(char* playerName)
{
    if (!CanSend())
        return;
    m_pConnection->sendKickOutPackage(playerName);
    Sent(kAwaitKickOut, true);
}

void ZentraMPLobby::mpSendSetGameParameter(char* text, int len, CLobbyParameterAndQuery* params)
{
    if (!CanSend())
        return;
    // The length is narrowed to a short, as in mpSendSetUserParameter, so it must not exceed
    // 32767.
    m_pConnection->sendSetGameParameter(text, static_cast<short>(len), params);
    Sent(kAwaitGameParameter, true);
}

void ZentraMPLobby::mpSendSetUserParameter(char* playerText, int len)
{
    if (!CanSend())
        return;
    m_pConnection->sendSetUserParameter(playerText, static_cast<short>(len));
    Sent(kAwaitUserParameter, true);
}

void ZentraMPLobby::mpSendSetPlayerStatus(unsigned char status)
{
    if (!CanSend())
        return;
    m_pConnection->sendSetPlayerStatusPackage(status);
    // Success is reported through OnMPSetParamSuccess with type 40, the callback shared with the
    // two parameter requests.
    Sent(kAwaitPlayerStatus, true);
}

void ZentraMPLobby::mpSendLaunchLobbyGame()
{
    if (!CanSend())
        return;
    m_pConnection->sendLunchLobbyGamePackage();
    // The client status changes to kGameLaunched only when the type 43 reply reports success, not
    // at this point.
    Sent(kAwaitLaunch, true);
}

void ZentraMPLobby::mpSendRejoinLobby(int lobbyId)
{
    if (!CanSend())
        return;
    m_pConnection->sendRejoinLobbyPackage(lobbyId);
    Sent(kAwaitRejoin, true);
}

void ZentraMPLobby::mpSendGetPlayerCounter()
{
    if (!CanSend())
        return;
    m_pConnection->sendGetPlayerCounter();
    Sent(kAwaitPlayerCounter, true);
}

void ZentraMPLobby::mpSendCancelAutoMatchRequest()
{
    if (!CanSend())
        return;
    // Switched off before the server has confirmed, so that auto-match messages of type 57 or 76
    // still on their way are ignored.
    m_bAutoMatch = false;
    m_ClientStatus = kLoggedIn;
    m_pConnection->sendCancelAutoMatchPackage();
    Sent(kAwaitCancelAutoMatch, true);
}

void ZentraMPLobby::mpSendAutoMatchRequest(char* text1, int len1, char* text2, int len2, int value1,
                                           int value2, unsigned short value3)
{
    if (!CanSend())
        return;
    // Must be on before an answer can arrive, because types 57 and 76 are dropped while it is off.
    m_bAutoMatch = true;
    m_pConnection->sendAutoMatchPackage(text1, len1, text2, len2, value1, value2, value3);
    // Keeps the awaited status, starts no wait and stamps no time, because a match may take any
    // length of time. A reply still pending for another request is therefore accepted as before.
    Sent(0, false, false);
}

void ZentraMPLobby::mpSendJoinRankedGameRequest(char* text1, int len1, char* text2, int len2, int mode)
{
    if (!CanSend())
        return;
    // Happens ahead of the range check, so even a refused mode ends the handling of auto-match
    // messages.
    m_bAutoMatch = false;
    // Modes 1 to 4 pass. With 0 or 5 nothing is sent, and the result changes from the -1 set by
    // CanSend to 54.
    if (mode < kMinRankedMode || mode > kMaxRankedMode)
    {
        m_iResult = kBadRankedMode;
        Observer().OnMPFunctionError(kRankedModeErrorText, kBadRankedMode);
        return;
    }
    m_pConnection->sendRankedGamePackage(text1, len1, text2, len2, static_cast<unsigned short>(mode));
    Sent(0, false, false);
}

void ZentraMPLobby::mpSendCreateTeam(short value, std::string version, char* text1, int len1, char* text2,
                                     int len2)
{
    if (!CanSend())
        return;
    int versionNumber = 0;
    if (!ConvertVersion(version, true, versionNumber))
        return;
    m_iResult = -1;
    m_pConnection->sendCreateTeamPackage(value, text1, len1, text2, len2, versionNumber);
    // No time-out is armed, so a missing answer does not end the connection. The type 108 message
    // sets the status back to kNothingAwaited.
    Sent(kAwaitPlayerCounter, false);
}

void ZentraMPLobby::mpSendJoinTeam(char* teamName, char* playerText, int len)
{
    if (!CanSend())
        return;
    // The null test has to come first, since the second test reads the first character. In both
    // cases the observer gets error 98 and nothing is sent.
    if (!teamName || teamName[0] == '\0')
    {
        m_iResult = kNoTeamName;
        Observer().OnMPFunctionError(kTeamNameErrorText, kNoTeamName);
        return;
    }
    m_pConnection->sendJoinTeamPackage(teamName, playerText, len);
    Sent(kAwaitPlayerCounter, false);
}

void ZentraMPLobby::mpSendLeaveTeam()
{
    if (!CanSend())
        return;
    m_pConnection->sendLeaveTeamPackage();
    // The answer, type 115, goes to the observer without a result being read from it first.
    Sent(kAwaitPlayerCounter, false);
}

void ZentraMPLobby::mpSendStartGameAsTeam(char* text1, int len1, CLobbyParameterAndQuery* first, short value,
                                          char* text2, int len2, CLobbyParameterAndQuery* second)
{
    if (!CanSend())
        return;
    // The package call takes value first and the second text pair ahead of the first, while the
    // two parameter sets keep their order. Swapping the texts to match this method's own signature
    // would send them in each other's place.
    m_pConnection->sendStartGameAsTeamPackage(value, text2, len2, text1, len1, first, second);
    Sent(kAwaitPlayerCounter, false);
}

void ZentraMPLobby::mpSendStartGameAsSingle(char* text1, int len1, CLobbyParameterAndQuery* first,
                                            short value, char* text2, int len2,
                                            CLobbyParameterAndQuery* second)
{
    if (!CanSend())
        return;
    // Uses the same swapped text order as mpSendStartGameAsTeam. The type 121 reply does not set
    // kAwaitJoin, whereas a successful team start does.
    m_pConnection->sendStartGameAsSinglePackage(value, text2, len2, text1, len1, first, second);
    Sent(kAwaitPlayerCounter, false);
}
