#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacketLobby.h"

#include <cerrno>
#include <cstring>

namespace
{

// Bytes of the receive buffer cleared after each packet.
const int kClearAfterPacket = 128;

} // namespace

ConnectionLobby::ConnectionLobby(const char* host, int port) : Connection(host, port), m_iRequestTime(0) {}

ConnectionLobby::~ConnectionLobby() = default;

void ConnectionLobby::sendEstablishConnectionPackage()
{
    m_iRecvDataBufLen = 0;
    m_iNeedRecvDataLen = 0;
    m_iRecvStep = 0;
    queueRandomMessage(kEstablishConnection);
    m_iRequestTime = ZT_API_GET_TIME();
}

void ConnectionLobby::sendFinishConnectionPackage()
{
    queueRandomMessage(kFinishConnection);
}

void ConnectionLobby::sendData()
{
    if (!m_pOutHead)
        return;
    if (!m_bConnected || !m_pSocket)
    {
        ZT_DEBUG_OUT("sendData: PPP not open, disconnect.");
        disconnect();
        return;
    }
    while (m_pOutHead)
    {
        int ready = m_pSocket->Select(1);
        if (ready < 0)
        {
            ZT_DEBUG_OUT("sendData: select error.");
            return;
        }
        // Not writable now: the head stays and is tried again on the next update.
        if (ready == 0)
            return;
        int length = m_pOutHead->getMessageLen();
        const char* bytes = reinterpret_cast<const char*>(m_pOutHead->getMessageBody());
        int sent = m_pSocket->Send(bytes + m_iOutHeadSent, length - m_iOutHeadSent);
        if (sent < 0)
        {
            // The socket is non-blocking: a full send buffer holds the packet at the head, and the
            // request time-out ends a connection whose server no longer reads.
            const int error = m_pSocket->GetLastError();
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
                return;
            disconnect();
            return;
        }
        if (sent == 0 && length > m_iOutHeadSent)
            return;
        m_iLastSendTime = ZT_API_GET_TIME();
        m_iOutHeadSent += sent;
        // A partial write keeps the rest at the head, so the stream never carries half a packet
        // followed by the next one.
        if (m_iOutHeadSent < length)
            continue;
        DataPacket* sentPacket = m_pOutHead;
        m_pOutHead = sentPacket->getNextPacket();
        if (!m_pOutHead)
            m_pOutTail = nullptr;
        m_iOutHeadSent = 0;
        delete sentPacket;
    }
}

int ConnectionLobby::receiveDataLen()
{
    if (m_iRecvStep == 0)
        m_iNeedRecvDataLen = 2;
    else if (m_iRecvStep != 1)
        return -1;
    if (m_iRecvDataBufLen == 0)
        std::memset(m_RecvBuf, 0, sizeof(m_RecvBuf));
    if (!m_pSocket)
        return -1;
    int ready = m_pSocket->Select(0);
    if (ready < 0)
    {
        ZT_DEBUG_OUT("Connection::receiveDataLen-- error, select error\n");
        return -1;
    }
    if (ready == 0)
        return 0;
    int missing = m_iNeedRecvDataLen - m_iRecvDataBufLen;
    int got = m_pSocket->Recv(reinterpret_cast<char*>(m_RecvBuf) + m_iRecvDataBufLen, missing);
    if (got < 0 && (m_pSocket->GetLastError() == EAGAIN || m_pSocket->GetLastError() == EWOULDBLOCK ||
                    m_pSocket->GetLastError() == EINTR))
        return 0;
    if (got < 0)
    {
        ZT_DEBUG_OUT("Connection::receiveDataLen-- error, receive error\n");
        return -1;
    }
    if (got == 0)
    {
        ZT_DEBUG_OUT("Connection::receiveDataLen-- error, receive empty\n");
        disconnect();
        return -1;
    }
    m_iRecvDataBufLen += got;
    if (m_iRecvDataBufLen < m_iNeedRecvDataLen)
        return got;
    if (m_iRecvStep == 0)
    {
        int length = (m_RecvBuf[0] << 8) | m_RecvBuf[1];
        if (length > kMaxBodyLength)
        {
            ZT_DEBUG_OUT("Connection::receiveDataLen-- error, length %d too long\n", length);
            disconnect();
            return -1;
        }
        m_iRecvDataBufLen = 0;
        // An empty body holds no message; a read of 0 bytes would look like a closed stream.
        if (length == 0)
            return got;
        m_iNeedRecvDataLen = length;
        m_iRecvStep = 1;
        return got;
    }
    DataPacketLobby* packet = new DataPacketLobby();
    packet->setMessageBody(m_RecvBuf, m_iRecvDataBufLen);
    addIncomingPacket(packet);
    std::memset(m_RecvBuf, 0, kClearAfterPacket);
    m_iRecvDataBufLen = 0;
    m_iNeedRecvDataLen = 0;
    m_iRecvStep = 0;
    return got;
}

void ConnectionLobby::queue(DataPacketLobby* packet)
{
    packet->packMessage();
    addOutgoingPacket(packet);
}
