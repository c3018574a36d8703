// The shared match clock, render delay, position histories, interpolation and the connectivity
// watch, with an injected clock.
#include "tests/engine/video/LogCapture.h"
#include "tests/game/mp/MpMatchTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mptest;
using commstest::Bytes;
using commstest::RawPeer;
using Position = MpPlayer::PlayerPosition;

namespace
{

std::vector<int> times(const std::vector<Position>& history)
{
    std::vector<int> out;
    for (const Position& p : history)
        out.push_back(p.time);
    return out;
}

TEST(InsertSortedTest, KeepsTimeOrderAndTrims)
{
    struct Case
    {
        const char* what;
        std::vector<int> before;
        int time;
        int result;
        std::vector<int> after;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 100, 0, {100}},
        {"newer", {100, 166}, 232, 0, {100, 166, 232}},
        {"late arrival between", {100, 166, 232}, 150, 1, {100, 150, 166, 232}},
        {"between the last two", {100, 166, 232}, 200, 2, {100, 166, 200, 232}},
        {"older than the oldest", {100, 166}, 50, -1, {100, 166}},
        {"a time already present", {100, 166, 232}, 166, -1, {100, 166, 232}},
        {"same as the newest", {100, 166}, 166, -1, {100, 166}},
    };
    for (const Case& c : cases)
    {
        std::vector<Position> history;
        for (int t : c.before)
            history.push_back({0.0f, 0.0f, 0.0f, t});
        EXPECT_EQ(MpManager::insertSorted(history, {1.0f, 2.0f, 3.0f, c.time}, 64), c.result) << c.what;
        EXPECT_EQ(times(history), c.after) << c.what;
    }

    // 63 samples and a newer one: the oldest goes, 63 stay (at most maximum - 1 after each call).
    std::vector<Position> full;
    for (int i = 0; i < 63; ++i)
        full.push_back({0.0f, 0.0f, 0.0f, 1000 + i * 66});
    EXPECT_EQ(MpManager::insertSorted(full, {0.0f, 0.0f, 0.0f, 99999}, 64), 0);
    ASSERT_EQ(full.size(), 63u);
    EXPECT_EQ(full.front().time, 1066);
    EXPECT_EQ(full.back().time, 99999);
}

class SyncFixture : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        s_pushed.clear();
        s_fps = 30;
        s_wlan = true;
        SMpShellServices services;
        services.getTime = [] { return s_now; };
        services.getCurrentGameStateKind = [] { return s_kind; };
        services.pushConnectionLost = [](int kind) { s_pushed.push_back(kind); };
        services.getFps = [] { return s_fps; };
        services.isWLanEnabled = [] { return s_wlan; };
        MP_InstallShellServices(services);
    }

    /// Match time `matchTime` now.
    void setMatchTime(int matchTime) { mp.m_matchClockZero = s_now - matchTime; }

    static std::vector<int> s_pushed;
    static int s_fps;
    static bool s_wlan;
};

std::vector<int> SyncFixture::s_pushed;
int SyncFixture::s_fps = 30;
bool SyncFixture::s_wlan = true;

TEST_F(SyncFixture, RenderDelayFollowsTheRoundTrip)
{
    makePlayers(2, 0);
    mp.m_playerDetails[1].device = 4;
    // min(310, (rtt + 100) / 2 + 75), integer division.
    struct Case
    {
        unsigned roundTrip;
        int delay;
    };
    for (const Case& c :
         {Case{60, 155}, Case{400, 310}, Case{0, 125}, Case{61, 155}, Case{370, 310}, Case{369, 309}})
    {
        mp.MP_SetRenderDelay(4, c.roundTrip);
        EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_renderDelay, c.delay) << c.roundTrip;
    }
}

