/*
 * Runs the sign-in as a chain of requests in which the success of one sends the next. A
 * registration leads to a login, and a login to announcing the player as online; separately,
 * StartLobbyConnect fetches the lobby address and then the friend list. m_subState stays at
 * SUB_RUNNING across the links and reaches SUB_SUCCEEDED with the last reply of a chain. The
 * results of all three components arrive in the same observer methods and are told apart by
 * request id, and m_funcID and m_errorID keep the last one for ShowErrorMSG.
 */
#include "game/mp/CQVLive.h"

#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Login/ZentraLogin.h"
#include "extern/Zentra/src/Online/User/ZentraUser.h"
#include "game/mp/MpShellServices.h"

#include <cstring>

namespace
{

// Ids under which the components report their results; OnRequestSuccess, OnRequestFailure and
// ShowErrorMSG choose by them.
const int kRegister = 11;
const int kLogin = 15;
const int kKeepAlive = 16;
const int kFriendList = 61;
const int kUserGameList = 63;
const int kAvatarInfo = 70;
const int kUserState = 97;
const int kAvatarDownload = 101;
const int kLobbyServer = 107;
const int kLobbyServerOther = 108;
// User state announced after the login: online.
const int kStateOnline = 3;
const char* const kLobbyScheme = "socket://";

// Clears the buffer and copies at most `limit` bytes of the text.
void copyBounded(char* buffer, std::size_t size, const char* text, std::size_t limit)
{
    // The limit must be below the buffer's size, so that a zero from this clearing remains as
    // terminator. The callers pass 15 for 16 bytes and 99 for 100.
    std::memset(buffer, 0, size);
    if (!text)
        return;
    std::size_t length = std::strlen(text);
    if (length > limit)
        length = limit;
    std::memcpy(buffer, text, length);
}

void replaceText(char*& field, const char* text)
{
    // The old copy is freed before the new text is read, so the text must not point into the
    // field's own buffer.
    delete[] field;
    field = text ? ZT_API_STRNEW(text) : nullptr;
}

} // namespace

CQVLive::CQVLive()
{
    m_login = new ZentraLogin();
    m_login->RegisterObserver(this);
    m_user = new ZentraUser();
    m_user->RegisterObserver(this);
    m_friends = new ZentraUserFriend();
    m_friends->RegisterObserver(this);
}

CQVLive::~CQVLive()
{
    delete m_login;
    delete m_user;
    delete m_friends;
    delete[] m_email;
    delete[] m_country;
}

void CQVLive::Update()
{
    m_login->Update();
    m_user->Update();
    m_friends->Update();
}

void CQVLive::SetOnlineState(int state, int backState)
{
    m_state = state;
    m_backState = backState;
    // Because the progress is reset here, the step has to be set before its request is sent; the
    // other way round, SUB_IDLE would replace the SUB_RUNNING of the send.
    m_subState = SUB_IDLE;
}

void CQVLive::SetUserName(const char* text)
{
    copyBounded(m_userName, sizeof m_userName, text, kCredentialLength);
}

void CQVLive::SetPassword(const char* text)
{
    copyBounded(m_password, sizeof m_password, text, kCredentialLength);
}

void CQVLive::SetRegisterMSG(const char* email, const char* country, bool emailFlag)
{
    replaceText(m_email, email);
    replaceText(m_country, country);
    m_emailFlag = emailFlag;
}

void CQVLive::IsHandleEventLogin()
{
    // The request may be refused from inside the send, which reports the failure at once: the
    // progress is set first so that the failure stands.
    m_subState = SUB_RUNNING;
    // Drops the error of an earlier attempt, so that a retry does not show it while the request
    // runs.
    m_errorID = 0;
    m_login->SendLogin(m_userName, m_password, nullptr, 1, nullptr, MP_GetLanguageShortName(), true, nullptr);
}

void CQVLive::IsHandleEventRegister()
{
    m_subState = SUB_RUNNING;
    m_login->sendRegister(m_userName, m_password, m_email, m_country, m_emailFlag, nullptr, true, nullptr,
                          true);
}

void CQVLive::IsHandleEventGetLobbyServer()
{
    m_subState = SUB_RUNNING;
    m_login->SendGetLobbyServer();
}

