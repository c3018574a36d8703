#pragma once

#include "extern/Zentra/src/Online/Common/ZentraObserver.h"

class ZentraLeaderBoard;
class ZentraMessage;

/// The signed-in player's leaderboard and message components. The online manager holds it while
/// the player is signed in; the online screens create it after sign-in and delete it when the
/// player leaves them. It observes both components but acts on none of their results: the screens
/// read the components' own state. Main thread only.
class COnline : public ZentraObserver
{
public:
    /// Makes both components for the user id and the numeric game identifier of the sign-in.
    COnline(const char* uid, unsigned int pxi);
    virtual ~COnline();
    COnline(const COnline&) = delete;
    COnline& operator=(const COnline&) = delete;

    /// Polls the leaderboard, then the message component; once per frame.
    void Update();

    void OnNetworkError() override {}
    void OnRequestTimeout(int) override {}
    void OnRequestSuccess(int, char*, int) override {}
    void OnRequestFailure(int, int) override {}
    void OnDownloadError(int) override {}

    /// The leaderboard component; owned.
    ZentraLeaderBoard* m_leaderBoard = nullptr;
    /// The message component (invitations); owned.
    ZentraMessage* m_message = nullptr;
};
