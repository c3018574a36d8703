#pragma once

#include "extern/Zentra/src/Online/Common/ZentraObserver.h"
#include "game/mp/_FRIEND_LIST.h"

class ZentraLogin;
class ZentraUser;
class ZentraUserFriend;

/// The game's client of the online social service: signs the player in, announces the player as
/// online, fetches the lobby server's address and the friend list, one step at a time as the
/// sign-in screen drives it. Owns the login, user and friends components and turns their results
/// into a step (`m_state`), the progress of the step's request (`m_subState`) and the last error,
/// which the screens poll once per frame. Main thread only.
class CQVLive : public ZentraObserver
{
public:
    /// Steps (`m_state`) the game uses; the type is an int.
    enum
    {
        LIVE_LOGIN = 1,
        LIVE_LOBBY_SERVER = 2,
        LIVE_GAME_OWNED = 4,
        LIVE_GAME_NOT_OWNED = 5,
        LIVE_AVATAR_INFO_REQUESTED = 7,
        LIVE_AVATAR_INFO_RECEIVED = 8,
        LIVE_AVATAR_DOWNLOAD_REQUESTED = 9,
        LIVE_AVATAR_DOWNLOADED = 10,
        LIVE_NONE = 11
    };
    /// `m_subState` values.
    enum
    {
        SUB_IDLE = 0,
        SUB_RUNNING = 1,
        SUB_SUCCEEDED = 2,
        SUB_FAILED = 3
    };
    /// Longest user name and password sent with a login.
    static const int kCredentialLength = 15;
    /// Size of `m_uid` and `m_lobbyServer`.
    static const int kTextSize = 100;
    /// Longest lobby server address of a reply: "socket://" and the address fill `m_lobbyServer`.
    static const int kMaxLobbyAddress = 90;
    /// `m_errorID` of a network error, also of a reply too long for its field.
    static const int kErrorNetwork = -2;
    /// `m_errorID` of a time-out.
    static const int kErrorTimeout = 41;

    /// Makes the login, user and friends components and observes them.
    CQVLive();
    virtual ~CQVLive();
    CQVLive(const CQVLive&) = delete;
    CQVLive& operator=(const CQVLive&) = delete;

    void OnNetworkError() override;
    void OnRequestTimeout(int id) override;
    void OnRequestSuccess(int id, char* data, int length) override;
    void OnRequestFailure(int id, int code) override;

    /// Polls the login, the user and the friends component, in that order.
    virtual void Update();
    /// Step 2: the lobby server's address, then the friend list.
    virtual void StartLobbyConnect();
    /// Sends the login with the stored user name and password and the current language.
    virtual void IsHandleEventLogin();
    /// Sends a registration with the stored credentials and registration texts.
    virtual void IsHandleEventRegister();
    virtual void IsHandleEventGetLobbyServer();
    virtual void IsHandleEventGetFriendList();
    /// Sends the player's online state (3: online).
    virtual void IsHandleEventSetUserState(int state);
    /// Goes back: with `all` the session returns to no step at all, cancelling the login
    /// component's request; otherwise to the back step.
    virtual void IsHandleEventBack(bool all);

    /// The current step becomes `state`, the back step `backState`; the request progress is reset.
    void SetOnlineState(int state, int backState);
    void SetOnlineSubState(int subState) { m_subState = subState; }
    /// Keeps at most the first 15 bytes of the text (null empties it).
    void SetUserName(const char* text);
    /// Keeps at most the first 15 bytes of the text (null empties it).
    void SetPassword(const char* text);
    /// Replaces the registration texts with copies (null frees the old one) and the flag.
    void SetRegisterMSG(const char* email, const char* country, bool emailFlag);
    /// The error text of the last result, or null when there is none for it.
    const char* ShowErrorMSG() const;
    /// Forwarded to the user component unchanged; its result.
    int SendAppleUserInfo(const char* udid, const char* d, bool free, const char* language);
    int SendGetPromoRss(const char* user, int y, int nid, const char* language);

    /// Login component; owned.
    ZentraLogin* m_login = nullptr;
    /// User component; owned. The sign-in screen also calls it for the avatar.
    ZentraUser* m_user = nullptr;
    /// Friends component; owned.
    ZentraUserFriend* m_friends = nullptr;
    /// The friend names of the last friend-list reply, handed to the lobby client.
    _FRIEND_LIST m_friendList;
    char m_userName[kCredentialLength + 1] = {};
    char m_password[kCredentialLength + 1] = {};
    /// User id of the signed-in player.
    char m_uid[kTextSize] = {};
    /// Numeric game identifier of the sign-in.
    int m_pxi = 0;
    /// The player's numeric id ("un" of the login reply).
    int m_userNumber = 0;
    /// "socket://" and the lobby server's address.
    char m_lobbyServer[kTextSize] = {};
    /// Registration texts; owned copies or null.
    char* m_email = nullptr;
    char* m_country = nullptr;
    bool m_emailFlag = false;
    int m_state = LIVE_NONE;
    int m_backState = LIVE_NONE;
    /// 0 idle, 1 request running, 2 succeeded, 3 failed.
    int m_subState = SUB_IDLE;
    /// 0 while no error; -2 network error, 41 time-out, or the service's failure code.
    int m_errorID = 0;
    /// Request id of the last result received; -1 after a network error.
    int m_funcID = 0;

private:
    void OnLoginSucceeded();
    void OnLobbyServer(const char* data, int length);
    void RebuildFriendList();
    /// Ends the current step as failed: a reply that does not fit its field.
    void FailStep(int id, const char* what);
};
