#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

/// The player's account on the online service: login (request 15), registration (11), keep-alive
/// (16, every 90000 ms once logged in) and the lobby server's address (107). Keeps the values of the
/// login reply, above all the user id (GetUID) that every later request carries. Main thread only.
class ZentraLogin : public ZentraWebComponent
{
public:
    /// A keep-alive is due this long after the last lobby-server or keep-alive request.
    static const int kKeepAliveIntervalMs = 90000;
    static const int kSidSize = 128;
    static const int kSuggestedNameLength = 15;
    static const int kRequestSize = 4096;

    ZentraLogin();
    ~ZentraLogin() override;

    /// Request 15. Refused before sending with OnRequestFailure(15, 46) for no user name, (15, 47)
    /// for no password, (15, -100) for a value holding "|", CR or LF. Optional texts may be null;
    /// o is sent when above 0. Returns 1 when sent, else 0.
    int SendLogin(const char* userName, const char* password, const char* deviceId, int o, const char* d,
                  const char* language, bool service, const char* sid);
    /// Request 11. Refused with OnRequestFailure(11, -100) for a null name, password, e-mail or
    /// country, or a value holding "|", CR or LF. Returns 1 when sent, else 0.
    int sendRegister(const char* userName, const char* password, const char* email, const char* country,
                     bool emailFlag, const char* deviceId, bool o, const char* d, bool service);
    /// Request 107; the reply data goes to the observer unchanged.
    int SendGetLobbyServer();
    /// Request 16.
    int SendKeepAlive();
    /// Sends a keep-alive when one is due and no other request of this component is in flight.
    void KeepAlive();
    /// Logged in and more than 90000 ms since the last lobby-server or keep-alive request.
    bool ShouldSendKeepAlive() const;
    /// KeepAlive, then the base poll.
    void Update() override;
    void OnUpdateSuccess(int id) override;
    void OnUpdateFailure(int id) override;

    int GetT() const { return m_t; }
    bool IsLoggedIn() const { return m_isLoggedIn; }
    const char* GetN() const { return m_n; }
    const char* GetUN() const { return m_un; }
    const char* GetLanguage() const { return m_language; }
    const char* GetGCT() const { return m_gct; }
    const char* GetSuggestedUserName() const { return m_suggestedUserName; }
    const char* GetTK() const { return m_tk; }
    int GetTKE() const { return m_tke; }
    const char* GetSID() const { return m_sid; }

private:
    void ReadLoginReply();
    int SendTimedRequest(int id);

    int m_t;
    bool m_isLoggedIn;
    int m_lastTimedRequest;
    char* m_n;
    char* m_un;
    char* m_language;
    char* m_gct;
    char* m_suggestedUserName;
    char* m_tk;
    int m_tke;
    char m_sid[kSidSize];
};
