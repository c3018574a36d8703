#pragma once

#include <cstdint>
#include <list>
#include <vector>

struct sockaddr_in;
class ICommsOwner;

/// Connection states of the transport.
enum E_COMMS_STATE
{
    COMMS_STATE_IDLE = 0, ///< also a server's state until the match starts
    COMMS_STATE_DISCOVERING = 1,
    COMMS_STATE_CONNECTING = 2,
    COMMS_STATE_INGAME = 3
};

/// Kinds of connection.
enum E_COMMS_CONNECTION_TYPE
{
    COMMS_CONNECTION_NONE = 0,
    COMMS_CONNECTION_WIFI = 1,
    COMMS_CONNECTION_BLUETOOTH = 2,
    COMMS_CONNECTION_ONLINE = 3
};

/// States of a device slot.
enum E_COMMS_DEVICE_STATE
{
    COMMS_DEVICE_FREE = 0,
    COMMS_DEVICE_KNOWN = 1, ///< an address is stored
    COMMS_DEVICE_CONNECTED = 2
};

/// What is known of a peer device.
struct DeviceDetails
{
    /// The 20-byte nickname of the wire, kept terminated (a 20-character name stays whole).
    char name[21];
    /// Map, player count, maximum players, three zero bytes, game type.
    unsigned char serverInfo[7];
    /// The peer's IPv4 socket address (16 bytes, padding zeroed), owned; compared byte for byte.
    sockaddr_in* address;
};

/// One reliable datagram waiting for its acknowledgement.
struct PacketData
{
    uint32_t sequence;
    uint32_t timeSent; ///< ms
    uint32_t length;
    uint8_t deviceIndex;
    uint8_t data[2048];
    uint8_t sent; ///< 0 while held back by the window
};

/// One reliable datagram received.
struct PacketInfo
{
    uint32_t sequence;
    int32_t deviceIndex;
};

/// The datagram transport of a multiplayer match: one non-blocking IPv4 UDP socket to up to 30
/// peers; discovery by broadcast, joining, numbered and acknowledged datagrams with resending,
/// pings, and a queue of received match messages. Main thread only. About 280 KB: allocate it on
/// the heap.
class Comms
{
public:
    static constexpr int MAX_DEVICES = 30;
    static constexpr int ALL_DEVICES = 255;
    static constexpr int HEADER_SIZE = 13;
    static constexpr int MAX_DATAGRAM = 2048;
    static constexpr int RECEIVE_BUFFER_SIZE = 10240;
    static constexpr int QUEUE_SLOTS = 256;
    static constexpr int QUEUE_MESSAGE_SIZE = 1026;
    static constexpr int RECEIVED_LIST_SIZE = 256;
    static constexpr int RELIABLE_WINDOW = 30;
    static constexpr int RESEND_MARGIN_MS = 132;
    static constexpr int ACK_DELAY_INGAME_MS = 132;
    static constexpr int ACK_DELAY_OTHER_MS = 990;
    static constexpr int PING_INTERVAL_MS = 3000;
    static constexpr int IDLE_TIMEOUT_MS = 30000;
    static constexpr int RTT_UNMEASURED = 1000;
    static constexpr int DISCOVERY_TRIES = 15;
    static constexpr int CONNECT_TRIES = 15;
    /// Datagrams read in one frame; the rest wait for the next frame.
    static constexpr int MAX_READS_PER_FRAME = 128;
    static constexpr unsigned short DEFAULT_PORT = 7893;

    explicit Comms(ICommsOwner* owner = nullptr);
    virtual ~Comms();

    Comms(const Comms&) = delete;
    Comms& operator=(const Comms&) = delete;

    /// The local network: the server's port and the broadcast address of discovery (7893 and
    /// 255.255.255.255 by default). Shared by every Comms; set before starting one. The game never
    /// changes them; tests move a match onto a loopback port and broadcast address so that their
    /// peers are local processes, not the real network.
    static void SetLocalNetwork(unsigned short port, const char* broadcastAddress);

