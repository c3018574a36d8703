/*
 * Tests the Comms transport by exchanging datagrams between Comms objects and hand-driven RawPeer
 * sockets. Time is simulated: each test moves s_now itself, and a Comms object sends, reads and
 * checks its timers when update() is called, so the order of update() calls on the two sides
 * decides what has arrived. Most scenarios first join a client or raw peer, empty what the join
 * left behind with drain or receiveAll, and then compare exact bytes, log lines and Recorder
 * calls. Time limits are checked on both sides, at the last millisecond where nothing happens and
 * one millisecond later. The clock, the simulated game state and the captured log are static
 * fixture members.
 */
#include "CommsTestSupport.h"

#include "game/mp/MpManager.h"

#include <algorithm>

namespace commstest
{

// The simulated clock in milliseconds. Tests advance it by hand, often by 33 for one frame, so a
// thirty second timeout takes no real time.
int CommsFixture::s_now = 0;
// The simulated game state. A test sets 8 for a loading state and puts -1 back when loading is
// over; PingRoundBytesAndLoadingStates depends on both values.
int CommsFixture::s_kind = -1;
// The captured log lines in order. A test clears it before a step whose line may already have been
// logged earlier, otherwise the old line would satisfy the check.
std::vector<std::string> CommsFixture::s_log;

namespace
{

// Adds the two ways of getting a joined client. connectClient pairs two real Comms objects, while
// joinRawHost leaves the host side to the test, which then chooses every header field the client
// receives.
class CommsTest : public CommsFixture
{
protected:
    /// A local client that discovers the server and joins it; in game afterwards.
    std::unique_ptr<Comms> connectClient(Comms& server, const char* name, Recorder* recorder = nullptr)
    {
        std::unique_ptr<Comms> client(new Comms(recorder));
        // The recorder keeps a bare pointer, so ownership stays with the returned unique_ptr and
        // the recorder can reach the client while the join is still under way.
        if (recorder)
            recorder->comms = client.get();
        client->SetLocalDeviceName(name);
        // The checks in this helper are EXPECT and not ASSERT because the fatal macros return
        // without a value, which a function returning a pointer does not allow.
        EXPECT_EQ(client->StartClient_WiFi(true), 1);
        // The order matters from here: the client sends its discovery, the server reads it and
        // answers, and the client reads the answer in its next frame. Only then does menu entry 0
        // exist to be joined.
        client->update();
        server.update();
        s_now += 33;
        client->update();
        EXPECT_EQ(client->GetDevicesNo(), 1);
        EXPECT_EQ(client->ConnectToServer_LocalWiFi(0), 1);
        // The server takes the join here, and the client's update below reads whatever the server
        // sent back. That data is still queued on return, which is why callers usually drain the
        // client.
        server.update();
        s_now += 33;
        client->update();
        // The state is set by hand, since these tests run without a match manager on the client.
        // It also shortens the wait for a lone acknowledgement from 990 to 132 ms.
        client->SetState(COMMS_STATE_INGAME);
        return client;
    }

    /// A local client joined to a hand-driven host that answers its discovery; its join attempts
    /// are used up, so that it sends nothing by itself. Null on failure.
    std::unique_ptr<Comms> joinRawHost(RawPeer& host, unsigned short& clientPort)
    {
        useNetwork();
        std::unique_ptr<Comms> client(new Comms());
        client->SetLocalDeviceName("client");
        std::vector<unsigned short> from;
        if (!host.bound || client->StartClient_WiFi(true) != 1)
            return nullptr;
        client->update();
        // Exactly one discovery datagram is expected after one frame. Its sender port is the only
        // way the host learns where the client listens, so it is kept for all later sends.
        if (host.receiveAll(&from).size() != 1)
            return nullptr;
        clientPort = from[0];
        host.sendTo(clientPort, datagram(false, 0, 0, 0, {deviceDetails("raw host")}));
        s_now += 33;
        client->update();
        if (client->GetDevicesNo() != 1 || client->ConnectToServer_LocalWiFi(0) != 1)
            return nullptr;
        // Each update uses up one join attempt. The clock moves a single millisecond per pass, so
        // that the attempts cost almost no time on the client's other timers.
        for (int i = 0; i < Comms::CONNECT_TRIES; ++i)
        {
            s_now += 1;
            client->update();
        }
        // Throws away the join datagrams collected during the loop, so that the next receiveAll in
        // a test sees only what the test itself provoked.
        host.receiveAll();
        return client;
    }

    std::vector<unsigned char> types(const std::vector<std::pair<int, Bytes>>& messages)
    {
        std::vector<unsigned char> out;
        for (const auto& message : messages)
            out.push_back(message.second[0]);
        return out;
    }
};

// Follows one join from broadcast to game information between two real Comms objects, checking at
// each step that being known and being connected are counted separately.
TEST_F(CommsTest, DiscoveryJoinAndGameInformation)
{
    Recorder recorder;
    recorder.maxPlayers = 4;
    recorder.sendGameInfo = true;
    std::unique_ptr<Comms> server = makeServer(recorder, "Host");
    const unsigned char info[7] = {2, 1, 4, 0, 0, 0, 1};
    std::memcpy(server->GetServerInfo(), info, 7);

    std::unique_ptr<Comms> client(new Comms());
    client->SetLocalDeviceName("ExactlyTwentyChars!!");
    ASSERT_EQ(client->StartClient_WiFi(true), 1);
    EXPECT_EQ(client->GetState(), COMMS_STATE_DISCOVERING);
    client->update(); // broadcast
    server->update(); // the server learns the client and answers
    // The server occupies slot 0 itself and the client takes slot 1, which makes two devices.
    // Neither counts as connected until the client has sent its device details.
    EXPECT_EQ(server->GetDevicesNo(), 2);
    EXPECT_EQ(server->GetConnectedDevicesNo(), 0);
    s_now += 33;
    client->update();
    ASSERT_EQ(client->GetDevicesNo(), 1);
    EXPECT_TRUE(logged("Comms: Discovered Server\n"));
    const DeviceDetails* found = client->GetDeviceDetails(client->GetDeviceIdxFromMenu(0));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Host");
    EXPECT_EQ(Bytes(found->serverInfo, found->serverInfo + 7), Bytes({2, 1, 4, 0, 0, 0, 1}));

    ASSERT_EQ(client->ConnectToServer_LocalWiFi(0), 1);
    EXPECT_EQ(client->GetState(), COMMS_STATE_CONNECTING);
    // The client marks the server's slot as connected as soon as it starts joining, before the
    // server has read anything.
    EXPECT_TRUE(client->IsDeviceConnected(0));
    server->update();
    EXPECT_EQ(server->GetConnectedDevicesNo(), 1);
    ASSERT_TRUE(server->IsDeviceConnected(1));
    EXPECT_STREQ(server->GetDeviceDetails(1)->name, "ExactlyTwentyChars!!"); // 20 characters kept whole
    EXPECT_EQ(server->GetServerInfo()[1], 2);                                // connected devices + 1
    // The order of the calls is part of the check: the new device is announced first, then it gets
    // the game information, then the player information.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"modify ExactlyTwentyChars!! 1", "gameinfo 1", "playerinfo 1 new"}));

    s_now += 33;
    client->update();
    auto messages = drain(*client);
    // One message only: the discovery answer and other transport traffic were consumed inside
    // update() and never reach the game queue.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, 0);
    EXPECT_EQ(messages[0].second, Bytes({MP_MESSAGE_GAME_INFO, 1, 41, 42, 43, 44, 45, 46, 47, 48}));

    // The client's repeated join does not bind the device again.
    server->update();
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "gameinfo 1"), 1);
}

