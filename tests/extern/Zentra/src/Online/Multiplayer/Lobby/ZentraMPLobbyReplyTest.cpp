/*
 * Drives a connected client with server messages and checks the observer calls and the state that
 * follow. Messages are either queued directly on the connection or sent through the loopback
 * server, where a frame takes one update for its length and another for its body and dispatch.
 * Replies are accepted depending on which one the client awaits, while pushes come unasked. The
 * later tests cover time-outs, keep-alive, address selection and lost connections, with a clock
 * that moves only when a test moves it.
 */
#include "LobbyClientFixture.h"

namespace
{

// Body of a reply: the result code in four bytes, then the payload given as hex.
Bytes Result(int code, const char* payload = "")
{
    return Concat(Int32(code), Hex(payload));
}

TEST_F(LobbyClient, ReplyDispatch)
{
    // A real connection is needed because messages are queued on it; the login state itself is
    // overwritten by each row.
    LogIn();
    struct Case
    {
        const char* name;
        // The reply the client is waiting for when the message arrives. A reply that does not fit
        // is ignored: a login result during status 10 causes no call and leaves 10 in place.
        int lobbyStatus;
        unsigned char clientStatus;
        bool autoMatch;
        Bytes message;
        // The observer calls expected, joined to one text. A nonzero result usually turns into a
        // function error with that code, and a missing or cut-off result into network error 40.
        // Type 57 is an exception, as it passes 16433 on like a success.
        const char* calls;
        unsigned char clientAfter;
        int lobbyAfter;
        int result; // m_iResult after; 99 leaves it unchecked
    } cases[] = {
        {"login", 1, 1, false, Message(6, Result(0, "00 00 00 4D")), "login [00 00 00 4D]", 2, 21, 0},
        {"refused login still marks the client logged in", 1, 1, false, Message(6, Result(5)),
         "function error 5", 2, 21, 5},
        {"login without a result", 1, 1, false, Message(6, Hex("00 00")), "network error 40", 2, 21, 40},
        {"login while another reply is awaited", 10, 1, false, Message(6, Result(0)), "", 1, 10, 99},
        {"create", 5, 2, false, Message(12, Result(0, "01")), "create [01]", 3, 21, 0},
        {"refused create", 5, 2, false, Message(12, Result(16398)), "function error 16398", 3, 21, 16398},
        {"list version 2", 11, 2, false, Message(129, Result(0, "02")), "list v2 [02]", 2, 21, 0},
        {"list version 2 while a name search is awaited", 10, 2, false, Message(129, Result(0)), "", 2, 10,
         99},
        {"type 97 answers a list", 11, 2, false, Message(97, Result(0)), "list v1 []", 2, 21, 0},
        {"name search version 1", 10, 2, false, Message(98, Result(0)), "list v1 []", 2, 21, 0},
        {"friend search version 0", 12, 2, false, Message(55, Result(0)), "list v0 []", 2, 21, 0},
        {"friend search version 2", 12, 2, false, Message(133, Result(0)), "list v2 []", 2, 21, 0},
        {"join", 14, 2, false, Message(16, Result(0, "AA")), "join [AA]", 3, 21, 0},
        {"leave", 3, 3, false, Message(20, Result(0)), "leave", 2, 21, 0},
        {"info", 13, 3, false, Message(23, Result(0, "07")), "info [07]", 3, 21, 0},
        {"kick", 6, 3, false, Message(25, Result(0)), "kick", 3, 21, 0},
        {"game parameter", 8, 3, false, Message(34, Result(0)), "set param 34", 3, 21, 0},
        {"user parameter", 7, 3, false, Message(37, Result(0)), "set param 37", 3, 21, 0},
        {"player status", 4, 3, false, Message(40, Result(0)), "set param 40", 3, 21, 0},
        {"launch", 9, 3, false, Message(43, Result(0, "05")), "start game [05]", 5, 21, 0},
        {"launch without a result", 9, 3, false, Message(43), "network error 40", 3, 21, 40},
        {"rejoin", 15, 2, false, Message(46, Result(0)), "rejoin false []", 2, 21, 0},
        {"cancel auto-match", 17, 2, false, Message(75, Result(0)), "auto-match cancelled", 2, 21, 0},
        {"player counter", 2, 2, false, Message(102, Result(0, "00 00 00 0C")),
         "player counter [00 00 00 0C]", 2, 21, 0},
        {"refused player counter", 2, 2, false, Message(102, Result(-3)), "function error -3", 2, 21, -3},
        {"join predefined, any status", 11, 2, false, Message(104, Result(0)), "join predefined []", 2, 21,
         0},
        {"join predefined refused", 21, 2, false, Message(104, Result(7)), "function error 7", 2, 21, 7},
        {"ranked game", 21, 2, false, Message(106, Result(0)), "ranked []", 2, 21, 0},
        {"ranked game without a result", 21, 2, false, Message(106, Hex("01")), "network error 40", 2, 21,
         40},
        {"start as team", 2, 3, false, Message(119, Result(0)), "start as team", 3, 14, 0},
        {"start as single", 2, 3, false, Message(121, Result(0)), "start as single", 3, 2, 0},
        {"acknowledgement", 11, 2, false, Message(10, Result(0)), "", 2, 11, 99},
        {"refused acknowledgement is dropped", 11, 2, false, Message(10, Result(7)), "", 2, 11, 99},
        {"acknowledgement without a result", 11, 2, false, Message(10), "network error 40", 2, 11, 40},
        {"auto-match found", 21, 2, true, Message(57, Result(16433)), "auto-match 16433", 3, 21, 99},
        {"auto-match joined", 21, 2, true, Message(57, Result(0)), "auto-match 0", 3, 21, 99},
        {"auto-match refused", 21, 2, true, Message(57, Result(8)), "function error 8", 2, 21, 8},
        {"auto-match reply while off", 21, 2, false, Message(57, Result(0)), "", 2, 21, 99},
        {"auto-match push", 21, 2, true, Message(76, Hex("01")), "push 76 [01]", 2, 21, 0},
        {"auto-match push while off", 21, 2, false, Message(76), "", 2, 21, 99},
        {"game launched push", 21, 3, false, Message(44, Hex("09")), "push 44 [09]", 5, 21, 99},
        {"push 50 clears the result", 21, 3, false, Message(50), "push 50 []", 3, 21, 0},
        {"push 17", 21, 3, false, Message(17, Hex("00 03 61 62 63")), "push 17 [00 03 61 62 63]", 3, 21, 99},
        {"push 80", 21, 3, false, Message(80), "push 80 []", 3, 21, 99},
        {"create team", 2, 2, false, Message(108, Hex("01")), "create team [01]", 2, 21, 99},
        {"join team", 2, 2, false, Message(110), "join team []", 2, 21, 99},
        {"team game room", 21, 2, false, Message(122), "team room []", 2, 14, 99},
        {"user joined", 21, 2, false, Message(111, Hex("02")), "user joined [02]", 2, 21, 99},
        {"leave team", 21, 2, false, Message(115), "leave team []", 2, 21, 99},
        {"member left", 21, 2, false, Message(116), "member left []", 2, 21, 99},
        {"team dropped", 21, 2, false, Message(117), "team dropped []", 2, 21, 99},
        {"unknown type", 11, 2, false, Message(999, Result(0)), "", 2, 11, 99},
        {"head only", 11, 2, false, Hex("01 02"), "", 2, 11, 99},
        {"finish reply without a disconnect request", 21, 2, false, Message(4), "", 2, 21, 99},
    };
    for (const Case& c : cases)
    {
        // All rows share one client, so everything a previous row may have changed is set again
        // before the message goes in.
        m_client->SetLobbyStatus(c.lobbyStatus);
        m_client->m_ClientStatus = c.clientStatus;
        m_client->SetAutoMatchStatus(c.autoMatch);
        m_client->m_bMaster = false;
        m_observer.calls.clear();
        // This only queues the message; the update below takes it out and dispatches it.
        Inject(c.message);
        m_client->Update();
        EXPECT_EQ(c.calls, m_observer.Joined()) << c.name;
        EXPECT_EQ(c.clientAfter, m_client->m_ClientStatus) << c.name;
        EXPECT_EQ(c.lobbyAfter, m_client->GetLobbyStatus()) << c.name;
        // Rows with 99 are skipped because the client may still hold the result of an earlier row.
        if (c.result != 99)
        {
            EXPECT_EQ(c.result, m_client->GetResult()) << c.name;
        }
        // An error in a reply must not cost the connection. The assertion ends the test here,
        // since the remaining rows could not run without it.
        ASSERT_TRUE(m_client->GetConnection()->isConnected()) << c.name;
    }
}

TEST_F(LobbyClient, MasterFlagFollowsCreateAndJoin)
{
    LogIn();
    m_client->SetLobbyStatus(ZentraMPLobby::kAwaitCreate);
    // A refused create, with code 3.
    Inject(Message(12, Result(3)));
    m_client->Update();
    // The create reply sets the lobby state before its result is read.
    EXPECT_TRUE(m_client->mpIsMaster());
    EXPECT_TRUE(m_client->mpIsInRoom());
    // Put back by hand, so that the successful create below has to set the flag and the status
    // again.
    m_client->m_bMaster = false;
    m_client->m_ClientStatus = ZentraMPBase::kLoggedIn;

    m_client->SetLobbyStatus(ZentraMPLobby::kAwaitCreate);
    Inject(Message(12, Result(0)));
    m_client->Update();
    EXPECT_TRUE(m_client->mpIsMaster());
    EXPECT_TRUE(m_client->mpIsInSession());
    EXPECT_FALSE(m_client->mpIsInGame());

    // The flag is still set from the create before, so this shows that a join clears it and does
    // not merely leave it false.
    m_client->SetLobbyStatus(ZentraMPLobby::kAwaitJoin);
    Inject(Message(16, Result(0)));
    m_client->Update();
    EXPECT_FALSE(m_client->mpIsMaster());
}

TEST_F(LobbyClient, ErrorTextIsTheWholeMessage)
{
    LogIn();
    m_client->SetLobbyStatus(ZentraMPLobby::kAwaitLobbyInfo);
    // The code is chosen for its bytes, 41 42 43 44 or "ABCD", and the payload 45 adds "E", so the
    // end of the message can be read as text.
    Inject(Message(23, Result(0x41424344, "45")));
    m_client->Update();
    ASSERT_NE(nullptr, m_client->GetErrorText());
    // The head contains zero bytes, at which a C string would end, so it is compared with an
    // explicit length and the rest from its own offset.
    EXPECT_EQ(std::string("\x01\x02", 2), std::string(m_client->GetErrorText(), 2));
    // Offset 6 skips the two fixed bytes and the four of the type. The comparison also needs a
    // zero behind the last byte.
    EXPECT_EQ(std::string("ABCDE"), std::string(m_client->GetErrorText() + 6));
}

TEST_F(LobbyClient, OneMessagePerUpdate)
{
    LogIn();
    Inject(Message(17, Hex("01")));
    Inject(Message(18, Hex("02")));
    m_client->Update();
    // The second message stays queued until the next update.
    EXPECT_EQ("push 17 [01]", m_observer.Joined());
    m_client->Update();
    EXPECT_EQ("push 17 [01]; push 18 [02]", m_observer.Joined());

    // Two frames in one piece of the stream: prefix, body, prefix, body.
    m_observer.calls.clear();
    // Two updates must bring out only the first message, although the bytes of both may already
    // have arrived.
    m_server.Send(Concat(Frame(Message(21, Hex("03"))), Frame(Message(32, Hex("04")))));
    m_client->Update();
    m_client->Update();
    EXPECT_EQ("push 21 [03]", m_observer.Joined());
    m_client->Update();
    m_client->Update();
    EXPECT_EQ("push 21 [03]; push 32 [04]", m_observer.Joined());
}

TEST_F(LobbyClient, BodiesUpTo4096AndInPieces)
{
    LogIn();
    // With the six head bytes this makes 4096, the largest body accepted, so the prefix is 10 00.
    Bytes payload(4090);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 13);
    Bytes frame = Frame(Message(35, payload));
    ASSERT_EQ("10 00", ToHex(Bytes(frame.begin(), frame.begin() + 2)));