    // Life cycle and modes.
    /// Opens the server socket on the local network; 0 when the socket could not be set up.
    int StartServer_WiFi(bool local);
    /// Opens a client socket and starts discovery: broadcasts on the local network, or (local false)
    /// sends to the game server set with SetOnlineGameServer. 0 when the socket could not be set up.
    int StartClient_WiFi(bool local);
    /// The game server of an online match (dotted IPv4 address or host name, and port).
    void SetOnlineGameServer(const char* address, unsigned short port);
    int StartServer_BT();
    int StartClient_BT();
    int StartDiscoveryBT(bool server);
    int IsBTDeviceConnected() { return 1; }
    int IsBluetoothDisconnected() { return 1; }
    int IsBTDeviceMismatch() { return 1; }
    int IsDiscoveryCanceled() { return 0; }
    void CleanBT() {}
    void CleanUp(bool force);
    void ClearDevicesList();
    void RemoveDevice(int index);
    void ResetDiscover();

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetConnectionType() const { return m_connectionType; }
    bool IsServer() const { return m_isServer; }
    int GetMaxClients() const { return m_maxClients; }

    // Devices.
    int AddDevice(DeviceDetails* details);
    void Connected(int index);
    bool IsDeviceConnected(int index) const;
    bool IsDeviceKnown(int index) const;
    int GetDevicesNo() const;
    int GetConnectedDevicesNo() const;
    bool IsConnected() const;
    int GetDeviceIdxFromMenu(int n) const;
    int GetPeerIndexFromAddress(const sockaddr_in* address) const;
    /// The details of a slot, or null when it is free.
    const DeviceDetails* GetDeviceDetails(int index) const;
    /// How often a slot has been freed: a record stays the same object while its slot's count
    /// does not change (0 for indices outside 0..29).
    unsigned GetDeviceGeneration(int index) const
    {
        return IsDeviceIndex(index) ? m_devices[index].generation : 0;
    }
    int GetDeviceRtt(int index) const;
    int GetDeviceLastPingSample(int index) const;
    /// Reliable datagrams of a device waiting for their acknowledgement.
    int GetPendingCount(int index) const;
    /// The local nickname, loaded from the online profile when it is empty.
    const char* GetLocalDeviceName();
    void SetLocalDeviceName(const char* name);
    /// The 7 bytes of server information sent in MP_MESSAGE_DEVICE_DETAILS; the match manager
    /// writes them.
    unsigned char* GetServerInfo() { return m_serverInfo; }
    int ConnectToServer_LocalWiFi(int index);
    /// Sends this device's details (name, server information) to a device; the Bluetooth join
    /// introduces itself to its host this way.
    int SendDeviceDetails(int device);
    virtual void UpdateDiscoverPacket();

    // Sending and receiving.
    /// Sends a datagram built with 13 bytes of header room to a device (255: every connected
    /// device, and every known one too with broadcast). Returns 1, -1 when the device cannot be
    /// reached or the message is refused, -2 when the socket failed.
    int PutMessageInQueue(unsigned char* data, int length, int device, bool reliable, bool broadcast,
                          bool copy);
    /// One send of a finished datagram; same device rules and results.
    virtual int SendData(unsigned char* data, int length, int device, bool broadcast);
    /// Pops the oldest received message (type byte first), or null when none waits. The bytes stay
    /// valid until the queue wraps.
    unsigned char* RecvData(int& length, int& device);
    void InitRtt(int device, int ms);
    int SendTimeSynctoClient(int device, int offset);
    bool IsLocal();

    /// The per-frame work; returns 1, or 0 when the frame's reading step failed or was skipped.
    int update();
    /// Server: a ping round when one is due.
    void UpdatePing();

    // Errors and log.
    void SetErrCode(int code);
    void ResetErrorCode();
    int GetLastError() const { return m_lastError; }
    int GetFirstError() const { return m_firstError; }
    int GetErrorCount() const { return m_errorCount; }
    void SetLogPriority(int level) { m_logPriority = level; }
    /// Formats the line into the log buffer when `level` reaches the log priority and hands it to
    /// the engine's log at debug level.
    void CommsLog(int level, const char* format, ...);

private:
    struct SDevice
    {
        DeviceDetails* details = nullptr;
        int state = COMMS_DEVICE_FREE;
        int lastPingSample = 0;
        int pingSendTime = 0;
        int lastReceiveTime = 0;
        int rtt = RTT_UNMEASURED;
        int lastSendTime = 0;
        uint32_t outSequence = 0;
        uint32_t highestReceived = 0;
        std::list<PacketData> pending;
        std::vector<PacketInfo> received;
        /// Advances whenever the slot is freed, so a caller can tell that a callback removed it.
        unsigned generation = 0;
    };