// Pins the discovery answer byte for byte, because a client of another build has to be able to
// parse it.
TEST_F(CommsTest, DeviceDetailsAnswerIsExactBytes)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder, "Host");
    const unsigned char info[7] = {3, 1, 8, 0, 0, 0, 2};
    std::memcpy(server->GetServerInfo(), info, 7);
    RawPeer peer;
    // The peer sends a discovery only and never joins, so byte 1 of the server information stays
    // 1, as the test set it, and is not raised by a connection.
    peer.sendTo(port, discovery());
    server->update();
    auto received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    const uint32_t id = static_cast<uint32_t>(MP_GAME_IDENTIFIER);
    // After the 13 header bytes come the message type, the game identifier with its high byte
    // first, the seven server information bytes and the name. The header's own numbers are stored
    // low byte first, as readLE32 shows in other tests.
    Bytes expected = {0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0, // unreliable, sequence 0, nothing acknowledged
                      1,
                      static_cast<unsigned char>(id >> 24),
                      static_cast<unsigned char>(id >> 16),
                      static_cast<unsigned char>(id >> 8),
                      static_cast<unsigned char>(id),
                      3,
                      1,
                      8,
                      0,
                      0,
                      0,
                      2,
                      'H',
                      'o',
                      's',
                      't'};
    // The message is 32 bytes: 1 for the type, 4 for the identifier, 7 for the information and 20
    // for the name. "Host" fills 4 of the 20, so 16 zero bytes follow.
    expected.resize(13 + 32, 0);
    EXPECT_EQ(received[0], expected);
}

TEST_F(CommsTest, FourPlayerServerRefusesTheFourthClient)
{
    Recorder recorder;
    recorder.maxPlayers = 4;
    std::unique_ptr<Comms> server = makeServer(recorder);
    // The host is a player too, so a limit of 4 players leaves room for 3 clients.
    EXPECT_EQ(server->GetMaxClients(), 3);
    std::vector<std::unique_ptr<Comms>> clients;
    for (const char* name : {"one", "two", "three"})
    {
        clients.push_back(connectClient(*server, name));
        drain(*clients.back());
    }
    EXPECT_EQ(server->GetConnectedDevicesNo(), 3);
    // The checks inside connectClient pass here as well, because starting a join succeeds locally.
    // The refusal arrives later, as a message from the server.
    std::unique_ptr<Comms> fourth = connectClient(*server, "four");
    EXPECT_EQ(server->GetConnectedDevicesNo(), 3);
    EXPECT_TRUE(logged("Comms: OnNewConnection: Server full for client 4\n"));
    auto messages = drain(*fourth);
    ASSERT_FALSE(messages.empty());
    // The refusal must be the first message queued, so that the client learns of it before
    // anything else. The count below confirms that no game information was sent to slot 4.
    EXPECT_EQ(messages[0].second, Bytes({MP_MESSAGE_SERVER_FULL}));
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "gameinfo 4"), 0);

    // A refused join ends only its own datagram: a message right behind it is read in the same frame.
    s_log.clear();
    s_now += 33;
    fourth->update(); // another join attempt
    // Sent after the fourth client's join, so the server reads the refused join first and this
    // reload second, within one update.
    ASSERT_EQ(sendReload(*clients[0], 0, 7, true), 1);
    server->update();
    EXPECT_TRUE(logged("Comms: OnNewConnection: Server full for client 4\n"));
    auto atServer = drain(*server);
    ASSERT_EQ(atServer.size(), 1u);
    EXPECT_EQ(atServer[0], std::make_pair(1, reload(7)));
}

// Checks sequence numbers and acknowledgements in both directions. The header holds a reliable
// flag at byte 0, the sequence at 1, the last sequence received at 5 and the acknowledgement bits
// at 9.
TEST_F(CommsTest, DuplicateReliableDatagramIsDroppedWhole)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    ASSERT_GE(device, 1);
    ASSERT_EQ(sendReload(*server, device, 1, true), 1);
    ASSERT_EQ(sendReload(*server, device, 2, true), 1);
    EXPECT_EQ(server->GetPendingCount(device), 2);
    // Empties the peer's socket of the two reliable reloads, which used sequences 0 and 1, so that
    // later counts start from nothing.
    peer.receiveAll();

    // Sequence 5 arrives; its copy acknowledges the server's sequence 0 but is dropped whole.
    peer.sendTo(port, datagram(true, 5, 0, 0, {reload(9)}));
    peer.sendTo(port, datagram(true, 5, 0, 1, {reload(9)}));
    server->update();
    auto messages = drain(*server);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(device, reload(9)));
    // Still 2: the copy's acknowledgement of sequence 0 was not applied. If duplicates were only
    // filtered at the message level, this count would have dropped to 1.
    EXPECT_EQ(server->GetPendingCount(device), 2);

    // The server's next datagram acknowledges sequence 5 (bit 0 of the acknowledgement bits).
    ASSERT_EQ(sendReload(*server, device, 3, false), 1);
    auto received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0][0], 0);
    EXPECT_EQ(readLE32(received[0], 1), 2u); // the next sequence; an unreliable datagram does not use it up
    EXPECT_EQ(readLE32(received[0], 5), 5u);
    EXPECT_EQ(readLE32(received[0], 9), 1u);

    // Sequences 3 and 5 received: acknowledgement bits 0b101 against 5.
    peer.sendTo(port, datagram(true, 3, 1, 0x3, {reload(8)}));
    // Sequence 3 arrives after 5 and is still new, so it is delivered. Bit n stands for the last
    // sequence minus n: 5 - 0 and 5 - 2 are set, which gives 1 + 4 = 5.
    server->update();
    EXPECT_EQ(drain(*server).size(), 1u);
    EXPECT_EQ(server->GetPendingCount(device), 0); // 1 - 0 and 1 - 1 acknowledged
    ASSERT_EQ(sendReload(*server, device, 4, false), 1);
    received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(readLE32(received[0], 5), 5u);
    EXPECT_EQ(readLE32(received[0], 9), 0x5u);
}

// A reliable datagram may be sent only while its sequence is at most 30 past the oldest
// unacknowledged one. The 32nd message is accepted but has to wait.
TEST_F(CommsTest, WindowHoldsTheThirtySecondUnacknowledgedDatagram)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    ASSERT_GE(device, 1);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(sendReload(*server, device, static_cast<unsigned char>(i), true), 1);
    auto received = peer.receiveAll();
    // With sequence 0 unacknowledged, 30 is the last one allowed out. Sequence 31 is 31 past the
    // oldest, so it stays in the pending list without being sent.
    ASSERT_EQ(received.size(), 31u); // sequences 0..30
    EXPECT_EQ(readLE32(received.back(), 1), 30u);
    // Byte 13 is the message type, right after the header, and byte 14 is the reload's own value,
    // which ties the sequence number to the message sent in that pass of the loop.
    EXPECT_EQ(received.back()[14], 30);
    EXPECT_EQ(server->GetPendingCount(device), 32);
    EXPECT_TRUE(logged("Comms: PutMessageInQueue send failed because we have too may messages not acked\n"));

    server->update(); // nothing acknowledged, nothing due: the 32nd still waits
    EXPECT_TRUE(peer.receiveAll().empty());

    // Acknowledges sequence 0 alone, with last sequence 0 and only bit 0 set. The oldest becomes
    // 1, and 31 - 1 = 30 lets the waiting datagram go.
    peer.sendTo(port, datagram(false, 0, 0, 1, {Bytes{MP_MESSAGE_ACK}}));
    server->update();
    received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0][0], 1);
    EXPECT_EQ(readLE32(received[0], 1), 31u);
    EXPECT_EQ(received[0][14], 31);
    // One of the 32 was acknowledged. The datagram just sent remains in the list until its own
    // acknowledgement comes.
    EXPECT_EQ(server->GetPendingCount(device), 31);
    EXPECT_TRUE(logged("Comms: send queued message to 1\n"));
}