// Samples at 100, 166 and 232 (x 0, 66, 132): where participant 1 is drawn by render time.
TEST_F(SyncFixture, NextRenderPositionInterpolatesAroundTheRenderTime)
{
    makePlayers(2, 0);
    MpPlayer* player = mp.GetMpPlayerByIndex(1);
    objects[1]->SetPosition(vector3df(-5.0f, 0.0f, 0.0f));
    struct Case
    {
        const char* what;
        int renderTime;
        float x;
        int extrapolations;
        int disconnects;
    };
    const std::vector<Case> cases = {
        {"between the last two: (p232 x 34 + p166 x 32) / 66", 200, 100.0f, 0, 0},
        {"on a sample", 166, 66.0f, 0, 0},
        {"between the first two", 133, 33.0f, 0, 0},
        {"before every sample: the object stays", 99, -5.0f, 0, 0},
        {"59 ms past the newest extrapolates (no velocity yet: the newest)", 291, 132.0f, 1, 0},
        {"60 ms past the newest counts a disconnect", 292, -5.0f, 0, 1},
        {"render time 0", 0, -5.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        player->m_receivedPositions = {{0, 0, 0, 100}, {66, 0, 0, 166}, {132, 0, 0, 232}};
        player->m_extrapolationCount = player->m_disconnectCount = 0;
        player->m_lastRenderTime = 0;
        player->m_renderDelay = 155;
        setMatchTime(c.renderTime + 155);
        const vector3df at = mp.GetNextRenderPosition(1);
        EXPECT_FLOAT_EQ(at.X, c.x) << c.what;
        EXPECT_EQ(player->m_extrapolationCount, c.extrapolations) << c.what;
        EXPECT_EQ(player->m_disconnectCount, c.disconnects) << c.what;
    }

    // Two samples only: the object's own position.
    player->m_receivedPositions = {{0, 0, 0, 100}, {66, 0, 0, 166}};
    setMatchTime(130 + 155);
    EXPECT_FLOAT_EQ(mp.GetNextRenderPosition(1).X, -5.0f);

    // A dead player past its samples is not counted as disconnected.
    player->m_receivedPositions = {{0, 0, 0, 100}, {66, 0, 0, 166}, {132, 0, 0, 232}};
    player->m_dead = true;
    setMatchTime(400 + 155);
    mp.GetNextRenderPosition(1);
    EXPECT_EQ(player->m_disconnectCount, 0);
}

TEST_F(SyncFixture, RespawnsSnapInsteadOfSliding)
{
    makePlayers(2, 0);
    MpPlayer* player = mp.GetMpPlayerByIndex(1);
    player->m_renderDelay = 0;
    // Samples 401 apart: the newer one, no sliding across the map; 400 apart still interpolates.
    player->m_receivedPositions = {{0, 0, 0, 100}, {0, 0, 0, 166}, {401, 0, 0, 232}};
    setMatchTime(200);
    EXPECT_FLOAT_EQ(mp.GetNextRenderPosition(1).X, 401.0f);
    player->m_receivedPositions = {{0, 0, 0, 100}, {0, 0, 0, 166}, {396, 0, 0, 232}};
    EXPECT_FLOAT_EQ(mp.GetNextRenderPosition(1).X, 204.0f); // 396 x 34 / 66

    // Before the respawn time, or on a sample older than it: the respawn position.
    player->m_respawnTime = 180;
    player->m_respawnPosition = vector3df(7.0f, 7.0f, 7.0f);
    setMatchTime(170);
    EXPECT_FLOAT_EQ(mp.GetNextRenderPosition(1).X, 7.0f);
    setMatchTime(200);
    EXPECT_FLOAT_EQ(mp.GetNextRenderPosition(1).X, 7.0f);
    // Once the samples are newer than the respawn, the respawn position is cleared.
    player->m_respawnTime = 150;
    EXPECT_FLOAT_EQ(mp.GetNextRenderPosition(1).X, 204.0f);
    EXPECT_FLOAT_EQ(player->m_respawnPosition.X, 0.0f);
}

// Velocity of the last segment over the frame since the last render time.
TEST_F(SyncFixture, VelocityOfTheLastSegment)
{
    makePlayers(2, 0);
    MpPlayer* player = mp.GetMpPlayerByIndex(1);
    struct Case
    {
        const char* what;
        std::vector<Position> history;
        int lastRenderTime;
        int renderTime;
        float x;
    };
    const std::vector<Case> cases = {
        {"66 units over 66 ms, 10 ms", {{0, 0, 0, 166}, {66, 0, 0, 232}}, 200, 210, 10.0f},
        {"no last render time", {{0, 0, 0, 166}, {66, 0, 0, 232}}, 0, 210, 0.0f},
        {"one sample", {{66, 0, 0, 232}}, 200, 210, 0.0f},
        {"a respawn between them", {{0, 0, 0, 166}, {401, 0, 0, 232}}, 200, 210, 0.0f},
        {"400.5 apart is a respawn, untruncated", {{0, 0, 0, 166}, {400.5f, 0, 0, 232}}, 200, 210, 0.0f},
        {"400 apart is a move", {{0, 0, 0, 166}, {400, 0, 0, 232}}, 200, 210, 400.0f * 10.0f / 66.0f},
        {"equal times", {{0, 0, 0, 232}, {66, 0, 0, 232}}, 200, 210, 0.0f},
        {"render time before the last one", {{0, 0, 0, 166}, {66, 0, 0, 232}}, 200, 190, 0.0f},
    };
    for (const Case& c : cases)
    {
        player->m_receivedPositions = c.history;
        player->m_lastRenderTime = c.lastRenderTime;
        EXPECT_FLOAT_EQ(mp.MP_GetVelocity(1, c.renderTime).X, c.x) << c.what;
    }
}

// At 30 frames per second: more than 30 extrapolations in a 2-second window mark a player low,
// more than 30 disconnects bad; the server kicks a player bad for more than 8000 ms.
TEST_F(SyncFixture, ServerJudgesAndKicksABadLink)
{
    makePlayers(3, 0);
    startServer();
    RawPeer one, two;
    ASSERT_EQ(joinPeer(one, "One"), 1);
    ASSERT_EQ(joinPeer(two, "Two"), 2);
    MpPlayer* p1 = mp.GetMpPlayerByIndex(1);
    MpPlayer* p2 = mp.GetMpPlayerByIndex(2);
    struct Case
    {
        int extrapolations;
        int disconnects;
        int state;
    };
    for (const Case& c : {Case{30, 0, 0}, Case{31, 0, 1}, Case{0, 30, 0}, Case{31, 31, 2}})
    {
        s_now += 2001;
        p1->m_extrapolationCount = c.extrapolations;
        p1->m_disconnectCount = c.disconnects;
        p1->m_badSince = 0;
        mp.ComputeConnectivityState();
        EXPECT_EQ(p1->m_connectivityState, c.state) << c.extrapolations << " " << c.disconnects;
        EXPECT_EQ(p1->m_extrapolationCount + p1->m_disconnectCount, 0);
    }
    // A window not yet 2000 ms old is left alone.
    p2->m_connectivityWindowStart = s_now;
    p2->m_disconnectCount = 50;
    s_now += 2000;
    mp.ComputeConnectivityState();
    EXPECT_EQ(p2->m_connectivityState, 0);
    EXPECT_EQ(p2->m_disconnectCount, 50);

    // Player 1 bad since now: kept at 8000 ms, kicked after.
    const int badSince = p1->m_badSince;
    ASSERT_NE(badSince, 0);
    s_now = badSince + 8000;
    mp.HandleConnectivityState();
    EXPECT_TRUE(mp.GetComms()->IsDeviceConnected(1));
    s_now = badSince + 8001;
    mp.HandleConnectivityState();
    EXPECT_FALSE(mp.GetComms()->IsDeviceConnected(1));
    EXPECT_TRUE(mp.GetComms()->IsDeviceConnected(2));
    EXPECT_TRUE(s_pushed.empty());
}

// A client judges by the first other assigned player: bad shows the warning and starts an
// 8-second countdown (a step per 950 ms); at 0 it leaves with the connection-lost state.
TEST_F(SyncFixture, ClientLeavesAfterTheBadConnectivityCountdown)
{
    makePlayers(3, 1);
    RawPeer host(port, true);
    startClient(host, m_clientPort);
    mp.m_playerDetails[0].device = 0;
    mp.m_playerDetails[1].device = 5;
    MpPlayer* server = mp.GetMpPlayerByIndex(0);
    server->m_connectivityState = 2;
    mp.HandleConnectivityState();
    EXPECT_TRUE(mp.m_badConnectivity);
    EXPECT_EQ(mp.m_badConnectivityCountdown, 8);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"warning on"}));
    for (int step = 7; step >= 0; --step)
    {
        s_now += 951;
        mp.ComputeConnectivityState();
        EXPECT_EQ(mp.m_badConnectivityCountdown, step);
        server->m_connectivityState = 2; // the window judged again
        if (step > 0)
            mp.HandleConnectivityState();
    }
    EXPECT_TRUE(s_pushed.empty());
    mp.HandleConnectivityState();
    EXPECT_EQ(s_pushed, (std::vector<int>{24}));
    EXPECT_EQ(mp.m_badConnectivityCountdown, -1);
    EXPECT_FALSE(mp.m_badConnectivity);

    // Recovered: flags off and the warning hidden.
    s_pushed.clear();
    hud.calls.clear();
    server->m_connectivityState = 1;
    mp.HandleConnectivityState();
    EXPECT_TRUE(mp.m_lowConnectivity);
    server->m_connectivityState = 0;
    mp.HandleConnectivityState();
    EXPECT_FALSE(mp.m_lowConnectivity);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"warning off"}));

    // Wireless LAN off: connection lost at once.
    s_wlan = false;
    mp.HandleConnectivityState();
    EXPECT_EQ(s_pushed, (std::vector<int>{24}));
}

