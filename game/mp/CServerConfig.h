#pragma once

#include "extern/Zentra/src/Online/Common/ZentraObserver.h"

class ZentraSereverConfig;

/// The online manager's request for the online service configuration. Owns the configuration web
/// component while the request runs and turns its outcome into a state and an error code that the
/// online manager and the sign-in screen poll. Main thread only.
class CServerConfig : public ZentraObserver
{
public:
    /// `m_state` values.
    enum
    {
        STATE_IDLE = 0,
        STATE_PENDING = 1,
        STATE_CONFIGURED = 2
    };
    /// Request id of the configuration request.
    static const int kRequestId = 1;
    /// `m_errorID` of a network error (also of a request that could not be sent).
    static const int kErrorNetwork = -2;
    /// `m_errorID` of a request that was not answered in time.
    static const int kErrorTimeout = 41;
    /// `m_errorID` the server gives when the game version is below its minimum.
    static const int kErrorVersionTooOld = 101;

    CServerConfig();
    virtual ~CServerConfig();
    CServerConfig(const CServerConfig&) = delete;
    CServerConfig& operator=(const CServerConfig&) = delete;

    /// Starts the configuration request, making the component on the first call. True when the
    /// configuration is already at hand (state 2); false otherwise: the request is running (state
    /// 1), or it could not be sent (state 0, error -2, logged).
    bool Configure();
    /// Polls the component; once the configuration is at hand the component is released.
    void Update();

    void OnNetworkError() override;
    void OnRequestTimeout(int id) override;
    void OnRequestSuccess(int id, char* data, int length) override;
    void OnRequestFailure(int id, int code) override;

    int m_state = STATE_IDLE;
    /// The configuration component; owned, null before the first Configure and once configured.
    ZentraSereverConfig* m_config = nullptr;
    /// 0 success, -2 network error, 41 time-out, else the server's failure code.
    int m_errorID = 0;
};