TEST_F(CommsTest, PendingListHoldsEveryUnacknowledgedMessage)
{
    // A client silent for seconds while the host sends a reliable datagram every frame: nothing
    // sent in the meantime is refused, and all of it goes out once acknowledgements come.
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    ASSERT_GE(device, 1);
    // The value is cut to one byte, so messages 256 to 299 repeat the values 0 to 43. The check at
    // the end looks at 62, which lies in the first run.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(sendReload(*server, device, static_cast<unsigned char>(i), true), 1) << i;
    EXPECT_EQ(server->GetPendingCount(device), 300);
    EXPECT_EQ(peer.receiveAll().size(), 31u); // sequences 0..30; the rest wait for the window
    // Acknowledge 0..31 (sequence 31 with every bit of the field set): 268 remain, 31 of them
    // within 30 of the oldest (32..62) go out.
    peer.sendTo(port, datagram(false, 0, 31, 0xFFFFFFFFu, {Bytes{MP_MESSAGE_ACK}}));
    server->update();
    EXPECT_EQ(server->GetPendingCount(device), 268);
    auto received = peer.receiveAll();
    ASSERT_FALSE(received.empty());
    // The oldest is now 32, and 32 + 30 = 62 is the last sequence the window allows. The other
    // messages go on waiting for further acknowledgements.
    EXPECT_EQ(readLE32(received.back(), 1), 62u);
    EXPECT_EQ(received.back()[14], 62);
}

// A reliable datagram is sent again once more than the round trip plus 132 ms has passed. An
// unmeasured round trip counts as 1000 ms.
TEST_F(CommsTest, ResendAfterRoundTripPlusMargin)
{
    struct Case
    {
        int initRtt; // -1: not measured
        int margin;  // rtt + 132
    };
    // The wait is 1132 ms without a measurement and 332 ms with a round trip of 200.
    for (const Case& c : {Case{-1, 1000 + 132}, Case{200, 200 + 132}})
    {
        Recorder recorder;
        std::unique_ptr<Comms> server = makeServer(recorder);
        RawPeer peer;
        const int device = joinRaw(*server, peer, "raw");
        if (c.initRtt >= 0)
            server->InitRtt(device, c.initRtt);
        const int start = s_now;
        ASSERT_EQ(sendReload(*server, device, 7, true), 1);
        ASSERT_EQ(peer.receiveAll().size(), 1u);
        // Exactly at the margin nothing is sent; the resend needs one millisecond more. Changing
        // the comparison to include the limit would break this step.
        s_now = start + c.margin;
        server->update();
        EXPECT_TRUE(peer.receiveAll().empty()) << "margin " << c.margin;
        s_now = start + c.margin + 1;
        server->update();
        auto received = peer.receiveAll();
        ASSERT_EQ(received.size(), 1u) << "margin " << c.margin;
        EXPECT_EQ(received[0][0], 1);
        EXPECT_EQ(readLE32(received[0], 1), 0u); // the same sequence
        EXPECT_EQ(received[0][14], 7);
        // The resend restarts the wait.
        s_now += c.margin;
        server->update();
        // At most 1132 + 1 + 1132 = 2265 ms have passed since the first send, less than the 3000
        // ms between ping rounds, so no ping can disturb the empty check.
        EXPECT_TRUE(peer.receiveAll().empty());
        server.reset();
    }
}

// A client with nothing to send must still acknowledge, or the host would keep resending. The test
// measures how long it stays quiet before it sends a datagram just for that.
TEST_F(CommsTest, LoneAcknowledgementAfterQuietPeriod)
{
    // The client is connecting (990 ms), then in game (132 ms).
    RawPeer host(port, true);
    unsigned short clientPort = 0;
    std::unique_ptr<Comms> client = joinRawHost(host, clientPort);
    ASSERT_TRUE(client);

    struct Case
    {
        int state;
        int delay;
        uint32_t sequence;
    };
    // Both cases run on the same client, so the second one uses sequence 1. Sending 0 again would
    // be dropped as a duplicate.
    for (const Case& c : {Case{COMMS_STATE_CONNECTING, 990, 0}, Case{COMMS_STATE_INGAME, 132, 1}})
    {
        client->SetState(c.state);
        host.sendTo(clientPort, datagram(true, c.sequence, 0, 0, {reload(1)}));
        client->update();
        ASSERT_EQ(drain(*client).size(), 1u);
        // Something sent now starts the quiet period.
        ASSERT_EQ(sendReload(*client, 0, 2, false), 1);
        // Removes the reload sent just above, so that the only datagram counted below is the lone
        // acknowledgement.
        host.receiveAll();
        const int received = s_now;
        s_now = received + c.delay;
        client->update();
        EXPECT_TRUE(host.receiveAll().empty()) << "state " << c.state;
        s_now = received + c.delay + 1;
        client->update();
        auto acks = host.receiveAll();
        ASSERT_EQ(acks.size(), 1u) << "state " << c.state;
        // The 13 header bytes carry the acknowledgement; the single type byte behind them gives
        // the datagram a message to hold.
        EXPECT_EQ(acks[0].size(), 14u);
        EXPECT_EQ(acks[0][0], 0);
        EXPECT_EQ(acks[0][13], MP_MESSAGE_ACK);
        EXPECT_EQ(readLE32(acks[0], 5), c.sequence);
        // In the first case only sequence 0 has arrived, so bit 0 is set. In the second, 1 and 0
        // have both arrived, which sets bits 0 and 1 and gives 3.
        EXPECT_EQ(readLE32(acks[0], 9), c.sequence == 0 ? 1u : 3u);
    }
}

// Follows ping rounds between two Comms objects. The server measures the time to the answer, and
// the next ping carries that sample to the client.
TEST_F(CommsTest, PingsAndRoundTrip)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    std::unique_ptr<Comms> client = connectClient(*server, "client");
    drain(*client);
    recorder.calls.clear();

    // Without InitRtt the round trip stays unmeasured whatever the samples.
    s_now += 3000;
    server->update();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pings 1"}));
    // The client answers before the clock moves and the server reads the answer 100 ms later, so
    // the sample is exactly 100.
    client->update();
    s_now += 100;
    server->update();
    EXPECT_EQ(server->GetDeviceLastPingSample(1), 100);
    EXPECT_EQ(server->GetDeviceRtt(1), Comms::RTT_UNMEASURED);

    // InitRtt(200) then a sample of 100: (200 * 90 + 100 * 10) / 100 = 190.
    server->InitRtt(1, 200);
    s_now += 3000;
    server->update();
    client->update();
    EXPECT_EQ(client->GetDeviceLastPingSample(0), 100); // the server reports its last sample
    // The client received the sample but InitRtt was never called on it, so it has no starting
    // value to smooth from.
    EXPECT_EQ(client->GetDeviceRtt(0), Comms::RTT_UNMEASURED);
    s_now += 100;
    server->update();
    EXPECT_EQ(server->GetDeviceRtt(1), 190);
    // A further sample of 50: (190 * 90 + 50 * 10) / 100 = 176 (integer division).
    s_now += 2900;
    // The previous round was 100 ms earlier than the last check, and 100 + 2900 reaches the next
    // 3000 ms round exactly.
    server->update();
    s_now += 50;
    // The clock moved before the client answers here, but the sample covers the whole time from
    // the server's ping to its reading of the answer, so it is 50.
    client->update();
    server->update();
    EXPECT_EQ(server->GetDeviceRtt(1), 176);
}

