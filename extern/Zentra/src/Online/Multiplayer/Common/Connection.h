#pragma once

class DataPacket;
class ZentraSocket;

/// One TCP connection to the lobby server, polled by its owner once per frame on one thread: the
/// socket, the connect state, a queue of packets to send and a queue of complete packets
/// received. The socket is non-blocking while it connects and every later read or write is
/// preceded by a zero-wait readiness test. A connection connects once; after disconnect the owner
/// makes a new one.
class Connection
{
public:
    /// Connect states (m_iConnectState).
    enum
    {
        kIdle = 0,
        kConnecting = 1,
        kConnected = 2,
        kFailed = 3
    };
    /// Most bytes that may follow a length prefix.
    static const int kMaxBodyLength = 4096;

    /// Copies the host (may be null) and creates the socket for host and port.
    Connection(const char* host, int port);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// One step of connecting; true only on the step that completes the connection (which also
    /// queues the establish packet).
    bool connect();
    bool isConnected() const { return m_bConnected; }
    /// Queues a finished packet and sends what the socket accepts; the connection owns it from
    /// here. A packet queued while not connected is deleted at once.
    void addOutgoingPacket(DataPacket* packet);
    /// Appends a received packet to the incoming queue (null is ignored).
    void addIncomingPacket(DataPacket* packet);
    /// Removes and returns the oldest received packet (the caller owns it), or null.
    DataPacket* getNextIncomingPacket();
    /// Sends queued packets, in order, while the socket accepts them.
    virtual void sendData() = 0;
    /// At most one socket read; negative on failure.
    virtual int receiveDataLen() = 0;
    virtual void sendEstablishConnectionPackage() = 0;
    virtual void sendFinishConnectionPackage() = 0;
    /// Queues a keep-alive when more than 10000 ms passed since the last successful send.
    bool keepConnectionAlive();
    /// Closes and deletes the socket and drops both queues.
    void disconnect();

    int GetConnectState() const { return m_iConnectState; }
    void SetConnceState(int state) { m_iConnectState = state; }
    bool HasSocket() const { return m_pSocket != nullptr; }
    ZentraSocket* GetSocket() const { return m_pSocket; }
    int GetLastSendTime() const { return m_iLastSendTime; }
    bool HasOutgoingPackets() const { return m_pOutHead != nullptr; }

    /// Milliseconds without a send after which a keep-alive goes out.
    static const int kKeepAliveMs = 10000;

protected:
    /// Builds and queues the connection's own message with no fields.
    void queueSimpleMessage(int type);
    /// Builds and queues the connection's own message with one random int.
    void queueRandomMessage(int type);

    int m_iConnectState;
    bool m_bConnected;
    ZentraSocket* m_pSocket;
    char* m_pServerName;
    int m_iServerPort;
    DataPacket* m_pOutHead;
    DataPacket* m_pOutTail;
    // Bytes of the head packet already written.
    int m_iOutHeadSent;
    DataPacket* m_pInHead;
    DataPacket* m_pInTail;
    unsigned char m_RecvBuf[kMaxBodyLength + 1];
    int m_iRecvStep;
    int m_iNeedRecvDataLen;
    int m_iRecvDataBufLen;
    int m_iLastSendTime;

private:
    void clearQueue(DataPacket*& head, DataPacket*& tail);
};
