// Sockets, discovery, joining and the per-frame reading of the datagram transport.
#include "game/mp/Comms.h"

#include "game/mp/CommsInternal.h"
#include "game/mp/ICommsOwner.h"
#include "game/mp/MpShellServices.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

using CommsInternal::Elapsed;

// Stored addresses are compared byte for byte as the 16 bytes of an IPv4 socket address.
static_assert(sizeof(sockaddr_in) == 16, "an IPv4 socket address is 16 bytes");

namespace
{

// A stored address keeps only family, port and IPv4 address, padding zeroed, so that two addresses
// of one peer compare equal byte for byte.
sockaddr_in normalised(const sockaddr_in& address)
{
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = address.sin_port;
    out.sin_addr = address.sin_addr;
    return out;
}

// The parentheses after DeviceDetails zero the whole record, so the name starts out terminated and
// the server information is all zero. The caller owns both allocations until AddDevice takes the
// record. DeviceDetails has no destructor, so whoever frees one must delete the address first and
// then the record.
DeviceDetails* newDetails(const sockaddr_in& address)
{
    DeviceDetails* details = new DeviceDetails();
    details->address = new sockaddr_in(normalised(address));
    return details;
}

// Whether the socket can be read (or written) now, or within the timeout; -1 when select failed.
int pollSocket(int socket, bool write, int timeoutMs)
{
    // FD_SET on a descriptor of FD_SETSIZE or more would write past the end of the set, so such a
    // socket is reported as failed before select is reached.
    if (socket < 0 || socket >= FD_SETSIZE)
        return -1;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval timeout;
    // A timeout of 1000 ms becomes 1 second and 0 microseconds. A timeout of 0 makes select return
    // at once, which is how ReadDatagram polls without holding the frame.
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    int result;
    do
    {
        // select wants the highest descriptor plus one. A signal that interrupts the wait is not a
        // socket failure, so the call is repeated rather than reported.
        result = select(socket + 1, write ? nullptr : &set, write ? &set : nullptr, nullptr, &timeout);
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

int Comms::InitServerAdress()
{
    if (m_connectionType == COMMS_CONNECTION_ONLINE)
    {
        // The address and port of the game server come from the online lobby (SetOnlineGameServer).
        return 1;
    }
    // The port has at most five digits, so it fits the 8-byte buffer with its terminator.
    std::snprintf(m_serverPort, sizeof m_serverPort, "%u", static_cast<unsigned>(CommsInternal::LocalPort()));
    std::snprintf(m_serverAddress, sizeof m_serverAddress, "%s", CommsInternal::BroadcastAddress());
    return 1;
}

// Turns a host and a decimal port into an IPv4 socket address. The output is cleared and partly
// filled before the checks are done, so it means something only when the result is true.
bool Comms::ResolveAddress(const char* host, const char* port, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    char* end = nullptr;
    long portNumber = std::strtol(port, &end, 10);
    // The whole string must be a number: "7893" passes, "7893x" stops at the x and is refused, and
    // an empty string is caught by its first character.
    if (!port[0] || *end || portNumber < 0 || portNumber > 65535)
        return false;
    out.sin_port = htons(static_cast<unsigned short>(portNumber));
    if (std::isalpha(static_cast<unsigned char>(host[0])))
    {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
            return false;
        // The hints ask for AF_INET only, which makes this cast valid. Just the address of the
        // first result is copied, so the port set above survives.
        out.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
        freeaddrinfo(result);
        return true;
    }
    // A dotted address; the all-ones broadcast address is valid here.
    return inet_pton(AF_INET, host, &out.sin_addr) == 1;
}

// Creates the socket for either role. A server binds it and enters itself in the device list; a
// client enables broadcasting where needed and resolves the target of its discovery datagrams.
// Each failed socket step records its own error code, cleans up and returns 0.
int Comms::InitDiscover_WiFi(bool server)
{
    InitServerAdress();
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    // With a null host, AI_PASSIVE yields the wildcard address, so a bound server receives on all
    // its network interfaces. A client takes only the family, type and protocol from the result.
    hints.ai_flags = server ? AI_PASSIVE : 0;
    addrinfo* result = nullptr;
    // A client's socket is never bound: the port it resolves only selects the address kind.
    if (getaddrinfo(nullptr, server ? m_serverPort : "7892", &hints, &result) != 0 || !result)
    {
        CommsLog(2, "Comms: InitDiscover_WiFi... getAddrinfo failed\n");
        SetErrCode(6);
        CleanUp(true);
        return 0;
    }
    m_socket = socket(result->ai_family, result->ai_socktype, result->ai_protocol);
    // The upper limit matches pollSocket, which could not watch a larger descriptor. The existing
    // flags are read first so that adding O_NONBLOCK does not clear the others.
    if (m_socket < 0 || m_socket >= FD_SETSIZE ||
        fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL, 0) | O_NONBLOCK) < 0)
    {
        freeaddrinfo(result);
        CommsLog(2, "Comms: InitDiscover_WiFi... create socket failed\n");
        SetErrCode(7);
        CleanUp(true);
        return 0;
    }
    if (server)
    {
        // The result is kept rather than tested at once, so the address list can be freed in one
        // place for both success and failure.
        int bound = bind(m_socket, result->ai_addr, result->ai_addrlen);
        freeaddrinfo(result);
        sockaddr_in own;
        socklen_t ownLength = sizeof own;
        if (bound < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&own), &ownLength) < 0)
        {
            CommsLog(2, "Comms: InitDiscover_WiFi... bind failed\n");
            SetErrCode(9);
            CleanUp(true);
            return 0;
        }
        DeviceDetails* details = newDetails(own);
        // Only 20 of the 21 bytes are copied. The last one stays zero from newDetails, so a name
        // of full length is still terminated.
        std::memcpy(details->name, GetLocalDeviceName(), 20);
        std::memcpy(details->serverInfo, m_serverInfo, sizeof m_serverInfo);
        AddDevice(details);
        return 1;
    }
    freeaddrinfo(result);
    if (m_connectionType == COMMS_CONNECTION_WIFI)
    {
        int on = 1;
        // The system refuses to send to a broadcast address without this option. An online client
        // sends to a single host and does not need it.
        if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0)
        {
            CommsLog(2, "Comms: InitDiscover_WiFi... setsockopt failed\n");
            SetErrCode(8);
            CleanUp(true);
            return 0;
        }
    }
    // An address that cannot be resolved is not fatal: code 4 is recorded, the socket stays open
    // and 1 is returned, but UpdateDiscoverServers sends nothing while the flag is false.
    m_haveDiscoverAddress = ResolveAddress(m_serverAddress, m_serverPort, *m_discoverAddress);
    if (!m_haveDiscoverAddress)
        SetErrCode(4);
    return 1;
}

