#pragma once

// Loopback peers, an injected clock and a recording match manager for the transport tests.
#include "game/mp/Comms.h"
#include "game/mp/ICommsOwner.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace commstest
{

typedef std::vector<unsigned char> Bytes;

/// A plain UDP socket on loopback: a hand-driven peer whose every byte the test chooses and sees.
class RawPeer
{
public:
    /// Bound to 127.0.0.1 on a system-chosen port, or (listener) to every address on `port`, so that
    /// it receives the loopback broadcasts of discovery.
    explicit RawPeer(unsigned short port = 0, bool listener = false)
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL, 0) | O_NONBLOCK);
        sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = listener ? htonl(INADDR_ANY) : htonl(INADDR_LOOPBACK);
        bound = bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RawPeer() { close(m_socket); }

    unsigned short port() const { return m_port; }

    void sendTo(unsigned short port, const Bytes& data) const
    {
        sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_socket, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }

    /// Every datagram waiting, oldest first; `from` gets the sender ports.
    std::vector<Bytes> receiveAll(std::vector<unsigned short>* from = nullptr) const
    {
        std::vector<Bytes> out;
        unsigned char buffer[16384];
        for (;;)
        {
            sockaddr_in sender;
            socklen_t length = sizeof sender;
            ssize_t received =
                recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
            if (received < 0)
                return out;
            out.emplace_back(buffer, buffer + received);
            if (from)
                from->push_back(ntohs(sender.sin_port));
        }
    }

    bool bound = false;

private:
    int m_socket = -1;
    unsigned short m_port = 0;
};

/// While it lives, every file descriptor that `select` can watch (below FD_SETSIZE) is taken, so
/// that a socket the game opens cannot be used by the transport, as on a device out of them; files
/// can still be opened above. The descriptors and the previous limit come back with the destructor.
class LowDescriptorsTaken
{
public:
    LowDescriptorsTaken()
    {
        if (getrlimit(RLIMIT_NOFILE, &m_previous) != 0)
            return;
        const rlim_t wanted = FD_SETSIZE + 256;
        if (m_previous.rlim_cur < wanted)
        {
            if (m_previous.rlim_max != RLIM_INFINITY && m_previous.rlim_max < wanted)
                return;
            rlimit raised = m_previous;
            raised.rlim_cur = wanted;
            if (setrlimit(RLIMIT_NOFILE, &raised) != 0)
                return;
            m_raised = true;
        }
        for (;;)
        {
            const int taken = dup(0);
            if (taken < 0)
                return;
            if (taken >= FD_SETSIZE)
            {
                close(taken);
                active = true;
                return;
            }
            m_taken.push_back(taken);
        }
    }
    ~LowDescriptorsTaken()
    {
        for (int taken : m_taken)
            close(taken);
        if (m_raised)
            setrlimit(RLIMIT_NOFILE, &m_previous);
    }
    LowDescriptorsTaken(const LowDescriptorsTaken&) = delete;
    LowDescriptorsTaken& operator=(const LowDescriptorsTaken&) = delete;

    /// Whether every descriptor below FD_SETSIZE is taken.
    bool active = false;

private:
    rlimit m_previous{};
    bool m_raised = false;
    std::vector<int> m_taken;
};

inline void putLE32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline uint32_t readLE32(const Bytes& in, size_t offset)
{
    return in[offset] | (in[offset + 1] << 8) | (in[offset + 2] << 16) |
           (static_cast<uint32_t>(in[offset + 3]) << 24);
}

/// A datagram: the 13-byte header, then the messages back to back.
inline Bytes datagram(bool reliable, uint32_t sequence, uint32_t ack, uint32_t bits,
                      const std::vector<Bytes>& messages = {})
{
    Bytes out{static_cast<unsigned char>(reliable ? 1 : 0)};
    putLE32(out, sequence);
    putLE32(out, ack);
    putLE32(out, bits);
    for (const Bytes& message : messages)
        out.insert(out.end(), message.begin(), message.end());
    return out;
}

inline Bytes discovery()
{
    Bytes out;
    putLE32(out, static_cast<uint32_t>(MP_GAME_IDENTIFIER));
    return out;
}

/// MP_MESSAGE_DEVICE_DETAILS with a game identifier, server information and a name.
inline Bytes deviceDetails(const std::string& name, const Bytes& info = Bytes(7, 0),
                           uint32_t identifier = static_cast<uint32_t>(MP_GAME_IDENTIFIER))
{
    Bytes out{MP_MESSAGE_DEVICE_DETAILS, static_cast<unsigned char>(identifier >> 24),
              static_cast<unsigned char>(identifier >> 16), static_cast<unsigned char>(identifier >> 8),
              static_cast<unsigned char>(identifier)};
    out.insert(out.end(), info.begin(), info.end());
    Bytes padded(20, 0);
    std::memcpy(padded.data(), name.data(), name.size() < 20 ? name.size() : 20);
    out.insert(out.end(), padded.begin(), padded.end());
    return out;
}

/// A two-byte match message (MP_MESSAGE_RELOAD_WEAPON) carrying a marker byte.
inline Bytes reload(unsigned char marker)
{
    return Bytes{MP_MESSAGE_RELOAD_WEAPON, marker};
}