    // In three pieces: the packet is queued once, after the last one.
    Bytes first(frame.begin(), frame.begin() + 1000);
    Bytes second(frame.begin() + 1000, frame.begin() + 3000);
    Bytes third(frame.begin() + 3000, frame.end());
    // More updates than one frame needs, to show that an incomplete body is kept and never
    // dispatched early.
    Deliver(first, 3);
    Deliver(second, 3);
    EXPECT_EQ("", m_observer.Joined());
    Deliver(third, 2);
    EXPECT_EQ("push 35 (4090 bytes)", m_observer.Joined());
    // One more update proves that the finished packet is not dispatched a second time.
    m_client->Update();
    EXPECT_EQ(1u, m_observer.calls.size());
    EXPECT_TRUE(m_client->GetConnection()->isConnected());

    // One byte more closes the connection.
    m_observer.calls.clear();
    // The prefix announces 4097 bytes. No body is sent and one update is run, so the length alone
    // must lead to the refusal.
    Deliver(Hex("10 01"), 1);
    EXPECT_EQ("network error -2", m_observer.Joined());
    EXPECT_FALSE(m_client->GetConnection()->HasSocket());
    EXPECT_EQ(ZentraMPBase::kDisconnected, m_client->m_ClientStatus);
    EXPECT_EQ(-2, m_client->GetResult());
}

