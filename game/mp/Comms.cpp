/*
 * Keeps the state of a multiplayer connection: the sockets, a fixed table of peer devices, a ring
 * of received messages and the error record. A Start method sets the connection type and role, and
 * the WiFi ones go on to discovery. A device slot goes from free to known in AddDevice, to
 * connected in Connected, and back to free in RemoveDevice. QueuePut and QueueGet pass messages
 * through the ring, and CleanUp closes the sockets and empties the table, reading the first
 * recorded error to decide whether a running game is to be kept.
 */
#include "game/mp/Comms.h"

#include "engine/os/Printer.h"
#include "game/mp/CommsInternal.h"
#include "game/mp/ICommsOwner.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/ZentraManager.h"

#include <netinet/in.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

// Shared by all Comms objects; other code reads both values through the CommsInternal functions.
unsigned short s_localPort = Comms::DEFAULT_PORT;
// 16 bytes hold the longest dotted IPv4 address, 15 characters, and its terminator.
char s_broadcastAddress[16] = "255.255.255.255";

} // namespace

unsigned short CommsInternal::LocalPort()
{
    return s_localPort;
}

const char* CommsInternal::BroadcastAddress()
{
    return s_broadcastAddress;
}

void Comms::SetLocalNetwork(unsigned short port, const char* broadcastAddress)
{
    s_localPort = port;
    std::snprintf(s_broadcastAddress, sizeof s_broadcastAddress, "%s",
                  broadcastAddress ? broadcastAddress : "255.255.255.255");
}

Comms::Comms(ICommsOwner* owner)
    : m_owner(owner), m_gameIdentifier(MP_GAME_IDENTIFIER), m_discoverAddress(new sockaddr_in())
{
    ResetErrorCode();
    m_logBuffer[0] = '\0';
}

Comms::~Comms()
{
    // Forced, so that the reconnect exception in CleanUp cannot leave sockets or devices behind.
    CleanUp(true);
    delete m_discoverAddress;
}

void Comms::SetOnlineGameServer(const char* address, unsigned short port)
{
    std::snprintf(m_serverAddress, sizeof m_serverAddress, "%s", address ? address : "");
    // Port 0 means "not given" and leaves the stored port text as it was, whereas a null address
    // empties the address text.
    if (port != 0)
        std::snprintf(m_serverPort, sizeof m_serverPort, "%u", static_cast<unsigned>(port));
}

int Comms::StartServer_WiFi(bool local)
{
    m_connectionType = COMMS_CONNECTION_WIFI;
    int maxPlayers = m_owner ? m_owner->MP_GetMaxPlayers() : 12;
    // The server takes one of the places itself: 12 players leave room for 11 clients.
    m_maxClients = maxPlayers - 1;
    m_isServer = true;
    m_state = COMMS_STATE_IDLE;
    m_lastPingRound = MP_GetTime();
    return InitDiscover_WiFi(true);
}

int Comms::StartClient_WiFi(bool local)
{
    m_connectionType = local ? COMMS_CONNECTION_WIFI : COMMS_CONNECTION_ONLINE;
    m_maxClients = 11;
    m_isServer = false;
    m_state = COMMS_STATE_DISCOVERING;
    int result = InitDiscover_WiFi(false);
    m_discoverTimer = MP_GetTime();
    m_discoverTries = DISCOVERY_TRIES;
    return result;
}

int Comms::StartServer_BT()
{
    m_connectionType = COMMS_CONNECTION_BLUETOOTH;
    m_isServer = true;
    // The table must be empty here, so that the two entries get indices 0 and 1. Index 1 becomes
    // connected and 0 stays known: GetDevicesNo then gives 2 and GetConnectedDevicesNo 1.
    AddDevice(new DeviceDetails());
    AddDevice(new DeviceDetails());
    Connected(1);
    return 1;
}

int Comms::StartClient_BT()
{
    m_connectionType = COMMS_CONNECTION_BLUETOOTH;
    m_isServer = false;
    AddDevice(new DeviceDetails());
    Connected(0);
    return 1;
}

int Comms::StartDiscoveryBT(bool server)
{
    CommsLog(1, "Comms: StartDiscoveryBT server: %d\n", server ? 1 : 0);
    return 1;
}

void Comms::CleanUp(bool force)
{
    // Errors 22 and 23 during a game leave the sockets and devices in place for a reconnect. The
    // first error since the last reset decides, not the latest one.
    if (!force && m_state == COMMS_STATE_INGAME && (m_firstError == 22 || m_firstError == 23))
    {
        CommsLog(1, "Comms: Cleanup() skiped because we attempt reconnect\n");
        return;
    }
    if (m_socket >= 0)
        close(m_socket);
    // The -1 marks the socket as closed; without it a second CleanUp would close a descriptor
    // number that may belong to something else by then.
    m_socket = -1;
    if (m_lobbySocket >= 0)
        close(m_lobbySocket);
    m_lobbySocket = -1;
    ClearDevicesList();
    m_state = COMMS_STATE_IDLE;
}