// A client that lost every device (the server) leaves; kind 27 when the server dropped it.
TEST_F(SyncFixture, ClientWithoutTheServerLeaves)
{
    makePlayers(2, 1);
    RawPeer host(port, true);
    startClient(host, m_clientPort);
    mp.GetComms()->RemoveDevice(0);
    mp.m_bKickedByServer = true;
    mp.HandleConnectivityState();
    EXPECT_EQ(s_pushed, (std::vector<int>{27}));
    EXPECT_FALSE(mp.m_bKickedByServer);
    mp.HandleConnectivityState();
    EXPECT_EQ(s_pushed, (std::vector<int>{27, 24}));
}

TEST(BackgroundTest, MoreThanEightSecondsAwayIsADisconnect)
{
    MpManager mp;
    EXPECT_FALSE(mp.EstimateDisconnectIfInBackground(8000));
    EXPECT_TRUE(mp.EstimateDisconnectIfInBackground(8001));
}

// --- Join sync --------------------------------------------------------------------------------------

class JoinSyncTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        makePlayers(2, 0);
        startServer();
        device = joinPeer(peer, "Peer");
        ASSERT_EQ(device, 1);
        peer.receiveAll();
    }

    /// One server frame 67 ms after the last: the clock request it sends, or -1.
    int frame()
    {
        s_now += 67;
        mp.GetComms()->update();
        mp.MP_HandleIncomingMessages();
        mp.MP_ServerSyncPlayers();
        seen = received(peer);
        for (const Bytes& message : seen)
            if (message[0] == MP_MESSAGE_REQ_CLOCK)
                return message[1];
        return -1;
    }

    void answer(int index, int clientClock)
    {
        Bytes clock{MP_MESSAGE_CLOCK, static_cast<unsigned char>(index)};
        putBE32(clock, clientClock);
        peer.sendTo(port, commstest::datagram(false, m_sequence++, 0, 0, {clock}));
    }

    RawPeer peer;
    int device = -1;
    /// The messages the peer received in the last frame.
    std::vector<Bytes> seen;
};