// Plays the host by hand, to give a client samples that a real server would hardly measure, and
// checks the smoothing at the edges of the int range.
TEST_F(CommsTest, ClientAnswersPingsAndTakesTheReportedSample)
{
    RawPeer host(port, true);
    unsigned short clientPort = 0;
    std::unique_ptr<Comms> client = joinRawHost(host, clientPort);
    ASSERT_TRUE(client);
    client->SetState(COMMS_STATE_INGAME);
    client->InitRtt(0, 100);
    struct Case
    {
        int sample;
        int rtt; // worked by hand: (rtt * 90 + sample * 10) / 100, a negative sample counting as 0
    };
    // From 100: (9000 + 600) / 100 = 96. Then (8640 + 21474836470) / 100 = 214748451, where the
    // sum no longer fits in 32 bits. Then the negative sample adds nothing: 214748451 * 90 / 100 =
    // 193273605.
    const Case cases[] = {{60, 96}, {0x7FFFFFFF, 214748451}, {-5, 193273605}};
    // Four different bytes, so that a swapped byte order in the echoed identifier would show. The
    // increment changes only the last byte, from 4 to 6 over the three cases.
    int id = 0x01020304;
    for (const Case& c : cases)
    {
        // The shifts below work on the unsigned form, so -5 is sent as the bytes FF FF FF FB.
        const unsigned int sample = static_cast<unsigned int>(c.sample);
        host.sendTo(clientPort, datagram(false, 0, 0, 0,
                                         {Bytes{MP_MESSAGE_PING, 1, 2, 3, static_cast<unsigned char>(id),
                                                static_cast<unsigned char>(sample >> 24),
                                                static_cast<unsigned char>(sample >> 16),
                                                static_cast<unsigned char>(sample >> 8),
                                                static_cast<unsigned char>(sample)}}));
        client->update();
        // The sample is kept as received, even when it is negative; only the smoothing treats it
        // as 0.
        EXPECT_EQ(client->GetDeviceLastPingSample(0), c.sample);
        EXPECT_EQ(client->GetDeviceRtt(0), c.rtt);
        auto answers = host.receiveAll();
        ASSERT_EQ(answers.size(), 1u);
        // The answer repeats the identifier and carries a zero sample, since measuring is the
        // server's task.
        EXPECT_EQ(Bytes(answers[0].begin() + 13, answers[0].end()),
                  Bytes({MP_MESSAGE_PING, 1, 2, 3, static_cast<unsigned char>(id), 0, 0, 0, 0}));
        EXPECT_TRUE(drain(*client).empty()); // consumed by the transport
        ++id;
    }
}

// Checks the exact bytes of a ping, the 3000 ms between rounds, and how a loading state affects
// rounds and identifiers.
TEST_F(CommsTest, PingRoundBytesAndLoadingStates)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    server->InitRtt(device, 200);
    recorder.calls.clear();

    s_now += 2999;
    server->update();
    EXPECT_TRUE(peer.receiveAll().empty());
    s_now += 1;
    server->update();
    auto received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    // The first round has identifier 0, and its sample is 0 because nothing has been measured yet.
    EXPECT_EQ(Bytes(received[0].begin() + 13, received[0].end()),
              Bytes({MP_MESSAGE_PING, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The answer comes 40 ms later; an answer with a stale identifier is logged and ignored.
    s_now += 40;
    peer.sendTo(port, datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_PING, 0, 0, 0, 0, 0, 0, 0, 0}}));
    peer.sendTo(port, datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_PING, 0, 0, 0, 7, 0, 0, 0, 0}}));
    server->update();
    EXPECT_EQ(server->GetDeviceLastPingSample(device), 40);
    // (18000 + 400) / 100 = 184. The second answer, with identifier 7, must change neither this
    // value nor the sample above.
    EXPECT_EQ(server->GetDeviceRtt(device), (200 * 90 + 40 * 10) / 100);
    EXPECT_TRUE(logged("Comms: incorrect ping ID from client 1 recvId: 7, wantedId: 0\n"));

    // In a loading state the round sends no ping but still the table, and the identifier advances.
    s_kind = 8;
    s_now += 3000;
    // Called directly, because update() leaves early while loading, as the check below shows, and
    // would not get as far as the ping round.
    server->UpdatePing();
    EXPECT_TRUE(peer.receiveAll().empty());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pings 1", "pings 1"}));
    // A loading server reads nothing and skips the frame.
    EXPECT_EQ(server->update(), 0);
    s_kind = -1;
    s_now += 3000;
    server->update();
    received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    // Identifier 1 was used up by the round in the loading state, so this ping has 2. The sample
    // of 40 from the first round is still the last one known.
    EXPECT_EQ(Bytes(received[0].begin() + 13, received[0].end()),
              Bytes({MP_MESSAGE_PING, 0, 0, 0, 2, 0, 0, 0, 40}));
}

// Only connected devices are removed for silence, and only after more than 30000 ms. The test runs
// a connected client and a merely known device side by side on the same clock.
TEST_F(CommsTest, IdleDevicesAreRemovedAfterThirtySeconds)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    std::unique_ptr<Comms> client = connectClient(*server, "client");
    RawPeer lurker;
    lurker.sendTo(port, discovery()); // known, never connects
    // Reads the lurker's discovery along with the client's last repeated join, so both devices
    // were heard from at the present time and the limits below hold for both.
    server->update();
    const int lurkerSlot = 2;
    ASSERT_TRUE(server->IsDeviceKnown(lurkerSlot));
    recorder.calls.clear();
    recorder.removeDevices = false; // the transport removes the device itself

    // The last datagram from each came at this time.
    const int last = s_now;
    // At exactly 30000 ms both devices are still there; one millisecond later the connected one
    // goes.
    s_now = last + 30000;
    server->update();
    EXPECT_TRUE(server->IsDeviceConnected(1));
    EXPECT_TRUE(server->IsDeviceKnown(lurkerSlot));
    s_now = last + 30001;
    server->update();
    EXPECT_FALSE(server->IsDeviceConnected(1));
    EXPECT_TRUE(server->IsDeviceKnown(lurkerSlot)) << "only connected devices go idle";
    EXPECT_TRUE(server->IsDeviceKnown(0)); // the server's own address stays
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "remove 1"), 1);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "remove 2"), 0);
    EXPECT_TRUE(logged("Removed idle deviceId 1\n"));

    // The client drops its silent server the same way.
    Recorder clientRecorder;
    // The old client is destroyed first. The assignment alone would destroy it only after the new
    // one had joined, leaving two clients alive during the join.
    client.reset();
    client = connectClient(*server, "again", &clientRecorder);
    const int joined = s_now;
    s_now = joined + 30001;
    client->update();
    EXPECT_FALSE(client->IsDeviceConnected(0));
    EXPECT_EQ(std::count(clientRecorder.calls.begin(), clientRecorder.calls.end(), "remove 0"), 1);
}

