#pragma once

// Shared fixtures of the lobby tests: a scripted lobby server on 127.0.0.1 (port 0) that reads
// framed packets and plays scripted bytes, a clock safe to read from the ping thread, a temporary
// data folder for "oconf.bar", and byte helpers.

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "tests/extern/Zentra/src/Online/Common/LoopbackServer.h"
#include "tools/TempFolder.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

typedef std::vector<unsigned char> Bytes;

/// "01 02 0a" → bytes.
inline Bytes Hex(const std::string& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i < text.size();)
    {
        if (text[i] == ' ')
        {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<unsigned char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

inline std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

inline Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// A framed lobby packet: the 16-bit big-endian length, then the body.
inline Bytes Frame(const Bytes& body)
{
    Bytes framed;
    framed.push_back(static_cast<unsigned char>(body.size() >> 8));
    framed.push_back(static_cast<unsigned char>(body.size() & 0xFF));
    return Concat(framed, body);
}

/// The body of a message: 01 02, the type, then the fields.
inline Bytes Message(int type, const Bytes& fields = Bytes())
{
    std::uint32_t t = static_cast<std::uint32_t>(type);
    Bytes body = {1,
                  2,
                  static_cast<unsigned char>(t >> 24),
                  static_cast<unsigned char>(t >> 16),
                  static_cast<unsigned char>(t >> 8),
                  static_cast<unsigned char>(t)};
    return Concat(body, fields);
}

inline Bytes Int32(int value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

/// The clock the online code reads in these tests; atomic because the ping thread reads it too.
struct LobbyClock
{
    static std::atomic<int>& Now()
    {
        static std::atomic<int> now(0);
        return now;
    }
    static int Read() { return Now().load(); }
};

/// A temporary data folder, installed as the online library's application path.
class TempDataFolder
{
public:
    TempDataFolder()
    {
        testsupport::TempPattern pattern{"zentra_lobby_"};
        EXPECT_NE(nullptr, mkdtemp(pattern));
        m_path = std::string(pattern) + "/";
        ZT_API_SET_APP_PATH(m_path.c_str());
    }
    ~TempDataFolder()
    {
        ZT_API_SET_APP_PATH(nullptr);
        std::remove((m_path + "oconf.bar").c_str());
        rmdir(m_path.c_str());
    }
    void WriteConfig(const std::string& text)
    {
        std::ofstream file(m_path + "oconf.bar", std::ios::binary | std::ios::trunc);
        file << text;
    }
    void RemoveConfig() { std::remove((m_path + "oconf.bar").c_str()); }

private:
    std::string m_path;
};

/// The scripted lobby server: one connection at a time, polled by the test.
class LobbyTestServer
{
public:
    explicit LobbyTestServer(int receiveBuffer = 0)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (receiveBuffer > 0)
            setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        EXPECT_EQ(0, listen(m_listen, 4));
        socklen_t length = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        fcntl(m_listen, F_SETFL, fcntl(m_listen, F_GETFL, 0) | O_NONBLOCK);
    }
    ~LobbyTestServer()
    {
        CloseClient();
        close(m_listen);
    }

    int Port() const { return m_port; }
    /// The lobby address as "oconf.bar" and the login give it.
    std::string Url() const { return "tcp://127.0.0.1:" + std::to_string(m_port) + "/lobby"; }

    /// Accepts a waiting connection and collects what has arrived (when reading is on).
    void Pump()
    {
        if (m_client < 0)
        {
            m_client = accept(m_listen, nullptr, nullptr);
            if (m_client < 0)
                return;
            ++m_accepted;
            // Scripted pieces go out at once, each as its own segment.
            int yes = 1;
            setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        }
        if (!m_reading)
            return;
        unsigned char buffer[65536];
        for (;;)
        {
            ssize_t got = recv(m_client, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got == 0)
            {
                // The client closed: the next connection is accepted on the next poll.
                CloseClient();
                break;
            }
            if (got < 0)
                break;
            m_received.insert(m_received.end(), buffer, buffer + got);
        }
    }

    /// Pops the next complete framed packet's body from what has arrived.
    bool NextPacket(Bytes& body)
    {
        if (m_received.size() < 2)
            return false;
        std::size_t length = (static_cast<std::size_t>(m_received[0]) << 8) | m_received[1];
        if (m_received.size() < 2 + length)
            return false;
        body.assign(m_received.begin() + 2, m_received.begin() + 2 + static_cast<long>(length));
        m_received.erase(m_received.begin(), m_received.begin() + 2 + static_cast<long>(length));
        return true;
    }

    /// Writes the bytes to the connection at once.
    void Send(const Bytes& bytes)
    {
        ASSERT_GE(m_client, 0);
        std::size_t offset = 0;
        while (offset < bytes.size())
        {
            ssize_t sent = send(m_client, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
            ASSERT_GT(sent, 0);
            offset += static_cast<std::size_t>(sent);
        }
    }

    /// Writes what the connection takes, ignoring errors (for peers the client may drop).
    void TrySend(const Bytes& bytes)
    {
        if (m_client >= 0 && !bytes.empty())
            send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void CloseClient()
    {
        if (m_client >= 0)
            close(m_client);
        m_client = -1;
    }

    /// Waits up to `ms` for bytes from the client (or a connection to accept).
    void WaitReadable(int ms)
    {
        pollfd item;
        item.fd = m_client >= 0 ? m_client : m_listen;
        item.events = POLLIN;
        item.revents = 0;
        poll(&item, 1, ms);
    }

    void SetReading(bool on) { m_reading = on; }
    bool HasClient() const { return m_client >= 0; }
    int Accepted() const { return m_accepted; }
    const Bytes& Received() const { return m_received; }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    int m_accepted = 0;
    bool m_reading = true;
    Bytes m_received;
};

#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPBaseObserver.h"

/// Records every lobby callback in order; packets are recorded with the bytes left to read (as
/// hex up to 16 bytes, else their count), which shows where the client left the read position.
class RecordingLobbyObserver : public ZentraMPBaseObserver
{
public:
    std::vector<std::string> calls;

    static std::string Rest(DataPacket* packet)
    {
        if (!packet)
            return "<null>";
        Bytes rest;
        unsigned char byte = 0;
        while (packet->getByte(byte))
            rest.push_back(byte);
        if (rest.size() > 16)
            return "(" + std::to_string(rest.size()) + " bytes)";
        return "[" + ToHex(rest) + "]";
    }

    void OnMPNetworkError(int code) override { calls.push_back("network error " + std::to_string(code)); }
    void OnMPFunctionError(char* text, int code) override
    {
        (void)text;
        calls.push_back("function error " + std::to_string(code));
    }
    void OnMPEstablishConnectionSuccess() override { calls.push_back("established"); }
    void OnMPDisconnectSuccess() override { calls.push_back("disconnected"); }
    void OnMPLoginSuccess(DataPacket* p) override { calls.push_back("login " + Rest(p)); }
    void OnMPCreateSessionSuccess(DataPacket* p) override { calls.push_back("create " + Rest(p)); }
    void OnMPListSessionSuccess(DataPacket* p, LobbyVersion v) override
    {
        calls.push_back("list v" + std::to_string(static_cast<int>(v)) + " " + Rest(p));
    }
    void OnMPJoinSessionSuccess(DataPacket* p) override { calls.push_back("join " + Rest(p)); }
    void OnMPLeaveSessionSuccess() override { calls.push_back("leave"); }
    void OnMPKickOutPlayerSuccess() override { calls.push_back("kick"); }
    void OnMPStartGameSuccess(DataPacket* p) override { calls.push_back("start game " + Rest(p)); }
    void OnMPSetParamSuccess(int type) override { calls.push_back("set param " + std::to_string(type)); }
    void OnMPProcessPushMessages(DataPacket* p, int type) override
    {
        calls.push_back("push " + std::to_string(type) + " " + Rest(p));
    }
    void OnMPRejoinLobbySuccess(DataPacket* p, bool flag) override
    {
        calls.push_back(std::string("rejoin ") + (flag ? "true " : "false ") + Rest(p));
    }
    void OnMPGetLobbyInfo(DataPacket* p) override { calls.push_back("info " + Rest(p)); }
    void OnMPAutoMatchRequeset(int result) override
    {
        calls.push_back("auto-match " + std::to_string(result));
    }
    void OnMPAutoMatchRequesetCancel() override { calls.push_back("auto-match cancelled"); }
    void OnMPGetPlayerCounterSuccess(DataPacket* p) override { calls.push_back("player counter " + Rest(p)); }
    void OnMPJoinPreDefinedRoomSessionSuccess(DataPacket* p) override
    {
        calls.push_back("join predefined " + Rest(p));
    }
    void OnMPJoinRandedGameSessionSuccess(DataPacket* p) override { calls.push_back("ranked " + Rest(p)); }
    void OnMPCreateTeamSessionSuccess(DataPacket* p) override { calls.push_back("create team " + Rest(p)); }
    void OnMPJoinTeamSessionSuccess(DataPacket* p) override { calls.push_back("join team " + Rest(p)); }
    void OnMPLeaveTeamSessionSuccess(DataPacket* p) override { calls.push_back("leave team " + Rest(p)); }
    void OnMPStartGameAsTeamSessionSuccess() override { calls.push_back("start as team"); }
    void OnMPStartGameAsSingleSessionSuccess() override { calls.push_back("start as single"); }
    void OnMPPushUserJoinSessionSuccess(DataPacket* p) override { calls.push_back("user joined " + Rest(p)); }
    void OnMPPushLeaveTeamSessionSuccess(DataPacket* p) override
    {
        calls.push_back("member left " + Rest(p));
    }
    void OnMPPushDropTeamSessionSuccess(DataPacket* p) override
    {
        calls.push_back("team dropped " + Rest(p));
    }
    void OnMPPushTeamGameRoomSessionSuccess(DataPacket* p) override
    {
        calls.push_back("team room " + Rest(p));
    }

    std::string Joined() const
    {
        std::string text;
        for (const std::string& call : calls)
            text += (text.empty() ? "" : "; ") + call;
        return text;
    }
};