// Fetches at most one datagram without waiting. The length is set only for READ_DATAGRAM; the
// sender is also set for READ_SKIP and READ_FAILED_FROM. A missing socket counts as nothing to
// read, not as a failure.
Comms::EReadResult Comms::ReadDatagram(int& length, sockaddr_in& from)
{
    if (m_socket < 0)
        return READ_NOTHING;
    int ready = pollSocket(m_socket, false, 0);
    if (ready == 0)
        return READ_NOTHING;
    if (ready < 0)
        return READ_FAILED;
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC reports the datagram's real length, so an oversized one is recognised and dropped
    // rather than handled cut short.
    ssize_t received = recvfrom(m_socket, m_receiveBuffer, sizeof m_receiveBuffer, MSG_TRUNC,
                                reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0)
    {
        // A socket reported readable can still have nothing to deliver, for instance when the
        // system discards a datagram with a bad checksum, so these errors just end the reading.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return READ_NOTHING;
        // A failure names its peer only where the system filled in the sender.
        if (senderLength == sizeof(sockaddr_in) && sender.sin_family == AF_INET)
        {
            from = normalised(sender);
            return READ_FAILED_FROM;
        }
        return READ_FAILED;
    }
    if (senderLength != sizeof(sockaddr_in) || sender.sin_family != AF_INET)
        return READ_FAILED;
    from = normalised(sender);
    // A datagram of 12000 bytes returns 12000 here although only 10240 bytes were stored, so it is
    // skipped and the next one can still be read.
    if (received > RECEIVE_BUFFER_SIZE)
    {
        CommsLog(2, "Comms: datagram of %d bytes over the receive buffer dropped\n",
                 static_cast<int>(received));
        return READ_SKIP;
    }
    length = static_cast<int>(received);
    return READ_DATAGRAM;
}