// Protects a player who waits in the join list from losing the slot, since a discovering device is
// not expected to send anything while its user decides.
TEST_F(CommsTest, ADeviceThatOnlyDiscoveredKeepsItsSlotAndItsLateJoinIsTaken)
{
    // A player looks at the join list for 31 s before tapping Join: the host still knows the
    // device and takes its device details.
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer joiner;
    const int first = s_now;
    joiner.sendTo(port, discovery());
    server->update();
    const int slot = 1;
    ASSERT_TRUE(server->IsDeviceKnown(slot));
    ASSERT_EQ(joiner.receiveAll().size(), 1u);

    s_now = first + 31000;
    server->update();
    EXPECT_TRUE(server->IsDeviceKnown(slot));
    EXPECT_FALSE(logged("Removed idle deviceId 1\n"));

    // The join comes without a new discovery. If the slot had been freed, the host would log the
    // sender as unknown, which the last check rules out.
    joiner.sendTo(port, datagram(false, 0, 0, 0, {deviceDetails("late")}));
    server->update();
    EXPECT_TRUE(server->IsDeviceConnected(slot));
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "gameinfo 1"), 1);
    EXPECT_FALSE(logged("Comms:OnNewConnection: unknown packet type 1 from unknown client\n"));
}

// A discovering client broadcasts once per frame for fifteen frames and then stops, until
// ResetDiscover or an emptied list gives it another fifteen.
TEST_F(CommsTest, DiscoveryBroadcastsFifteenTimesUntilReset)
{
    useNetwork();
    RawPeer listener(port, true);
    ASSERT_TRUE(listener.bound);
    std::unique_ptr<Comms> client(new Comms());
    ASSERT_EQ(client->StartClient_WiFi(true), 1);
    // Runs a number of frames and returns how many broadcasts arrived, checking that each one
    // holds nothing but the discovery bytes.
    auto countFrames = [&](int frames)
    {
        size_t count = 0;
        for (int i = 0; i < frames; ++i)
        {
            client->update();
            s_now += 33;
            auto received = listener.receiveAll();
            for (const Bytes& datagram : received)
                EXPECT_EQ(datagram, discovery());
            count += received.size();
        }
        return count;
    };
    EXPECT_EQ(countFrames(20), 15u);
    client->ResetDiscover();
    EXPECT_EQ(countFrames(20), 15u);

    // A discovered host that quits leaves the list empty, which restarts discovery.
    std::vector<unsigned short> from;
    client->ResetDiscover();
    // This frame sends the first of the new fifteen broadcasts, and its sender port lets the
    // listener answer as a host.
    client->update();
    ASSERT_EQ(listener.receiveAll(&from).size(), 1u);
    listener.sendTo(from[0], datagram(false, 0, 0, 0, {deviceDetails("host")}));
    s_now += 33;
    // 1 + 14 = 15: finding a host does not cut the broadcasts short.
    EXPECT_EQ(countFrames(14), 14u);
    EXPECT_EQ(client->GetDevicesNo(), 1);
    EXPECT_EQ(countFrames(1), 0u);
    listener.sendTo(from[0], datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_QUIT}}));
    EXPECT_EQ(countFrames(1), 0u); // this frame reads the quit
    EXPECT_EQ(client->GetDevicesNo(), 0);
    // Fifteen again without a call to ResetDiscover, because removing the last host restarted the
    // count.
    EXPECT_EQ(countFrames(20), 15u);
}

// A client that leaves the join list tells the host it found, which knows it only from its
// discovery, so that the host frees the slot at once.
TEST_F(CommsTest, AQuittingClientTellsTheHostItHasOnlyDiscovered)
{
    useNetwork();
    RawPeer host(port, true);
    ASSERT_TRUE(host.bound);
    MpManager mp;
    // The client is started through MpManager, since the test is about what quitting the game
    // sends and not about the transport alone.
    ASSERT_TRUE(mp.MP_StartClient(true));
    Comms* client = mp.GetComms();
    ASSERT_NE(client, nullptr);
    client->update();
    std::vector<unsigned short> from;
    ASSERT_EQ(host.receiveAll(&from).size(), 1u);
    host.sendTo(from[0], datagram(false, 0, 0, 0, {deviceDetails("host")}));
    s_now += 33;
    client->update();
    ASSERT_TRUE(client->IsDeviceKnown(0));
    ASSERT_FALSE(client->IsDeviceConnected(0));
    // Removes the second frame's discovery, so that the quit message is the only datagram left to
    // count.
    host.receiveAll();

    // An ordinary send reaches connected devices only, so quitting has to address the known host
    // explicitly, as SendingRulesPerDevice does with its quit packet.
    mp.MP_QuitMultiplayerGame();
    const std::vector<Bytes> received = host.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_QUIT}}));
}

// Online there is one known address to ask, and the limit of fifteen broadcasts does not apply:
// twenty frames give twenty datagrams, even with the clock standing still.
TEST_F(CommsTest, OnlineClientSendsDiscoveryToItsGameServerEveryFrame)
{
    useNetwork();
    RawPeer gameServer;
    std::unique_ptr<Comms> client(new Comms());
    // The address is set before StartClient_WiFi, so that it is already there when the online
    // client starts discovering.
    client->SetOnlineGameServer("127.0.0.1", gameServer.port());
    ASSERT_EQ(client->StartClient_WiFi(false), 1);
    EXPECT_EQ(client->GetConnectionType(), COMMS_CONNECTION_ONLINE);
    EXPECT_FALSE(client->IsLocal());
    size_t count = 0;
    for (int i = 0; i < 20; ++i)
    {
        client->update();
        count += gameServer.receiveAll().size();
    }
    EXPECT_EQ(count, 20u);
}