TEST_F(LobbyClient, EmptyFrameIsSkipped)
{
    LogIn();
    // Three updates: one for the zero length, which has no body to wait for, and two for the frame
    // behind it.
    Deliver(Concat(Hex("00 00"), Frame(Message(38, Hex("05")))), 3);
    EXPECT_EQ("push 38 [05]", m_observer.Joined());
}

TEST_F(LobbyClient, TimeOutBeforeLogin)
{
    MakeClient();
    m_client->mpSendEstablishConnection();
    // The client is updated while the server polls, because connecting and sending the first
    // packet advance only through Update.
    ASSERT_FALSE(NextRequest(true).empty());
    EXPECT_TRUE(m_client->IsWaiting());
    // Exactly 18000 is still in time; the limit is passed one tick later.
    LobbyClock::Now() += 18000;
    m_client->Update();
    EXPECT_EQ("", m_observer.Joined());
    LobbyClock::Now() += 1;
    m_client->Update();
    EXPECT_EQ("function error 41", m_observer.Joined());
    EXPECT_EQ(41, m_client->GetResult());
    EXPECT_EQ(ZentraMPLobby::kNothingAwaited, m_client->GetLobbyStatus());
    EXPECT_FALSE(m_client->GetConnection()->isConnected());
    // The time-out has also dropped the connection, so the next update reports that as a separate
    // error.
    m_client->Update();
    EXPECT_EQ("function error 41; network error -2", m_observer.Joined());
}

