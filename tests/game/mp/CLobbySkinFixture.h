#pragma once

// The lobby client against a scripted lobby server on 127.0.0.1 (port 0), on an injected clock.

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"
#include "extern/Zentra/src/Online/Multiplayer/Common/ConnectionLobby.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"
#include "game/mp/CLobbySkin.h"

#include "tests/extern/Zentra/src/Online/Multiplayer/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <string>

namespace lobbytest
{

inline Bytes Byte(unsigned char value)
{
    return {value};
}

inline Bytes Short(int value)
{
    return {static_cast<unsigned char>((value >> 8) & 0xFF), static_cast<unsigned char>(value & 0xFF)};
}

/// A short-length string or blob: the 16-bit big-endian length, then the bytes.
inline Bytes Str(const std::string& text)
{
    Bytes bytes = Short(static_cast<int>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

/// A player record of the lobby's answers: name, second text, status, parameter text.
inline Bytes Player(const std::string& name, unsigned char status, const std::string& param = "q")
{
    return Concat(Concat(Concat(Str(name), Str("i")), Byte(status)), Str(param));
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class CLobbySkinTest : public testing::Test
{
protected:
    static const int kStart = 100000;

    void SetUp() override
    {
        CAndroidSocket::Startup();
        LobbyClock::Now() = kStart;
        ZT_API_SET_TIME_SOURCE(&LobbyClock::Read);
        m_data.WriteConfig("PXI: 4242\r\nZentraMPURL: " + m_server.Url() + "\r\n");
    }
    void TearDown() override
    {
        m_skin.reset();
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }

    CLobbySkin& MakeSkin(const _FRIEND_LIST& friends = _FRIEND_LIST())
    {
        std::string url = "socket://127.0.0.1:" + std::to_string(m_server.Port());
        m_skin.reset(new CLobbySkin(friends, url.c_str(), "user-7", 4242, 7, "1.0.0o"));
        return *m_skin;
    }

    /// Polls skin and server until the server holds a whole packet; its body, or empty after about
    /// `steps` ms.
    Bytes NextRequest(int steps = 5000)
    {
        Bytes body;
        for (int step = 0; step < steps; ++step)
        {
            m_server.Pump();
            if (m_server.NextPacket(body))
                return body;
            m_skin->Update();
            m_server.WaitReadable(1);
        }
        return Bytes();
    }

    /// Sends a framed message from the server and runs two updates of the skin (the length prefix,
    /// then the body and its dispatch).
    void Deliver(int type, const Bytes& fields = Bytes())
    {
        m_server.Send(Frame(Message(type, fields)));
        if (m_skin->m_pLobby && m_skin->m_pLobby->GetConnection() &&
            m_skin->m_pLobby->GetConnection()->GetSocket())
        {
            pollfd item;
            item.fd = m_skin->m_pLobby->GetConnection()->GetSocket()->GetDescriptor();
            item.events = POLLIN;
            item.revents = 0;
            poll(&item, 1, 2000);
        }
        m_skin->Update();
        m_skin->Update();
    }

    /// Connects and logs in with the lobby user name `name`; the login request is checked byte by
    /// byte.
    void LogIn(const std::string& name = "Ann")
    {
        if (!m_skin)
            MakeSkin();
        m_skin->SetOnlineState(LOBBY_CONNECTING, LOBBY_OFFLINE);
        m_skin->IsHandleEventConnect();
        ASSERT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_PENDING);
        Bytes establish = NextRequest();
        ASSERT_EQ(establish.size(), 10u);
        Deliver(2);
        ASSERT_EQ(m_skin->GetOnlineState(), LOBBY_LOGGING_IN);
        // 134, game id 4242, the user id, rejoin 0, version "1.0.0o" as 1000015.
        EXPECT_EQ(ToHex(NextRequest()),
                  "01 02 00 00 00 86 00 00 10 92 00 06 75 73 65 72 2D 37 00 00 0F 42 4F");
        Deliver(6, Join({Int32(0), Str(name), Str("info")}));
        ASSERT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
    }

    /// Lists rooms through the filtered list request; the answer is `fields` after the result.
    void ListRooms(int replyType, const Bytes& fields)
    {
        m_skin->SetOnlineState(LOBBY_LIST_ROOMS, LOBBY_IDLE);
        m_skin->IsHandleEventFilterRoom_Condition();
        // 128, selector 7, count 50, start 0, no filter block, option 0.
        ASSERT_EQ(ToHex(NextRequest()), "01 02 00 00 00 80 00 00 00 07 32 00 00 00 00 00 00");
        Deliver(replyType, Concat(Int32(0), fields));
    }

    /// Creates a room as its master; the lobby gives it `roomId`.
    void CreateRoom(int roomId)
    {
        m_skin->ClearAllRoomAndPlayer(true);
        m_skin->SetOnlineState(LOBBY_CREATE_ROOM, LOBBY_IDLE);
        char roomParam[] = "7|0|7|0|1|12|0|0";
        char playerParam[] = "p";
        m_skin->IsHandleEventCreatRoom(nullptr, roomParam, playerParam);
        ASSERT_FALSE(NextRequest().empty());
        Deliver(12, Concat(Int32(0), Int32(roomId)));
        ASSERT_EQ(m_skin->GetOnlineState(), LOBBY_IN_ROOM);
    }

    TempDataFolder m_data;
    LobbyTestServer m_server;
    std::unique_ptr<CLobbySkin> m_skin;
};

} // namespace lobbytest