void CQVLive::IsHandleEventGetFriendList()
{
    m_subState = SUB_RUNNING;
    m_friends->sendGetUserFriends(0, 0);
}

void CQVLive::IsHandleEventSetUserState(int state)
{
    m_subState = SUB_RUNNING;
    m_user->sendSetUserState(state);
}

void CQVLive::StartLobbyConnect()
{
    SetOnlineState(LIVE_LOBBY_SERVER, LIVE_LOGIN);
    IsHandleEventGetLobbyServer();
}

// Goes back one level only, since the back step itself becomes LIVE_NONE. After StartLobbyConnect
// (step 2, back step 1) a first call without `all` gives step 1 and back step 11; a second one
// gives step 11 and cancels the login component if the player is logged in.
void CQVLive::IsHandleEventBack(bool all)
{
    if (all)
    {
        m_login->Cancel();
        m_backState = LIVE_NONE;
    }
    else if (m_backState == LIVE_NONE && m_login->IsLoggedIn())
    {
        m_login->Cancel();
    }
    SetOnlineState(m_backState, LIVE_NONE);
}

void CQVLive::OnRequestSuccess(int id, char* data, int length)
{
    // A keep-alive reply is only logged, so it cannot replace the id and error of the request the
    // player is waiting for.
    if (id != kKeepAlive)
    {
        // Recorded before the switch because the handlers build on it: OnLobbyServer takes the id
        // of its failure from m_funcID, and FailStep overwrites the cleared error.
        m_funcID = id;
        m_errorID = 0;
        switch (id)
        {
        case kRegister:
            // The new account is signed in at once with the same stored name and password.
            SetOnlineState(LIVE_LOGIN, LIVE_NONE);
            IsHandleEventLogin();
            break;
        case kLogin:
            OnLoginSucceeded();
            break;
        case kFriendList:
            RebuildFriendList();
            m_subState = SUB_SUCCEEDED;
            break;
        case kAvatarInfo:
            // A reply that comes when the step has already changed is ignored; the avatar download
            // below is guarded in the same way.
            if (m_state == LIVE_AVATAR_INFO_REQUESTED)
                SetOnlineState(LIVE_AVATAR_INFO_RECEIVED, LIVE_NONE);
            break;
        case kUserState:
            m_subState = SUB_SUCCEEDED;
            break;
        case kAvatarDownload:
            if (m_state == LIVE_AVATAR_DOWNLOAD_REQUESTED)
                SetOnlineState(LIVE_AVATAR_DOWNLOADED, LIVE_NONE);
            break;
        case kLobbyServer:
        case kLobbyServerOther:
            OnLobbyServer(data, length);
            break;
        case kUserGameList:
        {
            bool owned = false;
            // Stops at the first matching name and passes over null ones; an empty list gives
            // LIVE_GAME_NOT_OWNED.
            for (int i = 0; i < m_user->getNumberUserGameList() && !owned; ++i)
            {
                const char* name = m_user->getUserGameName(i);
                owned = name && std::strcmp(name, "V.E.S.H.") == 0;
            }
            SetOnlineState(owned ? LIVE_GAME_OWNED : LIVE_GAME_NOT_OWNED, LIVE_NONE);
            break;
        }
        default:
            break;
        }
    }
    ZT_DEBUG_OUT("CQVLive::OnRequestSuccess-- func_id: %d\n", id);
}

void CQVLive::OnLoginSucceeded()
{
    const char* uid = m_login->GetUID();
    // The user id is the player's credential for every later request and the lobby: a cut one
    // would not be the player's, so a reply that does not fit fails the login.
    if (uid && std::strlen(uid) > kTextSize - 1)
    {
        FailStep(kLogin, "user id");
        return;
    }
    copyBounded(m_uid, sizeof m_uid, uid, kTextSize - 1);
    m_pxi = static_cast<int>(m_login->GetPXI());
    const char* number = m_login->GetUN();
    m_userNumber = number ? ZT_API_ATOI(number) : 0;
    // Both components get the user id before the state request goes out, as that request is sent
    // through m_user. The login counts as finished when the reply to that request arrives.
    m_friends->SetUID(m_uid);
    m_user->SetUID(m_uid);
    IsHandleEventSetUserState(kStateOnline);
}