TEST_F(LobbyClient, TimeOutAfterLogin)
{
    LogIn();
    m_client->mpSendGetLobbyList(1, 0, 10, nullptr, 0, LOBBY_VERSION_2);
    ASSERT_FALSE(NextRequest().empty());
    // Same limit as before login, but the code reported is now 16434 instead of 41.
    LobbyClock::Now() += 18001;
    m_client->Update();
    EXPECT_EQ("function error 16434", m_observer.Joined());
    EXPECT_EQ(ZentraMPBase::kDisconnected, m_client->m_ClientStatus);
    EXPECT_EQ(ZentraMPLobby::kNothingAwaited, m_client->GetLobbyStatus());
}

TEST_F(LobbyClient, KeepAliveAfterTenSecondsWithoutASend)
{
    LogIn();
    const Bytes keepAlive = Message(9);
    // Exactly 10000 since the last send is not enough yet.
    LobbyClock::Now() += 10000;
    m_client->Update();
    // Nothing is expected, so there is no packet to wait for; repeated pumping gives a wrongly
    // sent one the chance to show up.
    for (int i = 0; i < 20; ++i)
        m_server.Pump();
    EXPECT_TRUE(m_server.Received().empty());

    // A request postpones it.
    LobbyClock::Now() += 5000;
    // By now 15000 have passed since the last send. The request has to go out before the next
    // update, which would otherwise find the keep-alive due.
    m_client->mpSendGetPlayerCounter();
    ASSERT_EQ(ToHex(Message(101)), ToHex(NextRequest()));
    Deliver(Frame(Message(102, Result(0))));
    // Counted from the request, this is again exactly the limit, so still nothing may be sent.
    LobbyClock::Now() += 10000;
    m_client->Update();
    for (int i = 0; i < 20; ++i)
        m_server.Pump();
    EXPECT_TRUE(m_server.Received().empty());

    LobbyClock::Now() += 1;
    m_client->Update();
    // NextRequest returns the body without its length, and Frame puts the length back for the
    // comparison.
    EXPECT_EQ("00 06 01 02 00 00 00 09", ToHex(Frame(NextRequest())));
    // The keep-alive counts as a send itself, so the waiting time starts anew and this update
    // stays silent.
    m_client->Update();
    for (int i = 0; i < 20; ++i)
        m_server.Pump();
    EXPECT_TRUE(m_server.Received().empty());
}

TEST_F(LobbyClient, ConnectFailures)
{
    // No configuration file: no host, the first update reports the failure.
    m_data.RemoveConfig();
    // The address given here is valid and the server is listening, yet it is not used when the
    // file is missing.
    MakeClient(m_server.Url().c_str());
    m_client->mpSendEstablishConnection();
    m_client->Update();
    EXPECT_EQ("network error -2", m_observer.Joined());
    EXPECT_EQ(3, m_client->GetConnectStep());

    // Nothing listens on the port.
    m_observer.calls.clear();
    m_data.WriteConfig("ZentraMPURL: tcp://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/\n");
    MakeClient();
    m_client->mpSendEstablishConnection();
    // The refusal may take a while to arrive, so updates go on until something is reported, with a
    // bound in case nothing ever is.
    for (int i = 0; i < 5000 && m_observer.calls.empty(); ++i)
    {
        m_client->Update();
        m_server.WaitReadable(1);
    }
    EXPECT_EQ("network error -2", m_observer.Joined());
}