int Comms::SendData(unsigned char* data, int length, int device, bool broadcast)
{
    if (m_connectionType == COMMS_CONNECTION_BLUETOOTH)
        return 1;
    if (!data || length <= 0 || length > MAX_DATAGRAM)
        return -1;
    if (device == ALL_DEVICES)
    {
        // One unreachable peer does not stop the round: if the second of three fails with -1, the
        // third is still sent to and the result is -1. A result of -2 ends the loop because the
        // socket is lost for everyone. With no eligible device the result is 1.
        int result = 1;
        for (int i = 0; i < MAX_DEVICES; ++i)
        {
            if (!CanSendTo(i, broadcast))
                continue;
            int sent = SendToDevice(data, length, i);
            if (sent == -2)
                return -2;
            if (sent < 0)
                result = sent;
        }
        return result;
    }
    if (!CanSendTo(device, broadcast))
        return -1;
    return SendToDevice(data, length, device);
}

// Callers must have passed CanSendTo first, because the slot's details and address are used here
// unchecked.
int Comms::SendToDevice(unsigned char* data, int length, int device)
{
    // Waits up to one second for room to send, so a blocked socket can hold the main thread that
    // long for one device. Both an error and a timeout give up the whole socket, not just this
    // peer.
    int ready = pollSocket(m_socket, true, 1000);
    if (ready < 0)
    {
        CommsLog(2, "Comms: Senddata select failed\n");
        SetErrCode(21);
        CleanUp(false);
        return -2;
    }
    if (ready == 0)
    {
        CommsLog(2, "Comms: Senddata no free socket found!! client: %d\n", device);
        SetErrCode(22);
        CleanUp(false);
        return -2;
    }
    const sockaddr_in* address = m_devices[device].details->address;
    if (sendto(m_socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(address),
               sizeof(sockaddr_in)) >= 0)
        return 1;
    // Saved at once, since the logging and clean-up calls below may overwrite errno.
    int error = errno;
    // These errors mean the peer or the network is gone. A server drops that one player and
    // carries on with -1; a client has lost its only partner, the server, so it cleans up and
    // returns -2.
    if (error == ECONNRESET || error == EPIPE || error == ENETDOWN || error == ENETUNREACH ||
        error == EHOSTUNREACH)
    {
        CommsLog(2, "Comms: Senddata sendto failed for client: %d\n", device);
        SetErrCode(23);
        RemovePlayerOfDevice(device);
        if (m_isServer)
            return -1;
        CleanUp(false);
        return -2;
    }
    // Any other error, EAGAIN for example, is reported as sent, much as UDP gives no word of a
    // datagram lost on the way.
    return 1;
}

bool Comms::CanSendTo(int device, bool broadcast) const
{
    // On a server, slot 0 stands for the server itself, so nothing is ever sent to it.
    if (!IsDeviceIndex(device) || (m_isServer && device == 0))
        return false;
    const SDevice& slot = m_devices[device];
    if (!slot.details || !slot.details->address)
        return false;
    return slot.state == COMMS_DEVICE_CONNECTED || (broadcast && slot.state == COMMS_DEVICE_KNOWN);
}

int Comms::ConnectToServer_LocalWiFi(int index)
{
    if (m_state != COMMS_STATE_DISCOVERING)
    {
        CommsLog(2, "Comms: Connect to server Bad STATE\n");
        return 0;
    }
    if (!IsDeviceIndex(index) || m_devices[index].state == COMMS_DEVICE_FREE || !m_devices[index].details ||
        !m_devices[index].details->address)
        return 0;
    // The details go out while the chosen server still has its old slot; the index is meaningless
    // once the list is cleared below.
    if (SendDeviceDetails(index) < 0)
        return 0;
    // Setting the timer to the current time makes the first repeat due on the next update, with up
    // to 15 repeats to cover lost datagrams.
    m_connectTimer = MP_GetTime();
    m_connectTries = CONNECT_TRIES;
    const DeviceDetails* known = m_devices[index].details;
    // A deep copy is needed because ClearDevicesList frees the slot that `known` points into. The
    // list is emptied before the copy is added because UpdateConnectToServer addresses the server
    // as device 0.
    DeviceDetails* server = newDetails(*known->address);
    std::memcpy(server->name, known->name, sizeof server->name);
    std::memcpy(server->serverInfo, known->serverInfo, sizeof server->serverInfo);
    ClearDevicesList();
    int slot = AddDevice(server);
    Connected(slot);
    m_state = COMMS_STATE_CONNECTING;
    return 1;
}