// Checks how a datagram is split into messages. Messages ahead of a bad one are kept, the rest of
// that datagram is given up, and the next datagram is read normally.
TEST_F(CommsTest, FramingOfReceivedDatagrams)
{
    struct Case
    {
        const char* what;
        Bytes datagram;
        std::vector<Bytes> delivered;
        int error; // last error afterwards, 0 none
        const char* line;
    };
    // A whole reload followed by the first 5 bytes of a message that needs 277, which is where the
    // sizes in the expected log line come from.
    Bytes incomplete = reload(1);
    incomplete.insert(incomplete.end(), {MP_MESSAGE_PLAYER_INFO, 1, 2, 3, 4});
    // In the case with type 44, the valid reload(2) behind it is lost as well, because reading
    // stops at the bad type. Datagrams that are too short or hold no message are passed over
    // without an error.
    const Case cases[] = {
        {"two valid", datagram(false, 0, 0, 0, {reload(1), reload(2)}), {reload(1), reload(2)}, 0, nullptr},
        {"valid then type 44",
         datagram(false, 0, 0, 0, {reload(1), Bytes{44, 0}, reload(2)}),
         {reload(1)},
         17,
         "Comms: OnDataRecv invalid message type 44\n"},
        {"valid then type 0",
         datagram(false, 0, 0, 0, {reload(1), Bytes{0, 0}}),
         {reload(1)},
         17,
         "Comms: OnDataRecv invalid message type 0\n"},
        {"valid then incomplete",
         datagram(false, 0, 0, 0, {incomplete}),
         {reload(1)},
         18,
         "Comms: OnDataRecv incomplete message, type: 15, size 277, size left 5\n"},
        {"bare header", datagram(false, 0, 0, 0), {}, 0, nullptr},
        {"12 bytes", Bytes(12, 0), {}, 0, nullptr},
        {"empty", Bytes(), {}, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        Recorder recorder;
        std::unique_ptr<Comms> server = makeServer(recorder);
        RawPeer peer;
        const int device = joinRaw(*server, peer, "raw");
        // Joining may have left an error or log lines behind; clearing both ties the checks below
        // to the one datagram under test.
        server->ResetErrorCode();
        s_log.clear();
        peer.sendTo(port, c.datagram);
        // A valid datagram right behind it is still read in the same frame.
        peer.sendTo(port, datagram(false, 0, 0, 0, {reload(99)}));
        // A malformed datagram must not make the frame itself fail, so the result is 1 in every
        // case. For the empty datagram this also shows that a read of 0 bytes does not end the
        // loop.
        EXPECT_EQ(server->update(), 1) << c.what;
        std::vector<std::pair<int, Bytes>> expected;
        for (const Bytes& message : c.delivered)
            expected.emplace_back(device, message);
        expected.emplace_back(device, reload(99));
        EXPECT_EQ(drain(*server), expected) << c.what;
        EXPECT_EQ(server->GetLastError(), c.error) << c.what;
        if (c.line)
        {
            EXPECT_TRUE(logged(c.line)) << c.what;
        }
    }
}

// When the queue is full the newest messages are lost and the oldest kept. All 300 reloads fit in
// one datagram of 13 + 300 * 2 = 613 bytes.
TEST_F(CommsTest, IncomingQueueHoldsTwoHundredFiftyFiveMessages)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    std::vector<Bytes> messages;
    for (int i = 0; i < 300; ++i)
        messages.push_back(reload(static_cast<unsigned char>(i)));
    peer.sendTo(port, datagram(false, 0, 0, 0, messages));
    server->update();
    EXPECT_TRUE(logged("Comms: QueuePut QUEUE is FULL!\n"));
    EXPECT_TRUE(logged("Comms: OnDataRecv game queue full!\n"));
    auto received = drain(*server);
    ASSERT_EQ(received.size(), 255u);
    EXPECT_EQ(received.front(), std::make_pair(device, reload(0)));
    // Values 0 to 254 were stored in order; 255 and everything after it met the full queue.
    EXPECT_EQ(received.back(), std::make_pair(device, reload(254)));
}

// An acknowledgement tells the sender to forget the datagram. Giving one for messages that found
// no room would lose them for good, so the refusal must leave the sequence unacknowledged.
TEST_F(CommsTest, AReliableDatagramMeetingAFullQueueIsRefusedUntilItsResend)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    ASSERT_GE(device, 1);
    std::vector<Bytes> filler;
    for (int i = 0; i < 255; ++i)
        filler.push_back(reload(static_cast<unsigned char>(i)));
    peer.sendTo(port, datagram(false, 0, 0, 0, filler));
    server->update();

    // The queue is full: the reliable datagram is neither queued nor acknowledged.
    const Bytes reliable = datagram(true, 5, 0, 0, {reload(0xA1), reload(0xA2)});
    peer.sendTo(port, reliable);
    server->update();
    EXPECT_TRUE(logged("Comms: OnDataRecv game queue full!\n"));
    // This unreliable reload is sent only to look at the acknowledgement bits in its header.
    ASSERT_EQ(sendReload(*server, device, 3, false), 1);
    auto received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(readLE32(received[0], 9), 0u) << "sequence 5 was acknowledged";
    // Emptying the queue makes the room that the resend below needs, and shows that neither
    // message of the refused datagram slipped in.
    EXPECT_EQ(drain(*server).size(), 255u);

    // The sender's resend is delivered whole and acknowledged.
    peer.sendTo(port, reliable);
    server->update();
    const auto messages = drain(*server);
    // Both messages arrive. Had the first attempt marked sequence 5 as received, the resend would
    // have been dropped as a duplicate.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_pair(device, reload(0xA1)));
    EXPECT_EQ(messages[1], std::make_pair(device, reload(0xA2)));
    ASSERT_EQ(sendReload(*server, device, 4, false), 1);
    received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(readLE32(received[0], 5), 5u);
    EXPECT_EQ(readLE32(received[0], 9), 1u);
}

TEST_F(CommsTest, APeerGoneWithoutQuitIsRemovedOnlyWhenIdle)
{
    // A peer whose game ended without QUIT gives the host's socket no error: its datagrams go
    // nowhere, and the 30 s idle rule removes it.
    Recorder recorder;
    recorder.removeDevices = false;
    std::unique_ptr<Comms> server = makeServer(recorder);
    // Held by pointer so that its socket can be closed in the middle of the test, while the server
    // still has the device connected.
    std::unique_ptr<RawPeer> peer(new RawPeer());
    const int device = joinRaw(*server, *peer, "raw");
    ASSERT_GE(device, 1);
    RawPeer other;
    const int stays = joinRaw(*server, other, "other");
    ASSERT_GE(stays, 1);
    recorder.calls.clear();
    const int last = s_now;

    peer.reset();
    ASSERT_EQ(sendReload(*server, device, 1, false), 1);
    server->update();
    // A send to a closed UDP port can be reported on a later call on the socket, so a second send
    // and update give such an error the chance to appear.
    ASSERT_EQ(sendReload(*server, device, 2, false), 1);
    server->update();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(server->GetLastError(), 0);
    EXPECT_TRUE(server->IsDeviceConnected(device));

    s_now = last + 30001;
    // Both devices have been silent equally long. This datagram is read before the idle check of
    // the same update, which is what saves the second device.
    other.sendTo(port, datagram(false, 0, 0, 0, {reload(3)}));
    server->update();
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "remove " + std::to_string(device)),
              1);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "remove " + std::to_string(stays)), 0);
    EXPECT_TRUE(logged("Removed idle deviceId " + std::to_string(device) + "\n"));
    other.receiveAll();
    // The remaining device must still be reachable once the other one has been removed.
    ASSERT_EQ(sendReload(*server, stays, 4, false), 1);
    EXPECT_EQ(other.receiveAll().size(), 1u);
}

// A client that is connecting stops reading for the frame when a datagram comes from an unknown
// address. Nothing behind it is lost, it only comes one frame later.
TEST_F(CommsTest, WhileConnectingAStrangersDatagramEndsTheFramesReading)
{
    RawPeer host(port, true);
    unsigned short clientPort = 0;
    std::unique_ptr<Comms> client = joinRawHost(host, clientPort);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->GetState(), COMMS_STATE_CONNECTING);
    RawPeer stranger;
    // Sent before the host's datagram, so that the client meets the stranger first.
    stranger.sendTo(clientPort, datagram(false, 0, 0, 0, {reload(1)}));
    host.sendTo(clientPort, datagram(false, 0, 0, 0, {reload(2)}));
    s_now += 1;
    client->update();
    EXPECT_TRUE(logged("Comms: Receive data from unknown peer...\n"));
    EXPECT_TRUE(drain(*client).empty()) << "the host's datagram waits for the next frame";
    s_now += 1;
    client->update();
    EXPECT_EQ(drain(*client), (std::vector<std::pair<int, Bytes>>{{0, reload(2)}}));
}