TEST_F(LobbyClient, AddressFallback)
{
    struct Case
    {
        const char* name;
        std::string config;
        std::string address;
        // What LoadConfig returns. The host can be set even when this is false, as in the row that
        // ends with host b and port 0.
        bool loaded;
        // Host and port are taken as a pair from one source: a file with only host a and an
        // address b:99 gives b:99, never a:99.
        const char* host;
        int port;
    } cases[] = {
        {"configuration first", "ZentraMPURL: tcp://10.1.2.3:77/\n", m_server.Url(), true, "10.1.2.3", 77},
        {"address when the file has none", "PXI: 1\n", "tcp://lobbyhost:88/x", true, "lobbyhost", 88},
        {"address port when the file has only a host", "ZentraMPURL: tcp://a/\n", "tcp://b:99/", true, "b",
         99},
        {"port 0 in the file is taken", "ZentraMPURL: tcp://a:0/\n", "tcp://b:99/", true, "a", 0},
        {"empty host in the file is taken", "ZentraMPURL: tcp://:7/\n", "tcp://b:99/", true, "", 7},
        {"port out of range counts as absent", "ZentraMPURL: tcp://a:70000/\n", "tcp://b/", false, "b", 0},
        {"no file, no fallback", "", m_server.Url(), false, "", 0},
    };
    for (const Case& c : cases)
    {
        // A row without configuration text removes the file, which is a different case from a file
        // lacking the entry.
        if (c.config.empty())
            m_data.RemoveConfig();
        else
            m_data.WriteConfig(c.config);
        MakeClient(c.address.c_str());
        EXPECT_EQ(c.loaded, m_client->LoadConfig()) << c.name;
        // A null host is treated like an empty one, so a row expecting "" accepts both.
        EXPECT_EQ(c.host, std::string(m_client->GetLobbyHost() ? m_client->GetLobbyHost() : "")) << c.name;
        EXPECT_EQ(c.port, m_client->GetLobbyPort()) << c.name;
    }
}

TEST_F(LobbyClient, EstablishAndDisconnectRequests)
{
    Connect();
    // Already connected: success at once, no new connection.
    m_client->mpSendEstablishConnection();
    // The observer still hears of success, while the server has accepted no second connection.
    EXPECT_EQ("established", m_observer.Joined());
    EXPECT_EQ(1, m_server.Accepted());

    m_observer.calls.clear();
    m_client->mpSendDisconnect();
    Bytes finish = NextRequest();
    // Six head bytes, with type 3 at their end, and four more bytes that are not compared.
    ASSERT_EQ(10u, finish.size());
    EXPECT_EQ("01 02 00 00 00 03", ToHex(Bytes(finish.begin(), finish.begin() + 6)));
    // The client does not close at once: it waits for the server's message 4, and only that brings
    // the report and drops the socket.
    EXPECT_EQ(ZentraMPLobby::kAwaitDisconnect, m_client->GetLobbyStatus());
    Deliver(Frame(Message(4)));
    EXPECT_EQ("disconnected", m_observer.Joined());
    EXPECT_EQ(ZentraMPBase::kDisconnected, m_client->m_ClientStatus);
    EXPECT_FALSE(m_client->GetConnection()->HasSocket());

    // Without a connection up, the disconnect is reported at once.
    m_observer.calls.clear();
    // With no socket left there is nobody to answer, so the report must come from this call
    // without an update.
    m_client->mpSendDisconnect();
    EXPECT_EQ("disconnected", m_observer.Joined());

    // A new establish makes a new connection.
    m_observer.calls.clear();
    Connect();
    // The count rises from 1 to 2, so the old connection was not reused.
    EXPECT_EQ(2, m_server.Accepted());
}

TEST_F(LobbyClient, ServerClosingReportsNetworkError)
{
    LogIn();
    // Closed in the middle of a packet.
    Deliver(Hex("00 0A 01 02 00"), 2);
    // The prefix promised ten bytes and only three came, so the client is still waiting for the
    // rest of the body when the stream ends.
    m_server.CloseClient();
    // The close may not be seen by the first update, hence the bounded loop.
    for (int i = 0; i < 100 && m_observer.calls.empty(); ++i)
        m_client->Update();
    EXPECT_EQ("network error -2", m_observer.Joined());
    // The failure is not reported just once: another update on the lost connection reports it
    // again.
    m_client->Update();
    EXPECT_EQ("network error -2; network error -2", m_observer.Joined());
}

} // namespace
