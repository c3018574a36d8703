#pragma once

/// The online social-service session: signs the player in and fetches the lobby server and the
/// friend list, one step at a time. This form keeps the step, the step to return to, the progress
/// of the step's request and the last error.
class CQVLive
{
public:
    /// Steps (`m_state`) the game uses; the type is an int.
    enum
    {
        LIVE_LOGIN = 1,
        LIVE_LOBBY_SERVER = 2,
        LIVE_NONE = 11
    };

    CQVLive();
    virtual ~CQVLive();
    CQVLive(const CQVLive&) = delete;
    CQVLive& operator=(const CQVLive&) = delete;

    /// The current step becomes `state`, the back step `backState`; the request progress is reset.
    void SetOnlineState(int state, int backState);
    /// Goes back: with `all` the session returns to no step at all; otherwise to the back step.
    virtual void IsHandleEventBack(bool all);

    int m_state = LIVE_NONE;
    int m_backState = LIVE_NONE;
    /// 0 idle, 1 request running, 2 succeeded, 3 failed.
    int m_subState = 0;
    /// 0 while no error; -2 network error, 41 time-out, or the service's failure code.
    int m_errorID = 0;
    /// Request id of the last result received; -1 after a network error.
    int m_funcID = 0;
};