void Comms::ClearDevicesList()
{
    for (int i = 0; i < MAX_DEVICES; ++i)
        RemoveDevice(i);
}

void Comms::RemoveDevice(int index)
{
    if (!IsDeviceIndex(index))
        return;
    SDevice& device = m_devices[index];
    if (device.details)
    {
        // The table owns the details and the address inside them, so the address has to go first.
        delete device.details->address;
        delete device.details;
    }
    // The generation outlives the reset of the slot and grows with each removal, so a later
    // occupant of the same index can be told from an earlier one.
    unsigned generation = device.generation + 1;
    device = SDevice();
    device.generation = generation;
    UpdateDiscoverPacket();
}

void Comms::ResetDiscover()
{
    m_discoverTries = DISCOVERY_TRIES;
    m_discoverTimer = MP_GetTime();
}

// Takes the first free slot and returns its index. From then on the table owns the details; with a
// full table the result is -1 and they remain the caller's.
int Comms::AddDevice(DeviceDetails* details)
{
    for (int i = 0; i < MAX_DEVICES; ++i)
    {
        SDevice& device = m_devices[i];
        if (device.state != COMMS_DEVICE_FREE)
            continue;
        device.details = details;
        device.state = COMMS_DEVICE_KNOWN;
        device.lastReceiveTime = MP_GetTime();
        device.lastSendTime = device.lastReceiveTime;
        return i;
    }
    return -1;
}

void Comms::Connected(int index)
{
    if (IsDeviceIndex(index) && m_devices[index].state != COMMS_DEVICE_FREE)
        m_devices[index].state = COMMS_DEVICE_CONNECTED;
}

bool Comms::IsDeviceConnected(int index) const
{
    return IsDeviceIndex(index) && m_devices[index].state == COMMS_DEVICE_CONNECTED;
}

bool Comms::IsDeviceKnown(int index) const
{
    return IsDeviceIndex(index) && m_devices[index].state == COMMS_DEVICE_KNOWN;
}

int Comms::GetDevicesNo() const
{
    int count = 0;
    for (const SDevice& device : m_devices)
        count += device.state != COMMS_DEVICE_FREE;
    return count;
}

int Comms::GetConnectedDevicesNo() const
{
    int count = 0;
    for (const SDevice& device : m_devices)
        count += device.state == COMMS_DEVICE_CONNECTED;
    return count;
}

bool Comms::IsConnected() const
{
    return GetConnectedDevicesNo() > 0;
}

int Comms::GetDeviceIdxFromMenu(int n) const
{
    for (int i = 0; i < MAX_DEVICES; ++i)
    {
        // The countdown runs on occupied slots only, as the && skips it for free ones. With slots
        // 0, 2 and 5 occupied, n = 1 drops to 0 at slot 0 and matches at slot 2.
        if (m_devices[i].state != COMMS_DEVICE_FREE && n-- == 0)
            return i;
    }
    return -1;
}

int Comms::GetPeerIndexFromAddress(const sockaddr_in* address) const
{
    if (!address)
        return -1;
    for (int i = 0; i < MAX_DEVICES; ++i)
    {
        const SDevice& device = m_devices[i];
        // Compares the whole structure, padding included, so both addresses must have their unused
        // bytes set alike, normally to zero.
        if (device.state != COMMS_DEVICE_FREE && device.details && device.details->address &&
            std::memcmp(device.details->address, address, sizeof(sockaddr_in)) == 0)
            return i;
    }
    return -1;
}

const DeviceDetails* Comms::GetDeviceDetails(int index) const
{
    return IsDeviceIndex(index) ? m_devices[index].details : nullptr;
}

int Comms::GetDeviceRtt(int index) const
{
    return IsDeviceIndex(index) ? m_devices[index].rtt : RTT_UNMEASURED;
}

int Comms::GetDeviceLastPingSample(int index) const
{
    return IsDeviceIndex(index) ? m_devices[index].lastPingSample : 0;
}

int Comms::GetPendingCount(int index) const
{
    return IsDeviceIndex(index) ? static_cast<int>(m_devices[index].pending.size()) : 0;
}

const char* Comms::GetLocalDeviceName()
{
    // The name is taken from the profile on first use. While no profile can be loaded the result
    // is an empty text, and the next call tries again.
    if (m_localDeviceName[0] == '\0' && ZentraManager::Singleton && ZentraManager::Singleton->LoadProfile())
        SetLocalDeviceName(ZentraManager::Singleton->m_userName);
    return m_localDeviceName;
}