void CQVLive::OnLobbyServer(const char* data, int length)
{
    std::size_t size = 0;
    if (data && length > 0)
    {
        // The length bounds the scan, so the reply need not end with a zero; if it holds one, the
        // address ends there.
        while (size < static_cast<std::size_t>(length) && data[size] != '\0')
            ++size;
    }
    // A cut address would connect somewhere else: a reply that does not fit fails the step.
    if (size > static_cast<std::size_t>(kMaxLobbyAddress))
    {
        FailStep(m_funcID, "lobby server address");
        return;
    }
    // The longest address fits exactly: 9 bytes of scheme and 90 of address leave one of the 100
    // zeros as terminator.
    std::memset(m_lobbyServer, 0, sizeof m_lobbyServer);
    std::memcpy(m_lobbyServer, kLobbyScheme, std::strlen(kLobbyScheme));
    if (size > 0)
        std::memcpy(m_lobbyServer + std::strlen(kLobbyScheme), data, size);
    IsHandleEventGetFriendList();
}

void CQVLive::RebuildFriendList()
{
    int count = m_friends->GetFriendsCount();
    m_friendList.Reset(count);
    for (int i = 0; i < count; ++i)
        m_friendList.AddName(m_friends->GetName(i));
    m_friendList.Pack();
}

void CQVLive::FailStep(int id, const char* what)
{
    ZT_DEBUG_OUT("CQVLive: the %s of reply %d is too long, the step fails\n", what, id);
    m_funcID = id;
    m_errorID = kErrorNetwork;
    m_subState = SUB_FAILED;
}

void CQVLive::OnRequestFailure(int id, int code)
{
    m_funcID = id;
    m_errorID = code;
    // Failures with other ids, such as those of the avatar requests, set m_funcID and m_errorID
    // but leave the progress as it was.
    if (id == kLogin || id == kFriendList || id == kUserState || id == kLobbyServer ||
        id == kLobbyServerOther)
        m_subState = SUB_FAILED;
    ZT_DEBUG_OUT("CQVLive::OnRequestFailure-- func_id: %d, errorid: %d\n", id, code);
}

void CQVLive::OnRequestTimeout(int id)
{
    // Unlike a failure reply, a time-out fails the current step whatever its request id.
    m_subState = SUB_FAILED;
    m_errorID = kErrorTimeout;
    m_funcID = id;
    ZT_DEBUG_OUT("CQVLive::OnRequestTimeout-- func_id: %d, m_errorID: %d\n", id, kErrorTimeout);
}

void CQVLive::OnNetworkError()
{
    m_subState = SUB_FAILED;
    m_errorID = kErrorNetwork;
    // No request is to blame, and -1 matches no id in ShowErrorMSG; the text comes from the error
    // code instead.
    m_funcID = -1;
    ZT_DEBUG_OUT("CQVLive::OnNetworkError-- m_errorID: %d\n", kErrorNetwork);
}

const char* CQVLive::ShowErrorMSG() const
{
    // The error code is looked at first and the request id second: code 41 gives the time-out text
    // for any request, while an unlisted code with id 61 gives the friend-list text. m_subState is
    // not consulted, so the text describes a failure only if one was recorded. The texts are
    // literals and must not be freed.
    switch (m_errorID)
    {
    case -2:
        return "Lost the connect, please login again";
    case 41:
        return "Request Time Out";
    case 16385:
        return "The different database between QVLive and Lobby Server";
    default:
        break;
    }
    switch (m_funcID)
    {
    case kRegister:
        return "Register Live Failed";
    case kLogin:
        return "Login Live Failed";
    case kFriendList:
        return "Get User Friend Failed";
    case kUserState:
        return "Set Online State Failed";
    case kLobbyServer:
        return "Get Lobby Server Failed";
    case kLobbyServerOther:
        return "the game server is not the same,please update it to the last one";
    default:
        return nullptr;
    }
}

int CQVLive::SendAppleUserInfo(const char* udid, const char* d, bool free, const char* language)
{
    return m_user->sendAppleUserInfo(udid, d, free, language);
}

int CQVLive::SendGetPromoRss(const char* user, int y, int nid, const char* language)
{
    return m_user->sendGetPromoRss(user, y, nid, language);
}
