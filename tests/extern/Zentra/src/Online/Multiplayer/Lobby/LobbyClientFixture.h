#pragma once

// A lobby client connected to the scripted lobby server, on an injected clock.

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacketLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

#include "tests/extern/Zentra/src/Online/Multiplayer/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <poll.h>

class LobbyClient : public testing::Test
{
protected:
    static const int kStart = 100000;

    void SetUp() override
    {
        CAndroidSocket::Startup();
        LobbyClock::Now() = kStart;
        ZT_API_SET_TIME_SOURCE(&LobbyClock::Read);
        m_data.WriteConfig("PXI: 4242\r\nZentraMPURL: " + m_server.Url() +
                           "\r\nGAME_PARAM_COUNT: 3\r\nGAME_PARAM_TYPE: 1|2|1\r\n");
    }
    void TearDown() override
    {
        m_client.reset();
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }

    ZentraMPLobby& MakeClient(const char* address = nullptr)
    {
        std::string copy = address ? address : "";
        m_client.reset(new ZentraMPLobby(&m_observer, address ? &copy[0] : nullptr));
        return *m_client;
    }

    /// Polls client and server until the server has a whole packet; its body, or empty after
    /// about five seconds. (A small packet behind an unacknowledged one can wait for the peer's
    /// delayed acknowledgement.)
    Bytes NextRequest(bool update = false)
    {
        Bytes body;
        for (int step = 0; step < 5000; ++step)
        {
            m_server.Pump();
            if (m_server.NextPacket(body))
                return body;
            if (update)
                m_client->Update();
            m_server.WaitReadable(1);
        }
        return Bytes();
    }

    /// Establishes the connection: the establish packet reaches the server, which confirms it.
    void Connect()
    {
        if (!m_client)
            MakeClient();
        m_client->mpSendEstablishConnection();
        Bytes establish = NextRequest(true);
        ASSERT_EQ(10u, establish.size());
        ASSERT_EQ("01 02 00 00 00 01", ToHex(Bytes(establish.begin(), establish.begin() + 6)));
        Deliver(Frame(Message(2)));
        ASSERT_EQ(ZentraMPBase::kConnected, m_client->m_ClientStatus);
        m_observer.calls.clear();
    }

    /// Connects and logs in.
    void LogIn()
    {
        Connect();
        char name[] = "u1";
        m_client->mpSendLobbyLogin(4242, name, 2, 0, "1.0.0o");
        ASSERT_FALSE(NextRequest().empty());
        Deliver(Frame(Message(6, Int32(0))));
        ASSERT_EQ(ZentraMPBase::kLoggedIn, m_client->m_ClientStatus);
        m_observer.calls.clear();
    }

    /// Sends the bytes from the server and runs the client's updates: two per frame sent (the
    /// length prefix, then the body and its dispatch).
    void Deliver(const Bytes& bytes, int updates = 2)
    {
        m_server.Send(bytes);
        // Loopback delivers at once as a rule; the wait only guards a loaded machine.
        if (ZentraSocket* socket =
                m_client->GetConnection() ? m_client->GetConnection()->GetSocket() : nullptr)
        {
            pollfd item;
            item.fd = socket->GetDescriptor();
            item.events = POLLIN;
            item.revents = 0;
            poll(&item, 1, 2000);
        }
        for (int i = 0; i < updates; ++i)
            m_client->Update();
    }

    /// Hands a received message to the client as if read from the stream, then one update.
    void Inject(const Bytes& body)
    {
        DataPacketLobby* packet = new DataPacketLobby();
        Bytes copy = body;
        packet->setMessageBody(copy.data(), static_cast<int>(copy.size()));
        m_client->GetConnection()->addIncomingPacket(packet);
    }

    TempDataFolder m_data;
    LobbyTestServer m_server;
    RecordingLobbyObserver m_observer;
    std::unique_ptr<ZentraMPLobby> m_client;
};
