/*
 * Holds the state that lobby clients share and frees the error text, host name and current packet;
 * the observer is not owned.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBase.h"

#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"

#include <cstring>

ZentraMPBase::ZentraMPBase(ZentraMPBaseObserver* observer)
    : m_ClientStatus(kDisconnected), m_pObserver(observer), m_pErrMsg(nullptr), m_iResult(0),
      m_pLobbyHost(nullptr), m_iLobbyPort(0), m_pPacket(nullptr), m_iConnectStep(0)
{
}

ZentraMPBase::~ZentraMPBase()
{
    delete[] m_pErrMsg;
    delete[] m_pLobbyHost;
    delete m_pPacket;
}

void ZentraMPBase::SetErrorText(const char* bytes, int length)
{
    delete[] m_pErrMsg;
    if (length < 0 || (length > 0 && !bytes))
        length = 0;
    // Null bytes or a negative length still give an empty string, so the text is non-null
    // afterwards.
    m_pErrMsg = new char[length + 1];
    if (length > 0)
        std::memcpy(m_pErrMsg, bytes, static_cast<std::size_t>(length));
    m_pErrMsg[length] = '\0';
}