// Runs the reading step for the current state, then the upkeep of resending, pings and idle peers.
// A reading step that returns 0 skips the upkeep, since the socket is no longer usable.
int Comms::update()
{
    int step = 1;
    switch (m_state)
    {
    case COMMS_STATE_CONNECTING:
        step = UpdateConnectToServer();
        break;
    case COMMS_STATE_DISCOVERING:
        step = UpdateDiscoverServers();
        break;
    case COMMS_STATE_INGAME:
        if (m_isServer)
        {
            int kind = MP_GetCurrentGameStateKind();
            // In these game states the server returns before anything is read, resent, pinged or
            // timed out; arriving datagrams wait in the system's socket buffer.
            if (kind == 7 || kind == 8 || kind == 9 || kind == 14)
                return 0;
        }
        step = UpdateInGameCommunication();
        break;
    default:
        break;
    }
    if (step <= 0)
        return 0;
    // The Bluetooth stand-in carries no data: nothing is pending, acknowledged, pinged or idle.
    if (m_connectionType == COMMS_CONNECTION_BLUETOOTH)
        return 1;
    UpdateReliableManagement();
    if (m_isServer)
        UpdatePing();
    if (m_state == COMMS_STATE_INGAME)
        UpdateIdleDevices();
    return 1;
}

int Comms::UpdateDiscoverServers()
{
    int now = MP_GetTime();
    bool online = m_connectionType == COMMS_CONNECTION_ONLINE;
    // Online discovery sends on each update and uses up no tries. On the local network a try must
    // be left and the timer reached: with the timer at 1001, a clock of 1000 gives -1 and waits,
    // while 1001 gives 0 and sends. Reading goes on after the tries run out, so late answers still
    // count.
    if (m_socket >= 0 && m_haveDiscoverAddress &&
        (online || (m_discoverTries > 0 && Elapsed(now, m_discoverTimer) >= 0)))
    {
        unsigned char discovery[4];
        // A discovery datagram is just these four bytes, lowest byte first, without the 13-byte
        // header. UpdateAcceptConnection recognises it by reading the same four bytes back.
        CommsInternal::WriteLE32(discovery, static_cast<uint32_t>(m_gameIdentifier));
        if (sendto(m_socket, discovery, sizeof discovery, MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(m_discoverAddress), sizeof(sockaddr_in)) < 0)
        {
            CommsLog(2, "Comms: Broadcast sendto failed err %d\n", errno);
            SetErrCode(5);
        }
        if (!online)
        {
            m_discoverTimer = now + 1;
            --m_discoverTries;
        }
    }
    return ReadDatagrams();
}

int Comms::UpdateConnectToServer()
{
    int now = MP_GetTime();
    if (m_connectTries > 0 && Elapsed(now, m_connectTimer) >= 0)
    {
        // The join request is repeated because either it or its answer can be lost. Its result is
        // not examined; the socket test below catches a send that ended in a clean-up, after which
        // there is nothing to read from.
        SendDeviceDetails(0);
        m_connectTimer = now + 1;
        --m_connectTries;
        if (m_socket < 0)
            return 0;
    }
    return ReadDatagrams();
}

int Comms::UpdateInGameCommunication()
{
    if (m_connectionType == COMMS_CONNECTION_BLUETOOTH)
        return 1;
    return ReadDatagrams();
}