// One update reads at most MAX_READS_PER_FRAME datagrams, so a flood cannot hold up a frame. The
// remainder stays in the socket for the next update.
TEST_F(CommsTest, ReadsPerFrameAreBounded)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    for (int i = 0; i < 140; ++i)
        peer.sendTo(port, datagram(false, 0, 0, 0, {reload(static_cast<unsigned char>(i))}));
    server->update();
    auto first = drain(*server);
    ASSERT_EQ(first.size(), static_cast<size_t>(Comms::MAX_READS_PER_FRAME));
    server->update();
    auto second = drain(*server);
    ASSERT_EQ(first.size() + second.size(), 140u);
    // The last value sent is also the last delivered, so the limit delays datagrams without
    // dropping them or changing their order. The total of 140 stays below the 255 the queue can
    // hold.
    EXPECT_EQ(second.back(), std::make_pair(device, reload(139)));
}

// A datagram of exactly 10240 bytes is accepted and one byte more is dropped whole, without
// delivering the part that would have fitted.
TEST_F(CommsTest, DatagramsOverTheReceiveBufferAreDropped)
{
    struct Case
    {
        size_t size;
        bool delivered;
    };
    for (const Case& c : {Case{10240, true}, Case{10241, false}})
    {
        Recorder recorder;
        std::unique_ptr<Comms> server = makeServer(recorder);
        RawPeer peer;
        const int device = joinRaw(*server, peer, "raw");
        // Lone acknowledgement messages (one byte each) fill the datagram up to a final reload.
        Bytes big = datagram(false, 0, 0, 0);
        // For 10240 bytes this makes 13 header bytes and 10225 acknowledgement messages, with 2
        // bytes left for the reload. The acknowledgements are consumed by the transport, so the
        // queue does not fill.
        big.resize(c.size - 2, MP_MESSAGE_ACK);
        big.push_back(MP_MESSAGE_RELOAD_WEAPON);
        big.push_back(5);
        s_log.clear();
        peer.sendTo(port, big);
        server->update();
        auto messages = drain(*server);
        if (c.delivered)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], std::make_pair(device, reload(5)));
        }
        else
        {
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(logged("Comms: datagram of 10241 bytes over the receive buffer dropped\n"));
        }
    }
}

// Which slots a send may reach depends on their state: connected devices always qualify, known
// ones only when the caller asks for them, and the own or an empty slot never.
TEST_F(CommsTest, SendingRulesPerDevice)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer connected, known;
    const int device = joinRaw(*server, connected, "raw");
    known.sendTo(port, discovery());
    server->update();
    known.receiveAll();
    const int knownSlot = device + 1;
    ASSERT_TRUE(server->IsDeviceKnown(knownSlot));

    EXPECT_EQ(sendReload(*server, knownSlot, 1, false), -1); // known only: not without broadcast
    EXPECT_EQ(sendReload(*server, 0, 1, false), -1);         // never the server's own slot
    EXPECT_EQ(sendReload(*server, 29, 1, false), -1);
    // Sending to all devices counts as a success although the known device is left out, as the two
    // checks below show.
    EXPECT_EQ(sendReload(*server, Comms::ALL_DEVICES, 5, false), 1);
    EXPECT_EQ(connected.receiveAll().size(), 1u);
    EXPECT_TRUE(known.receiveAll().empty());

    // Room for the header and a single type byte. The header space has to be part of the buffer
    // that is handed over.
    UDPPacket packet(Comms::HEADER_SIZE + 1);
    packet.addByte(MP_MESSAGE_QUIT);
    packet.packMessage();
    // The last argument extends the send to devices that are only known. Without it, a player
    // still in the join list would not hear that the host has quit.
    EXPECT_EQ(server->PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), Comms::ALL_DEVICES,
                                        false, true, true),
              1);
    EXPECT_EQ(connected.receiveAll().size(), 1u);
    EXPECT_EQ(known.receiveAll().size(), 1u);

    unsigned char tooShort[12] = {};
    // 12 bytes are one short of the 13 byte header, so there is no message to send.
    EXPECT_EQ(server->PutMessageInQueue(tooShort, 12, device, false, false, false), -1);
    std::vector<unsigned char> tooLong(2049);
    EXPECT_EQ(server->PutMessageInQueue(tooLong.data(), 2049, device, true, false, false), -1);
    // A refused message must not stay in the pending list, where it would be sent again and again
    // without ever being acknowledged.
    EXPECT_EQ(server->GetPendingCount(device), 0);
}

TEST_F(CommsTest, TransportMessagesFromKnownAndConnectedDevices)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer connected, known;
    const int device = joinRaw(*server, connected, "raw");
    known.sendTo(port, discovery());
    server->update();
    const int knownSlot = device + 1;
    ASSERT_TRUE(server->IsDeviceKnown(knownSlot));
    // The menu index counts the used slots from 0, here the server, the connected peer and the
    // known one, so index 2 is the last.
    EXPECT_EQ(server->GetDeviceIdxFromMenu(2), knownSlot);

    // Device details of another game do not join.
    known.sendTo(port, datagram(false, 0, 0, 0, {deviceDetails("other", Bytes(7, 0), 0x12345678)}));
    server->update();
    EXPECT_TRUE(server->IsDeviceKnown(knownSlot));
    EXPECT_EQ(server->GetConnectedDevicesNo(), 1);

    // A known device that quits is removed; a connected one's quit goes to the match manager.
    known.sendTo(port, datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_QUIT}}));
    // The acknowledgement message in front is consumed by the transport, and only the quit behind
    // it is queued.
    connected.sendTo(port, datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_ACK}, Bytes{MP_MESSAGE_QUIT}}));
    server->update();
    EXPECT_EQ(server->GetDeviceDetails(knownSlot), nullptr);
    EXPECT_EQ(drain(*server), (std::vector<std::pair<int, Bytes>>{{device, Bytes{MP_MESSAGE_QUIT}}}));
    // The transport leaves a connected device in place after its quit; removing it is left to
    // whoever reads the message.
    EXPECT_TRUE(server->IsDeviceConnected(device));
}