// The client's player state starts 50 clock requests 66 ms apart and twenty frames more; the
// fastest exchange sets the client's clock and render delay, then it is admitted.
TEST_F(JoinSyncTest, FastestExchangeSetsTheClockAndAdmits)
{
    Bytes state{MP_MESSAGE_PLAYER_STATE, 1};
    putBE32(state, 900);
    deliver(peer, {state});
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_experience, 900);
    // Everybody learns the player's experience.
    const std::vector<Bytes> echoed = received(peer, MP_MESSAGE_PLAYER_STATE);
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0], Bytes({17, 1, 0, 0, 0x03, 0x84}));

    int chosenSend = 0;
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ(frame(), i);
        const int sent = mp.MP_GetMatchTime();
        // Request 10 comes back in 40 ms, the others in 100 ms; request 20 is never answered.
        const int roundTrip = i == 10 ? 40 : 100;
        if (i == 20)
            continue;
        s_now += roundTrip;
        answer(i, 5000);
        mp.GetComms()->update();
        mp.MP_HandleIncomingMessages();
        s_now -= roundTrip; // the next frame is counted from the request
        if (i == 10)
            chosenSend = sent;
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(frame(), -1);
    EXPECT_FALSE(mp.m_deviceSynced[device]);
    peer.receiveAll();
    frame();
    EXPECT_TRUE(mp.m_deviceSynced[device]);
    EXPECT_TRUE(mp.m_clientReady[device]);
    EXPECT_EQ(mp.m_syncCounter[device], -1);

    // What the admission sends follows the frame's resends of earlier reliable datagrams.
    std::vector<int> types;
    Bytes timeSync, startGame;
    bool admission = false;
    for (const Bytes& message : seen)
    {
        admission = admission || message[0] == MP_MESSAGE_TIMESYNC;
        if (!admission || message[0] == MP_MESSAGE_PING || message[0] == MP_MESSAGE_PINGS ||
            message[0] == MP_MESSAGE_ACK)
            continue;
        types.push_back(message[0]);
        if (message[0] == MP_MESSAGE_TIMESYNC)
            timeSync = message;
        if (message[0] == MP_MESSAGE_START_GAME)
            startGame = message;
    }
    EXPECT_EQ(types, (std::vector<int>{MP_MESSAGE_TIMESYNC, MP_MESSAGE_START_GAME, MP_MESSAGE_NEW_PLAYER,
                                       MP_MESSAGE_GAME_STATE, MP_MESSAGE_PLAYER_INFO}));
    // Round trip 40; offset = midpoint of send and receive on the match clock less the client's
    // clock: (sent + 20) - 5000.
    Bytes expectedSync{MP_MESSAGE_TIMESYNC};
    putBE32(expectedSync, 40);
    putBE32(expectedSync, chosenSend + 20 - 5000);
    EXPECT_EQ(timeSync, expectedSync);
    EXPECT_EQ(mp.GetComms()->GetDeviceRtt(device), 40);
    // Render delay (40 + 100) / 2 + 75 = 145; the start delay is the match time of the admission.
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_renderDelay, 145);
    ASSERT_EQ(startGame.size(), 13u);
    EXPECT_EQ(Bytes(startGame.begin() + 5, startGame.begin() + 9), Bytes({0, 0, 0, 145}));
    Bytes startDelay;
    putBE32(startDelay, mp.m_startDelay);
    EXPECT_EQ(Bytes(startGame.begin() + 9, startGame.end()), startDelay);
    EXPECT_GT(mp.m_startDelay, 0);
}