    struct SQueueSlot
    {
        unsigned char data[QUEUE_MESSAGE_SIZE];
        int length;
        int device;
    };

    enum ERecvResult
    {
        RECV_OK = 0,
        RECV_DUPLICATE = 1,
        RECV_DROPPED = -1,       // this datagram ends here; reading goes on
        RECV_SOCKET_FAILED = -2, // the socket was cleaned up: reading stops
    };

    enum EReadResult
    {
        READ_DATAGRAM,
        READ_NOTHING,
        READ_SKIP,
        READ_FAILED,
        READ_FAILED_FROM ///< a failure that names the peer it concerns (`from`)
    };

    int InitDiscover_WiFi(bool server);
    int InitServerAdress();
    bool ResolveAddress(const char* host, const char* port, sockaddr_in& out);
    EReadResult ReadDatagram(int& length, sockaddr_in& from);
    int UpdateDiscoverServers();
    int UpdateConnectToServer();
    int UpdateInGameCommunication();
    int ReadDatagrams();
    bool AcceptDatagram(int device, const sockaddr_in& from, int length);
    bool UpdateAcceptConnection(int device, const sockaddr_in& from, int length);
    int OnDataRecv(unsigned char* data, int length, int device, const sockaddr_in* address);
    int OnDataFromUnknown(const unsigned char* message, int length, const sockaddr_in* address);
    int HandleLowLevelMsg(unsigned char* message, int length, int device);
    int HandleDeviceDetails(unsigned char* message, int length, int device);
    int HandlePing(unsigned char* message, int length, int device);
    bool ReadDeviceDetails(unsigned char* message, int length, DeviceDetails& out);
    int SendServerFull(int device);
    int SendPing(int device, int id, int sample);
    int SendToDevice(unsigned char* data, int length, int device);
    int PutMessageToDevice(unsigned char* data, int length, int device, bool reliable);
    void WriteHeader(unsigned char* data, bool reliable, uint32_t sequence, int device) const;
    void ApplyAcknowledgements(int device, uint32_t ack, uint32_t bits);
    bool RecordReliable(int device, uint32_t sequence);
    bool UpdateReliableManagement();
    void UpdateIdleDevices();
    void UpdateRtt(int device, int sample);
    void RemovePlayerOfDevice(int device);
    bool CanSendTo(int device, bool broadcast) const;
    bool QueuePut(const unsigned char* data, int length, int device);
    unsigned char* QueueGet(int& length, int& device);
    bool IsDeviceIndex(int index) const { return index >= 0 && index < MAX_DEVICES; }

    ICommsOwner* m_owner;
    int m_state = COMMS_STATE_IDLE;
    int m_connectionType = COMMS_CONNECTION_NONE;
    int m_lastError = 0;
    int m_firstError = 0;
    int m_errorCount = 0;
    int m_logPriority = 1;
    int m_gameIdentifier;
    unsigned char m_serverInfo[7] = {};
    char m_serverAddress[128] = {};
    char m_serverPort[8] = {};
    int m_maxClients = 0;
    bool m_isServer = false;
    int m_discoverTimer = 0;
    int m_discoverTries = 0;
    int m_connectTimer = 0;
    int m_connectTries = 0;
    char m_localDeviceName[21] = {};
    SDevice m_devices[MAX_DEVICES];
    int m_pingId = 0;
    int m_lastPingRound = 0;
    int m_socket = -1;
    int m_lobbySocket = -1;
    bool m_haveDiscoverAddress = false;
    sockaddr_in* m_discoverAddress; // where discovery datagrams go, owned
    unsigned char m_receiveBuffer[RECEIVE_BUFFER_SIZE];
    unsigned char m_sendBuffer[MAX_DATAGRAM];
    SQueueSlot m_queue[QUEUE_SLOTS];
    int m_queueRead = 0;
    int m_queueWrite = 0;
    char m_logBuffer[1024];
};