// Returns 0 only when the socket was lost while a datagram was being handled. A failed receive
// records an error and ends the loop but still returns 1, so the rest of the frame's work goes on.
int Comms::ReadDatagrams()
{
    // A bad datagram ends only itself; the reads of one frame are bounded so that a flood cannot
    // hold the frame (the rest waits for the next one).
    for (int reads = 0; reads < MAX_READS_PER_FRAME; ++reads)
    {
        int length = 0;
        sockaddr_in from;
        EReadResult read = ReadDatagram(length, from);
        if (read == READ_NOTHING)
            break;
        if (read == READ_SKIP)
            continue;
        if (read == READ_FAILED || read == READ_FAILED_FROM)
        {
            // Taken before the calls below can change errno.
            int error = errno;
            // A failure for a known device costs its player, in every state.
            const int failed = read == READ_FAILED_FROM ? GetPeerIndexFromAddress(&from) : -1;
            if (m_state == COMMS_STATE_DISCOVERING)
            {
                CommsLog(2, "Comms: UpdateDiscoverServers recvfrom failed err: %d\n", error);
                SetErrCode(3);
            }
            else if (m_state == COMMS_STATE_CONNECTING)
            {
                CommsLog(2, "Comms: HandleConnectServerMessages recvfrom failed\n");
                SetErrCode(14);
            }
            else
            {
                CommsLog(2, "Comms: UpdateInGameCommunication recvfrom failed iResult %d err %d, client %d\n",
                         -1, error, failed);
                SetErrCode(24);
            }
            if (failed >= 0)
                RemovePlayerOfDevice(failed);
            break;
        }
        int device = GetPeerIndexFromAddress(&from);
        if (!AcceptDatagram(device, from, length))
        {
            // Accepting can itself send an answer, and a failed send may have cleaned up the
            // socket.
            if (m_socket < 0)
                return 0;
            // While connecting, a stranger's datagram ends this frame's reading.
            if (m_state == COMMS_STATE_CONNECTING)
                break;
            continue;
        }
        // Duplicates and dropped datagrams do not end the loop; only a lost socket does.
        if (OnDataRecv(m_receiveBuffer, length, device, &from) == RECV_SOCKET_FAILED)
            return 0;
    }
    return 1;
}

// Decides by state whether a datagram reaches OnDataRecv. Discovery lets strangers through, so
// OnDataRecv must cope with a negative device and is given the sender's address as well. Once in a
// match, only a server may take in a new peer.
bool Comms::AcceptDatagram(int device, const sockaddr_in& from, int length)
{
    if (m_state == COMMS_STATE_DISCOVERING)
        return true; // the answers of unknown servers are what discovery looks for
    if (m_state == COMMS_STATE_CONNECTING)
    {
        if (device >= 0)
            return true;
        CommsLog(1, "Comms: Receive data from unknown peer...\n");
        return false;
    }
    if (m_isServer)
        return UpdateAcceptConnection(device, from, length);
    if (device >= 0)
        return true;
    CommsLog(1, "Comms: Client received message from unknown peer INGAME ->ignored\n");
    return false;
}

// Returns true only when the datagram should go on to OnDataRecv. Discovery requests from peers
// not yet connected are answered here and go no further, so a new device gets its slot now but its
// first message is handled on a later read.
bool Comms::UpdateAcceptConnection(int device, const sockaddr_in& from, int length)
{
    // The length is checked first because the buffer still holds bytes of earlier datagrams, which
    // could otherwise complete a short one into a false match.
    bool discovery =
        length >= 4 && CommsInternal::ReadLE32(m_receiveBuffer) == static_cast<uint32_t>(m_gameIdentifier);
    // Tested before the discovery flag, so a connected peer's message is delivered even if its
    // first four bytes happen to equal the identifier.
    if (IsDeviceConnected(device))
        return true;
    if (device >= 0)
    {
        if (!discovery)
            return true;
        // A repeated discovery: answer it again and drop it. It does not count as a sign of life,
        // or a device that never joins could hold its slot for ever by asking every 29 s.
        SendDeviceDetails(device);
        return false;
    }
    if (GetDevicesNo() >= MAX_DEVICES)
    {
        CommsLog(2, "Comms: OnNewConnection - too many connections\n");
        SetErrCode(15);
        return false;
    }
    if (!discovery)
    {
        // An empty datagram is valid in UDP and leaves an old byte in the buffer, so -1 is logged
        // for it instead.
        CommsLog(1, "Comms:OnNewConnection: unknown packet type %d from unknown client\n",
                 length > 0 ? m_receiveBuffer[0] : -1);
        return false;
    }
    DeviceDetails* details = newDetails(from);
    int slot = AddDevice(details);
    if (slot < 0)
    {
        // The refused record was not taken over by AddDevice, so both allocations are freed here.
        delete details->address;
        delete details;
        CommsLog(2, "Comms: OnNewConnection: no free device slot\n");
        SetErrCode(13);
        return false;
    }
    SendDeviceDetails(slot);
    return false;
}