// A client that answers no clock request is removed after the sync window.
// A host that leaves tells its joined player, and sends nothing to its own device slot: leaving is
// no failure to log.
TEST_F(JoinSyncTest, ALeavingHostTellsItsPlayerAndLogsNoFailure)
{
    vitrel::test::LogCapture lines;
    mp.MP_QuitMultiplayerGame();
    EXPECT_EQ(received(peer, MP_MESSAGE_QUIT).size(), 1u);
    for (const vitrel::test::LogCapture::SEntry& entry : lines.entries)
        EXPECT_EQ(entry.text.find("Send Quit message failed"), std::string::npos) << entry.text;
}

TEST_F(JoinSyncTest, SilentClientIsRemoved)
{
    Bytes state{MP_MESSAGE_PLAYER_STATE, 1, 0, 0, 0, 0};
    deliver(peer, {state});
    for (int i = 0; i < 70; ++i)
        frame();
    EXPECT_TRUE(mp.GetComms()->IsDeviceConnected(device));
    frame();
    EXPECT_FALSE(mp.GetComms()->IsDeviceConnected(device));
    EXPECT_FALSE(mp.m_deviceSynced[device]);
}

// The client's side: its player state starts the sync, the time sync sets its clock, the start
// message lets it in.
TEST_F(SyncFixture, ClientSyncsFromTheServersMessages)
{
    makePlayers(2, 1);
    RawPeer host(port, true);
    startClient(host, m_clientPort);
    mp.GetMpPlayerByIndex(1)->m_experience = 0;
    EXPECT_FALSE(mp.MP_ClientSync());
    const std::vector<Bytes> sent = received(host, MP_MESSAGE_PLAYER_STATE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][1], 1);

    // A clock request is answered with the index and the client's clock.
    host.sendTo(m_clientPort, commstest::datagram(false, 1, 0, 0, {{MP_MESSAGE_REQ_CLOCK, 7}}));
    mp.GetComms()->update();
    EXPECT_FALSE(mp.MP_ClientSync());
    Bytes expectedClock{MP_MESSAGE_CLOCK, 7};
    putBE32(expectedClock, s_now);
    EXPECT_EQ(received(host, MP_MESSAGE_CLOCK), std::vector<Bytes>{expectedClock});

    Bytes timeSync{MP_MESSAGE_TIMESYNC};
    putBE32(timeSync, 40);
    putBE32(timeSync, -90000);
    host.sendTo(m_clientPort, commstest::datagram(false, 2, 0, 0, {timeSync}));
    mp.GetComms()->update();
    EXPECT_FALSE(mp.MP_ClientSync());
    EXPECT_EQ(mp.m_matchClockZero, 90000);
    EXPECT_EQ(mp.MP_GetMatchTime(), s_now - 90000);
    EXPECT_EQ(mp.GetComms()->GetDeviceRtt(0), 40);

    host.sendTo(
        m_clientPort,
        commstest::datagram(false, 3, 0, 0, {{MP_MESSAGE_START_GAME, 0, 0, 0, 1, 0, 0, 0, 145, 0, 0, 0, 9}}));
    mp.GetComms()->update();
    EXPECT_TRUE(mp.MP_ClientSync());
}