TEST_F(CommsTest, TimeSyncBytesAndCleanUpDuringReconnect)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    RawPeer peer;
    const int device = joinRaw(*server, peer, "raw");
    server->InitRtt(device, 150);
    ASSERT_EQ(server->SendTimeSynctoClient(device, -2), 1);
    auto received = peer.receiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0][0], 1); // reliable
    // The round trip of 150 and the value -2 follow the type, each as four bytes with the high
    // byte first, so -2 becomes FF FF FF FE.
    EXPECT_EQ(Bytes(received[0].begin() + 13, received[0].end()),
              Bytes({MP_MESSAGE_TIMESYNC, 0, 0, 0, 150, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(server->GetPendingCount(device), 1);

    // In game, after a failed send, a soft clean-up keeps everything for the reconnection.
    server->SetErrCode(22);
    server->CleanUp(false);
    EXPECT_TRUE(logged("Comms: Cleanup() skiped because we attempt reconnect\n"));
    EXPECT_TRUE(server->IsDeviceConnected(device));
    // The forced clean-up ignores the pending reconnection and drops the devices as well as the
    // state.
    server->CleanUp(true);
    EXPECT_EQ(server->GetDevicesNo(), 0);
    EXPECT_EQ(server->GetState(), COMMS_STATE_IDLE);
}

// Sends malformed, oversized, random and replayed datagrams to both ends of a connected pair for
// five frames, and checks that the pair's own reliable messages still arrive and are acknowledged.
TEST_F(CommsTest, HostilePeerDoesNotStopAConnectedPair)
{
    Recorder recorder;
    std::unique_ptr<Comms> server = makeServer(recorder);
    std::unique_ptr<Comms> client = connectClient(*server, "client");
    drain(*client);
    const unsigned short clientPort = ntohs(server->GetDeviceDetails(1)->address->sin_port);

    RawPeer hostile;
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    unsigned int seed = 12345;
    auto random = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after very few
        // steps.
        return static_cast<unsigned char>(seed >> 16);
    };
    std::vector<Bytes> attacks = {
        Bytes{1, 2, 3},                                          // truncated
        Bytes(10241, 0x0B),                                      // over the receive buffer
        datagram(true, 0, 0, 0xFFFFFFFFu, {Bytes{44, 1, 2}}),    // wrong type
        datagram(true, 1, 0, 0xFFFFFFFFu, {deviceDetails("x")}), // details from an unknown sender
        datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_PLAYER_INFO, 1, 2}}),
    };
    for (int i = 0; i < 8; ++i)
    {
        Bytes noise(1 + random() % 200);
        for (unsigned char& byte : noise)
            byte = random();
        attacks.push_back(noise);
    }
    // Uses a sequence and acknowledgement bits that also occur between the real pair. Sequences
    // are kept per device, so from another address it must not disturb theirs.
    Bytes replay = datagram(true, 0, 0, 1, {reload(66)});

    for (int frame = 0; frame < 5; ++frame)
    {
        for (const Bytes& attack : attacks)
        {
            hostile.sendTo(port, attack);
            hostile.sendTo(clientPort, attack);
        }
        hostile.sendTo(port, discovery()); // spoofed discovery, repeated every frame
        hostile.sendTo(port, replay);
        hostile.sendTo(clientPort, replay);

        ASSERT_EQ(sendReload(*server, 1, static_cast<unsigned char>(frame), true), 1);
        ASSERT_EQ(sendReload(*client, 0, static_cast<unsigned char>(100 + frame), true), 1);
        EXPECT_EQ(server->update(), 1);
        EXPECT_EQ(client->update(), 1);
        // The spoofer became a known device; whatever it sends is kept apart by its slot.
        std::vector<std::pair<int, Bytes>> atServer;
        for (const auto& message : drain(*server))
        {
            // Slot 2 belongs to the spoofer. Everything else must be the one reload from the real
            // client, which rules out messages filed under the wrong device.
            if (message.first != 2)
                atServer.push_back(message);
        }
        auto atClient = drain(*client);
        ASSERT_EQ(atServer.size(), 1u) << "frame " << frame;
        EXPECT_EQ(atServer[0], std::make_pair(1, reload(static_cast<unsigned char>(100 + frame))));
        ASSERT_EQ(atClient.size(), 1u) << "frame " << frame;
        EXPECT_EQ(atClient[0], std::make_pair(0, reload(static_cast<unsigned char>(frame))));
        // 200 ms is past the client's quiet period of 132 ms in game, yet far below the 1132 ms
        // after which an unmeasured connection would resend.
        s_now += 200;
        // The server goes first so that the client can read its acknowledgement, and goes again at
        // the end to read the client's.
        server->update();
        client->update();
        server->update();
        // Both acknowledged each other's message.
        EXPECT_EQ(server->GetPendingCount(1), 0) << "frame " << frame;
        EXPECT_EQ(client->GetPendingCount(0), 0) << "frame " << frame;
        // Empties the hostile socket each frame, so that the answers to its repeated discoveries
        // do not pile up.
        hostile.receiveAll();
    }
    EXPECT_TRUE(server->IsDeviceConnected(1));
    // The spoofer's discovery made it a known device and its device details a joined one, as any
    // device on the network may join; it holds one slot only.
    EXPECT_TRUE(server->IsDeviceConnected(2));
    // The server itself, the client and the spoofer. Five repeated discoveries from the same
    // address did not take further slots.
    EXPECT_EQ(server->GetDevicesNo(), 3);
    EXPECT_EQ(client->GetDevicesNo(), 1);
}

TEST_F(CommsTest, ServerSocketFailureIsReported)
{
    useNetwork();
    // Holds the server's port, so that the bind inside StartServer_WiFi has to fail.
    RawPeer occupant(port, true);
    ASSERT_TRUE(occupant.bound);
    Recorder recorder;
    std::unique_ptr<Comms> server(new Comms(&recorder));
    EXPECT_EQ(server->StartServer_WiFi(true), 0);
    EXPECT_EQ(server->GetFirstError(), 9);
    EXPECT_TRUE(logged("Comms: InitDiscover_WiFi... bind failed\n"));
    EXPECT_TRUE(logged("ERROR code: 9, m_errorNb: 1\n"));
    EXPECT_EQ(server->GetDevicesNo(), 0);
    // After the failed start an update is still allowed and reports a normal frame.
    EXPECT_EQ(server->update(), 1); // idle, nothing to read
}

// Over Bluetooth the calls succeed without moving any data, so the two objects here never exchange
// a message.
TEST_F(CommsTest, BluetoothStubsCarryNoData)
{
    std::unique_ptr<Comms> serverOwner(new Comms()), clientOwner(new Comms());
    Comms& server = *serverOwner;
    Comms& client = *clientOwner;
    EXPECT_EQ(server.StartServer_BT(), 1);
    // The server's own slot and a peer that counts as connected at once, with no discovery or
    // join.
    EXPECT_EQ(server.GetDevicesNo(), 2);
    EXPECT_TRUE(server.IsDeviceConnected(1));
    EXPECT_EQ(client.StartClient_BT(), 1);
    EXPECT_TRUE(client.IsDeviceConnected(0));
    EXPECT_EQ(sendReload(server, 1, 1, true), 1);
    // The reload was asked for as reliable, but nothing is kept for resending, since no
    // acknowledgement could ever arrive.
    EXPECT_EQ(server.GetPendingCount(1), 0);
    unsigned char datagram[14] = {};
    EXPECT_EQ(server.SendData(datagram, 14, 1, false), 1);
    server.SetState(COMMS_STATE_INGAME);
    EXPECT_EQ(server.update(), 1);
    EXPECT_TRUE(server.IsLocal());
    EXPECT_EQ(server.IsBTDeviceConnected(), 1);
    EXPECT_EQ(server.IsDiscoveryCanceled(), 0);
}

// Covers calls made before any connection type is chosen, and two limits of the log: its priority
// and its line length.
TEST_F(CommsTest, ConnectOutsideDiscoveryAndInvalidConnectionType)
{
    useNetwork();
    std::unique_ptr<Comms> owner(new Comms());
    Comms& comms = *owner;
    EXPECT_EQ(comms.ConnectToServer_LocalWiFi(0), 0);
    EXPECT_TRUE(logged("Comms: Connect to server Bad STATE\n"));
    // With no connection type set the answer is false, and asking alone already records error 16.
    EXPECT_FALSE(comms.IsLocal());
    EXPECT_EQ(comms.GetLastError(), 16);
    EXPECT_TRUE(logged("Comms: Connection type invalid\n"));
    comms.SetLogPriority(3);
    s_log.clear();
    EXPECT_FALSE(comms.IsLocal());
    EXPECT_TRUE(s_log.empty()); // below the log priority nothing is formatted
    EXPECT_EQ(comms.GetErrorCount(), 2);

    // A line is cut to the 1023 characters of the log buffer.
    comms.SetLogPriority(1);
    s_log.clear();
    const std::string longText(3000, 'x');
    comms.CommsLog(1, "%s", longText.c_str());
    // The text of 3000 characters gives one shortened line; the rest is cut off and not carried
    // over into a second line.
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0], std::string(1023, 'x'));
}

} // namespace
} // namespace commstest
