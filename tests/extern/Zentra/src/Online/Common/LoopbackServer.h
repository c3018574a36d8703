#pragma once

// A scripted HTTP peer on 127.0.0.1, polled by the test in the same loop as the client: it accepts
// one connection, collects the request, and once the request is complete sends its scripted reply
// pieces, one piece per poll, so that the client receives each piece separately.

#include "extern/Zentra/src/Online/Common/Porting.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

class LoopbackServer
{
public:
    enum EAfterReply
    {
        KeepOpen,
        CloseConnection
    };

    LoopbackServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(0, bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        EXPECT_EQ(0, listen(m_listen, 4));
        socklen_t length = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        fcntl(m_listen, F_SETFL, fcntl(m_listen, F_GETFL, 0) | O_NONBLOCK);
    }

    ~LoopbackServer()
    {
        CloseClient();
        close(m_listen);
    }

    int Port() const { return m_port; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string Url(const std::string& path) const { return "http://" + HostPort() + path; }

    /// The reply sent, piece by piece, once the request is complete.
    void Script(std::vector<std::string> pieces, EAfterReply after)
    {
        m_pieces = std::move(pieces);
        m_after = after;
        m_next = 0;
    }

    /// One poll: accept, read what has arrived, send the next reply piece when the request is in.
    void Pump()
    {
        if (m_client < 0 && !m_closed)
        {
            m_client = accept(m_listen, nullptr, nullptr);
            if (m_client < 0)
                return;
            ++m_accepted;
        }
        if (m_client < 0)
            return;
        char buffer[4096];
        for (;;)
        {
            ssize_t got = recv(m_client, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got <= 0)
                break;
            m_received.append(buffer, static_cast<std::size_t>(got));
        }
        if (!RequestComplete())
            return;
        if (m_offset < m_pending.size())
        {
            Flush();
            return;
        }
        if (m_next < m_pieces.size())
        {
            m_pending = m_pieces[m_next++];
            m_offset = 0;
            Flush();
            return;
        }
        if (m_after == CloseConnection)
        {
            CloseClient();
            m_closed = true;
        }
    }

    /// Serves the next connection with a new script and request.
    void ExpectNewConnection(std::vector<std::string> pieces, EAfterReply after)
    {
        CloseClient();
        m_closed = false;
        m_received.clear();
        m_pending.clear();
        m_offset = 0;
        Script(std::move(pieces), after);
    }

    void CloseClient()
    {
        if (m_client >= 0)
            close(m_client);
        m_client = -1;
    }

    /// Whether the whole request (head and any Content-length body) has arrived.
    bool RequestComplete() const
    {
        std::size_t end = m_received.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        std::size_t field = m_received.find("Content-length: ");
        if (field == std::string::npos || field > end)
            return true;
        std::size_t length = std::strtoul(m_received.c_str() + field + 16, nullptr, 10);
        return m_received.size() >= end + 4 + length;
    }

    const std::string& Received() const { return m_received; }
    int Accepted() const { return m_accepted; }
    bool AllSent() const { return m_next == m_pieces.size() && m_offset >= m_pending.size(); }

private:
    void Flush()
    {
        ssize_t sent = send(m_client, m_pending.data() + m_offset, m_pending.size() - m_offset,
                            MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0)
            m_offset += static_cast<std::size_t>(sent);
    }

    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    int m_accepted = 0;
    bool m_closed = false;
    std::string m_received;
    std::string m_pending;
    std::size_t m_offset = 0;
    std::vector<std::string> m_pieces;
    std::size_t m_next = 0;
    EAfterReply m_after = KeepOpen;
};

/// A port on 127.0.0.1 where nothing listens (bound once, then closed).
inline int UnusedLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

/// The clock the online code reads during a test; advanced by hand.
struct FakeClock
{
    static int& Now()
    {
        static int now = 0;
        return now;
    }
    static int Read() { return Now(); }
};

/// Decodes the request codec (the test's own inverse of the encoder, built from its alphabet).
inline std::string DecodeBlob(const std::string& text)
{
    std::string bytes;
    unsigned int bits = 0;
    int count = 0;
    for (char c : text)
    {
        int value = -1;
        for (int v = 0; v < 64; ++v)
        {
            if (SSEncDec_AlphabetChar(v) == c)
                value = v;
        }
        EXPECT_GE(value, 0) << "not a codec character: " << c;
        bits |= static_cast<unsigned int>(value) << count;
        count += 6;
        if (count >= 8)
        {
            bytes.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    return bytes;
}