// Positions: a client sends its newest drawn sample; the server sends every assigned player's in
// one datagram of 13 + 15 x players bytes to every admitted device.
TEST_F(SyncFixture, PositionDatagramsCarryTheNewestDrawnSamples)
{
    makePlayers(3, 0);
    startServer();
    RawPeer one;
    ASSERT_EQ(joinPeer(one, "One"), 1);
    mp.m_deviceSynced[1] = true;
    game.localPitch = 20.0f;
    objects[0]->ChangeZone(game.zones[19].get());
    objects[0]->SetRotation(vector3df(0.0f, 0.0f, 180.0f));
    mp.GetMpPlayerByIndex(0)->m_actionBits = 0x11;
    mp.GetMpPlayerByIndex(0)->m_renderedPositions = {{9, 9, 9, 10}, {1.0f, -2.5f, 0.0f, 256}};
    mp.GetMpPlayerByIndex(1)->m_renderedPositions = {{0.0f, 0.0f, 1.0f, 300}};
    mp.GetMpPlayerByIndex(1)->m_aimPitch = -31.0f;
    one.receiveAll();
    mp.MP_InitPositionsMessage();
    mp.MP_ServerSendPositionsMessage();
    const std::vector<Bytes> datagrams = one.receiveAll();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0].size(), 13u + 2 * 15);
    EXPECT_EQ(datagrams[0][0], 0); // unreliable
    // Player 0 in zone 19 (bits 0-3 = 3, bit 4 in the pitch byte), yaw 180 -> 127, pitch 20 -> 55.
    EXPECT_EQ(messagesOf(datagrams[0])[0],
              Bytes({21, 0, 0, 1, 0, 0x30, 0x11, 0x3C, 0x00, 0xC1, 0x00, 0, 0, 127, 0x80 | 55}));
    // Player 1 outside every zone is sent in zone 0, pitch -31 -> -15 + 45 = 30.
    EXPECT_EQ(messagesOf(datagrams[0])[1],
              Bytes({21, 0, 0, 1, 0x2C, 0x01, 0, 0, 0, 0, 0, 0x3C, 0x00, 0, 30}));
}

} // namespace

namespace
{

// A client sends its newest drawn sample to the server; while graphics reload, the same with the
// match time + 15000 ms, at most once per 1000 ms. Nothing without a drawn sample.
TEST_F(SyncFixture, ClientSendsItsOwnPositionAndTheFakeOne)
{
    makePlayers(2, 1);
    RawPeer host(port, true);
    startClient(host, m_clientPort);
    game.localPitch = -4.0f;
    mp.MP_ClientSendPositionsMessage();
    EXPECT_TRUE(received(host, MP_MESSAGE_POSITION).empty());

    objects[1]->ChangeZone(game.zones[2].get());
    mp.GetMpPlayerByIndex(1)->m_renderedPositions = {{0.0f, 0.0f, 1.0f, 300}};
    mp.MP_ClientSendPositionsMessage();
    // Player 1 in zone 2, pitch -4 -> -2 + 45 = 43.
    const Bytes real{21, 0, 0, 0x01, 0x2C, 0x21, 0, 0, 0, 0, 0, 0x3C, 0x00, 0, 43};
    EXPECT_EQ(received(host, MP_MESSAGE_POSITION), std::vector<Bytes>{real});

    Bytes fake = real;
    fake[3] = 0x3B; // 300 + 15000 = 0x3BC4
    fake[4] = 0xC4;
    mp.MP_ClientFAKESendPositionsMessage();
    s_now += 999;
    mp.MP_ClientFAKESendPositionsMessage();
    EXPECT_EQ(received(host, MP_MESSAGE_POSITION), std::vector<Bytes>{fake});
    s_now += 1;
    mp.MP_ClientFAKESendPositionsMessage();
    EXPECT_EQ(received(host, MP_MESSAGE_POSITION), std::vector<Bytes>{fake});
}

} // namespace