void Comms::SetLocalDeviceName(const char* name)
{
    // At most the 20 bytes of the wire; a shorter text is padded with zeros, never read past its end.
    std::memset(m_localDeviceName, 0, sizeof m_localDeviceName);
    if (name)
        std::memcpy(m_localDeviceName, name, strnlen(name, 20));
}

void Comms::UpdateDiscoverPacket()
{
    // Connected devices plus the local one: 3 connected peers give 4. Devices that are merely
    // known do not count.
    m_serverInfo[1] = static_cast<unsigned char>(GetConnectedDevicesNo() + 1);
}

void Comms::InitRtt(int device, int ms)
{
    if (IsDeviceIndex(device))
        m_devices[device].rtt = ms;
    m_pingId = 0;
}

void Comms::UpdateRtt(int device, int sample)
{
    // The index is not checked here, so the caller must pass a valid one.
    SDevice& slot = m_devices[device];
    // A sample can come from the peer: a negative one counts as 0, and the sum is formed wide enough
    // that no sample overflows it.
    if (sample < 0)
        sample = 0;
    // A running average with nine parts old value and one part sample: 100 ms and a sample of 200
    // give (9000 + 2000) / 100 = 110. A slot that is still RTT_UNMEASURED ignores samples until
    // InitRtt gives it a starting value.
    if (slot.rtt != RTT_UNMEASURED)
        slot.rtt =
            static_cast<int>((static_cast<int64_t>(slot.rtt) * 90 + static_cast<int64_t>(sample) * 10) / 100);
}

bool Comms::IsLocal()
{
    if (m_connectionType == COMMS_CONNECTION_NONE)
    {
        CommsLog(2, "Comms: Connection type invalid\n");
        // Asking before a connection type is set is recorded as error 16, so this query can change
        // the error state.
        SetErrCode(16);
        return false;
    }
    return m_connectionType == COMMS_CONNECTION_WIFI || m_connectionType == COMMS_CONNECTION_BLUETOOTH;
}

bool Comms::QueuePut(const unsigned char* data, int length, int device)
{
    // One slot always stays unused, because equal read and write positions mean an empty queue.
    // With 4 slots, read at 0 and write at 3, the next position is 0 and the queue is full with 3
    // messages.
    int next = (m_queueWrite + 1) % QUEUE_SLOTS;
    if (next == m_queueRead)
    {
        CommsLog(2, "Comms: QueuePut QUEUE is FULL!\n");
        return false;
    }
    if (length > QUEUE_MESSAGE_SIZE)
    {
        CommsLog(2, "Comms: Game message too long!\n");
        SetErrCode(25);
        // An over-long message is cut and still queued: the result is true, and error 25 is the
        // sign of the cut.
        length = QUEUE_MESSAGE_SIZE;
    }
    SQueueSlot& slot = m_queue[m_queueWrite];
    std::memcpy(slot.data, data, length);
    slot.length = length;
    slot.device = device;
    m_queueWrite = next;
    return true;
}

unsigned char* Comms::QueueGet(int& length, int& device)
{
    if (m_queueRead == m_queueWrite)
        return nullptr;
    SQueueSlot& slot = m_queue[m_queueRead];
    // The slot is released before the caller has read it. The returned pointer leads into the
    // queue's own memory, so the data must be used or copied before later QueuePut calls come
    // round to this slot; it must not be freed.
    m_queueRead = (m_queueRead + 1) % QUEUE_SLOTS;
    length = slot.length;
    device = slot.device;
    return slot.data;
}

unsigned char* Comms::RecvData(int& length, int& device)
{
    return QueueGet(length, device);
}

void Comms::SetErrCode(int code)
{
    // The first error stays until ResetErrorCode, since CleanUp decides by it; later ones change
    // just the last error and the count.
    if (m_firstError == 0)
        m_firstError = code;
    m_lastError = code;
    ++m_errorCount;
    CommsLog(2, "ERROR code: %d, m_errorNb: %d\n", code, m_errorCount);
}

void Comms::ResetErrorCode()
{
    m_lastError = 0;
    m_firstError = 0;
    m_errorCount = 0;
}

void Comms::CommsLog(int level, const char* format, ...)
{
    if (level < m_logPriority || !format)
        return;
    va_list args;
    va_start(args, format);
    // Longer lines are cut to the buffer, which the next logged line overwrites.
    std::vsnprintf(m_logBuffer, sizeof m_logBuffer, format, args);
    va_end(args);
    // The transport's lines are for debugging: the engine's log shows them only when its level
    // is lowered to debug.
    vitrel::os::Printer::log(m_logBuffer, vitrel::ELL_DEBUG);
}
