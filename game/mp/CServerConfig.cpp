#include "game/mp/CServerConfig.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/MpShellServices.h"

CServerConfig::CServerConfig() = default;

CServerConfig::~CServerConfig()
{
    delete m_config;
    m_config = nullptr;
}

bool CServerConfig::Configure()
{
    if (!m_config)
    {
        char version[16];
        MP_GetVersion(version, sizeof version);
        m_config = new ZentraSereverConfig(version, 0);
        m_config->RegisterObserver(this);
    }
    // The component may answer from inside the send (its saved copy, or a request it cannot
    // send): the state is pending before the call so that such an answer is not overwritten.
    m_state = STATE_PENDING;
    int status = 0;
    m_config->SendGetServerConfig(status);
    if (status == 1)
    {
        m_state = STATE_CONFIGURED;
        return true;
    }
    if (status != 0)
    {
        // No game identifier or a malformed version: nothing was sent and no answer will come.
        ZT_DEBUG_OUT("CServerConfig::Configure(), request refused, status %d\n", status);
        m_state = STATE_IDLE;
        m_errorID = kErrorNetwork;
    }
    return false;
}

void CServerConfig::Update()
{
    if (!m_config)
        return;
    m_config->Update();
    if (m_state == STATE_CONFIGURED)
    {
        delete m_config;
        m_config = nullptr;
    }
}

void CServerConfig::OnNetworkError()
{
    m_state = STATE_IDLE;
    m_errorID = kErrorNetwork;
}

void CServerConfig::OnRequestTimeout(int id)
{
    if (id != kRequestId)
        return;
    m_state = STATE_IDLE;
    m_errorID = kErrorTimeout;
}

void CServerConfig::OnRequestSuccess(int id, char*, int)
{
    if (id != kRequestId)
        return;
    m_errorID = 0;
    m_state = STATE_CONFIGURED;
}

void CServerConfig::OnRequestFailure(int id, int code)
{
    if (id != kRequestId)
        return;
    m_errorID = code;
    m_state = STATE_IDLE;
}