/// Sends a two-byte reload message through a transport.
inline int sendReload(Comms& comms, int device, unsigned char marker, bool reliable)
{
    UDPPacket packet(Comms::HEADER_SIZE + 2);
    packet.addByte(MP_MESSAGE_RELOAD_WEAPON);
    packet.addByte(marker);
    packet.packMessage();
    return comms.PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, reliable, false,
                                   true);
}

/// Every queued message of a transport, as (device, bytes).
inline std::vector<std::pair<int, Bytes>> drain(Comms& comms)
{
    std::vector<std::pair<int, Bytes>> out;
    int length = 0, device = 0;
    while (unsigned char* data = comms.RecvData(length, device))
        out.emplace_back(device, Bytes(data, data + length));
    return out;
}

/// The match manager's side, recorded.
class Recorder : public ICommsOwner
{
public:
    int MP_GetMaxPlayers() override { return maxPlayers; }
    bool MP_DeviceHasPlayer(int device) override { return players.count(device) != 0; }
    void MP_ModifyPlayerDetailsWithDevice(const char* name, int device) override
    {
        calls.push_back("modify " + std::string(name) + " " + std::to_string(device));
        int index = static_cast<int>(players.size()) + 1;
        players[device] = index;
    }
    void MP_ServerSendGameInfo(int device) override
    {
        calls.push_back("gameinfo " + std::to_string(device));
        if (!comms || !sendGameInfo)
            return;
        UDPPacket packet(Comms::HEADER_SIZE + MP_MESSAGES_LENGTHS[MP_MESSAGE_GAME_INFO]);
        packet.addByte(MP_MESSAGE_GAME_INFO);
        for (int i = 0; i < 9; ++i)
            packet.addByte(static_cast<unsigned char>(i == 0 ? players[device] : 40 + i));
        packet.packMessage();
        comms->PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, true, false, false);
    }
    void MP_ServerSendPlayerInfo(int device, bool keepTeam) override
    {
        calls.push_back("playerinfo " + std::to_string(device) + (keepTeam ? " keep" : " new"));
    }
    void MP_RemovePlayer(int device) override
    {
        calls.push_back("remove " + std::to_string(device));
        if (comms && removeDevices)
            comms->RemoveDevice(device);
    }
    void MP_ServerSendPings(int device) override { calls.push_back("pings " + std::to_string(device)); }

    Comms* comms = nullptr;
    int maxPlayers = 12;
    bool removeDevices = true;
    /// Whether MP_ServerSendGameInfo really sends a (reliable) game information message.
    bool sendGameInfo = false;
    std::vector<std::string> calls;
    std::map<int, int> players;
};

/// Injected clock and game-state kind, loopback network, captured log lines.
class CommsFixture : public ::testing::Test
{
protected:
    static int s_now;
    static int s_kind;
    static std::vector<std::string> s_log;

    /// Keeps the transport's lines (the engine's debug-level lines) in `s_log`.
    class CommsLines : public vitrel::test::LogCapture
    {
    public:
        void log(const char* text, vitrel::ELOG_LEVEL level) override
        {
            if (level == vitrel::ELL_DEBUG)
                s_log.push_back(text);
        }
    };
    std::unique_ptr<CommsLines> m_lines;

    void SetUp() override
    {
        m_lines = std::make_unique<CommsLines>();
        s_now = 100000;
        s_kind = -1;
        s_log.clear();
        SMpShellServices services;
        services.getTime = [] { return s_now; };
        services.getCurrentGameStateKind = [] { return s_kind; };
        MP_InstallShellServices(services);
        // A port that is free now; every datagram stays on loopback.
        RawPeer probe(0, true);
        port = probe.port();
    }

    void TearDown() override
    {
        MP_InstallShellServices(SMpShellServices());
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        m_lines.reset();
    }

    void useNetwork() { Comms::SetLocalNetwork(port, "127.255.255.255"); }

    bool logged(const std::string& line) const
    {
        for (const std::string& entry : s_log)
        {
            if (entry == line)
                return true;
        }
        return false;
    }

    /// A local server in game, with its recorder.
    std::unique_ptr<Comms> makeServer(Recorder& recorder, const char* name = "Host")
    {
        useNetwork();
        std::unique_ptr<Comms> server(new Comms(&recorder));
        recorder.comms = server.get();
        server->SetLocalDeviceName(name);
        EXPECT_EQ(server->StartServer_WiFi(true), 1);
        server->SetState(COMMS_STATE_INGAME);
        return server;
    }

    /// Joins a raw peer to a server as a connected device; returns its slot.
    int joinRaw(Comms& server, RawPeer& peer, const std::string& name)
    {
        peer.sendTo(port, discovery());
        server.update();
        peer.sendTo(port, datagram(false, 0, 0, 0, {deviceDetails(name)}));
        server.update();
        peer.receiveAll();
        for (int i = 1; i < Comms::MAX_DEVICES; ++i)
        {
            const DeviceDetails* details = server.GetDeviceDetails(i);
            if (details && ntohs(details->address->sin_port) == peer.port() && server.IsDeviceConnected(i))
                return i;
        }
        return -1;
    }

    unsigned short port = 0;
};

} // namespace commstest
