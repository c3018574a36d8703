/*
 * Drives one socket connection through its states and keeps two packet lists chained through the
 * packets' own next pointers. Repeated connect calls move the state on. Outgoing packets join the
 * tail of one list and the derived sendData drains its head, while received packets enter the
 * other through addIncomingPacket and leave oldest first. disconnect releases the socket and both
 * lists but leaves m_iConnectState alone, so a later connect cannot succeed.
 */
#include "extern/Zentra/src/Online/Multiplayer/Common/Connection.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketFactory.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacketLobby.h"

#include <cstring>

namespace
{

// Must stay equal to ConnectionLobby::kKeepAlive.
const int kKeepAliveMessage = 9;

} // namespace

Connection::Connection(const char* host, int port)
    : m_iConnectState(kIdle), m_bConnected(false), m_pSocket(nullptr), m_pServerName(ZT_API_STRNEW(host)),
      m_iServerPort(port), m_pOutHead(nullptr), m_pOutTail(nullptr), m_iOutHeadSent(0), m_pInHead(nullptr),
      m_pInTail(nullptr), m_RecvBuf(), m_iRecvStep(0), m_iNeedRecvDataLen(0), m_iRecvDataBufLen(0),
      m_iLastSendTime(0)
{
    m_pSocket = ZentraSocketFactory::GetSocket(host, port, nullptr);
}

Connection::~Connection()
{
    // The derived part is already gone here, so disconnect must not call sendData or another pure
    // virtual method.
    disconnect();
    delete[] m_pServerName;
}

bool Connection::connect()
{
    switch (m_iConnectState)
    {
    case kIdle:
        // CreateSocket runs only once name and port have passed. Even on success this call returns
        // false, and ConnectByName waits for the next one.
        if (m_pServerName && m_pServerName[0] != '\0' && m_iServerPort > 0 && m_pSocket &&
            m_pSocket->CreateSocket())
            m_iConnectState = kConnecting;
        else
            m_iConnectState = kFailed;
        return false;
    case kConnecting:
    {
        if (!m_pSocket)
        {
            m_iConnectState = kFailed;
            return false;
        }
        if (m_pSocket->ConnectByName(m_pServerName, 0))
        {
            // The socket connects without blocking and stays so: a server that stops reading must
            // never hold the caller's thread in a send.
            if (!m_pSocket->SetNonBlocking())
            {
                m_pSocket->m_connectProgress = ECP_NOT_STARTED;
                m_iConnectState = kFailed;
                return false;
            }
            // Set before the establish packet is queued, because addOutgoingPacket deletes packets
            // while this is false.
            m_bConnected = true;
            sendEstablishConnectionPackage();
            // Zero means nothing has arrived yet and is fine. If sending the establish packet
            // failed and disconnected, the socket is null and this returns -1.
            if (receiveDataLen() < 0)
            {
                m_iConnectState = kFailed;
                return false;
            }
            m_iConnectState = kConnected;
            m_iLastSendTime = ZT_API_GET_TIME();
            if (m_pSocket)
                m_pSocket->m_connectProgress = ECP_NOT_STARTED;
            return true;
        }
        int progress = m_pSocket->m_connectProgress;
        // These two values keep the state at kConnecting for another try; other values end the
        // attempt.
        if (progress == ECP_NOT_STARTED || progress == ECP_IN_PROGRESS)
            return false;
        m_pSocket->m_connectProgress = ECP_NOT_STARTED;
        m_iConnectState = kFailed;
        return false;
    }
    default:
        return false;
    }
}

void Connection::addOutgoingPacket(DataPacket* packet)
{
    if (!packet)
        return;
    if (!m_bConnected)
    {
        delete packet;
        return;
    }
    // Clears any old link, since the tail must end the list.
    packet->setNextPacket(nullptr);
    if (!m_pOutHead)
    {
        m_pOutHead = m_pOutTail = packet;
        m_iOutHeadSent = 0;
    }
    else
    {
        m_pOutTail->setNextPacket(packet);
        m_pOutTail = packet;
    }
    // This may send and delete the packet at once, so callers must not touch it after queuing.
    sendData();
}

void Connection::addIncomingPacket(DataPacket* packet)
{
    if (!packet)
        return;
    packet->setNextPacket(nullptr);
    if (m_pInTail)
        m_pInTail->setNextPacket(packet);
    else
        m_pInHead = packet;
    m_pInTail = packet;
}

DataPacket* Connection::getNextIncomingPacket()
{
    DataPacket* packet = m_pInHead;
    if (!packet)
        return nullptr;
    m_pInHead = packet->getNextPacket();
    // A stale tail would make addIncomingPacket link to a packet the caller now owns.
    if (!m_pInHead)
        m_pInTail = nullptr;
    packet->setNextPacket(nullptr);
    return packet;
}

bool Connection::keepConnectionAlive()
{
    // A gap of exactly 10000 ms sends nothing; 10001 ms queues a message.
    if (ZT_API_GET_TIME() - m_iLastSendTime <= kKeepAliveMs)
        return false;
    queueSimpleMessage(kKeepAliveMessage);
    return true;
}

void Connection::queueSimpleMessage(int type)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(type);
    packet->packMessage();
    addOutgoingPacket(packet);
}

void Connection::queueRandomMessage(int type)
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(type);
    packet->addInt(ZT_API_GET_RANDOM(nullptr));
    packet->packMessage();
    addOutgoingPacket(packet);
}

void Connection::clearQueue(DataPacket*& head, DataPacket*& tail)
{
    while (head)
    {
        // Read the link before the packet that holds it is deleted.
        DataPacket* next = head->getNextPacket();
        delete head;
        head = next;
    }
    tail = nullptr;
}

void Connection::disconnect()
{
    m_bConnected = false;
    if (m_pSocket)
    {
        m_pSocket->CloseSocket();
        delete m_pSocket;
        m_pSocket = nullptr;
    }
    clearQueue(m_pOutHead, m_pOutTail);
    m_iOutHeadSent = 0;
    // Packets received but not yet taken are lost here.
    clearQueue(m_pInHead, m_pInTail);
    std::memset(m_RecvBuf, 0, sizeof(m_RecvBuf));
    m_iLastSendTime = 0;
}
