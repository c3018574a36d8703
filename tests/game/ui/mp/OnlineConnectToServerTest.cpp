#include "tests/game/ui/mp/CreateJoinFixture.h"

#include "game/mp/CLobbySkin.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/OnlineConnectToServer.h"
#include "game/objects/GameRandom.h"
#include "game/shop/CGameSettings.h"
#include "tests/game/mp/CLobbySkinFixture.h"

#include <arpa/inet.h>
#include <fstream>
#include <poll.h>

namespace createjoin_test
{
namespace
{

using lobbytest::Byte;
using lobbytest::Player;
using lobbytest::Short;
using lobbytest::Str;
using Menus::OnlineConnectToServer;

const int kCreate[2] = {680, 560};
const int kBack[2] = {80, 560};

/// Game details from the game server: player index, map, type, players, time, score, aim assist,
/// detail 9 (friendly fire), friends-only.
Bytes GameInfo(int playerIndex, int map)
{
    return Bytes{MP_MESSAGE_GAME_INFO,
                 static_cast<unsigned char>(playerIndex),
                 static_cast<unsigned char>(map),
                 2,
                 4,
                 10,
                 15,
                 1,
                 1,
                 0};
}

/// Player details: slot 0 the server's "Hostess", slot 1 this player, the rest empty.
Bytes PlayerInfo()
{
    Bytes out{MP_MESSAGE_PLAYER_INFO};
    for (int slot = 0; slot < 12; ++slot)
    {
        const bool used = slot < 2;
        out.push_back(used ? 1 : 0);
        out.push_back(used ? static_cast<unsigned char>(slot) : 0xFF);
        out.push_back(static_cast<unsigned char>(slot));
        Bytes name(20, 0);
        const std::string text = slot == 0 ? "Hostess" : slot == 1 ? "Ann" : "";
        std::copy(text.begin(), text.end(), name.begin());
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

/// Push 50: the game server's address, its two ports and the room id.
Bytes ServerAssigned(int port2, int roomId)
{
    return lobbytest::Join({Str("127.0.0.1"), Short(1111), Short(port2), Int32(roomId)});
}

/// The game text of a set-parameters request body (type 33: the text's 16-bit length, the text).
std::string ParameterText(const Bytes& body)
{
    if (body.size() < 8)
        return "(short)";
    const std::size_t length = (body[6] << 8) | body[7];
    if (body.size() < 8 + length)
        return "(cut)";
    return std::string(body.begin() + 8, body.begin() + 8 + static_cast<long>(length));
}

class OnlineConnectToServerTest : public CreateJoinFixture
{
protected:
    void SetUp() override
    {
        CreateJoinFixture::SetUp();
        LobbyClock::Now() = 100000;
        ZT_API_SET_TIME_SOURCE(&LobbyClock::Read);
        m_online = std::make_unique<ZentraManager>();
        // The data folder is the working directory.
        std::ofstream("oconf.bar") << "PXI: 4242\r\nGAME_PARAM_COUNT: 6\r\nGAME_PARAM_TYPE: 1|1|1|1|1|1\r\n";
    }
    void TearDown() override
    {
        CloseAllScreens();
        if (m_mp->GetComms())
            m_mp->MP_EndCommunication();
        CreateJoinFixture::TearDown();
        m_online.reset();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }

    CLobbySkin& Skin() { return *m_online->m_lobby; }
    OnlineConnectToServer* Screen() const
    {
        return static_cast<OnlineConnectToServer*>(State("OnlineConnectToServer"));
    }

    /// One frame: the lobby client's work as the online manager does it, the scripted lobby's
    /// reading, then the transport and the UI.
    void LobbyFrame()
    {
        if (m_online->m_lobby)
            m_online->m_lobby->Update();
        m_server.Pump();
        NetFrame();
    }

    /// Frames until the scripted lobby holds a whole request; its body, or empty.
    Bytes NextRequest(int frames = 300)
    {
        Bytes body;
        for (int i = 0; i < frames; ++i)
        {
            m_server.Pump();
            if (m_server.NextPacket(body))
                return body;
            LobbyFrame();
            m_server.WaitReadable(1);
        }
        return Bytes();
    }

    /// The lobby sends a message; the client reads it within two frames.
    void Deliver(int type, const Bytes& fields = Bytes())
    {
        m_server.Send(::Frame(Message(type, fields)));
        CLobbySkin& skin = Skin();
        if (skin.m_pLobby && skin.m_pLobby->GetConnection() && skin.m_pLobby->GetConnection()->GetSocket())
        {
            pollfd item{skin.m_pLobby->GetConnection()->GetSocket()->GetDescriptor(), POLLIN, 0};
            poll(&item, 1, 2000);
        }
        LobbyFrame();
        LobbyFrame();
    }

    /// A new lobby client, connected and logged in as "Ann".
    void LogIn()
    {
        delete m_online->m_lobby;
        const std::string url = "socket://127.0.0.1:" + std::to_string(m_server.Port());
        m_online->m_lobby = new CLobbySkin(_FRIEND_LIST(), url.c_str(), "user-7", 4242, 7, "1.0.0o");
        Skin().SetOnlineState(LOBBY_CONNECTING, LOBBY_OFFLINE);
        Skin().IsHandleEventConnect();
        ASSERT_EQ(NextRequest().size(), 10u);
        Deliver(2);
        ASSERT_FALSE(NextRequest().empty()) << "the lobby login";
        Deliver(6, lobbytest::Join({Int32(0), Str("Ann"), Str("info")}));
        ASSERT_EQ(Skin().m_OnlineSubState, ONLINE_SUB_DONE);
    }

    /// Asks to join room 77 of "Bo" through the lobby, as the list screens do, and opens the screen.
    void AskToJoinAndOpen()
    {
        LogIn();
        Skin().SetOnlineState(LOBBY_LIST_ROOMS, LOBBY_IDLE);
        Skin().IsHandleEventFilterRoom_Condition();
        ASSERT_FALSE(NextRequest().empty());
        Deliver(129, Concat(Int32(0),
                            Concat(Int32(1), lobbytest::Join({Int32(77), Str("Bo"), Str("mi"), Byte(12),
                                                              Byte(0), Byte(1), Byte(0), Int32(1), Int32(0),
                                                              Str("1|2|10|15|1|12|0|0"), Int32(0)}))));
        Skin().SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
        char param[] = "0|0|0";
        Skin().IsHandleEventJoinRoom(0, 3, param);
        ASSERT_FALSE(NextRequest().empty());
        manager->PushMenu("OnlineConnectToServer", false);
        LobbyFrame();
    }

    /// Joins room 77 and opens the screen.
    void JoinAndOpen()
    {
        AskToJoinAndOpen();
        Deliver(16, lobbytest::Join({Int32(0), Int32(2), Player("Bo", 3), Player("Ann", 2)}));
        ASSERT_EQ(Skin().GetOnlineState(), LOBBY_IN_ROOM);
    }

    /// From a joined room: ready, the launch by the room's master, the game server assigned; then
    /// the transport finds `gameServer`, which answers its discovery. Returns this device's port.
    unsigned short ReachGameServer(commstest::RawPeer& gameServer)
    {
        JoinAndOpen();
        EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 27 03") << "ready";
        EXPECT_EQ(Text("txt_ConnectingToServer"), "s159");
        Deliver(40, Int32(0));
        Deliver(44);
        Deliver(50, ServerAssigned(gameServer.port(), 77));
        std::vector<unsigned short> from;
        for (int i = 0; i < 20 && from.empty(); ++i)
        {
            LobbyFrame();
            gameServer.receiveAll(&from);
        }
        EXPECT_FALSE(from.empty()) << "the transport looks for the game server";
        if (from.empty())
            return 0;
        gameServer.sendTo(from.front(),
                          commstest::datagram(false, 0, 0, 0, {commstest::deviceDetails("Hostess")}));
        for (int i = 0; i < 5; ++i)
            LobbyFrame();
        EXPECT_EQ(Screen()->GetStep(), OnlineConnectToServer::STEP_WAIT_DETAILS);
        return from.front();
    }

    void Send(commstest::RawPeer& from, unsigned short to, const Bytes& message)
    {
        from.sendTo(to, commstest::datagram(false, 0, 0, 0, {message}));
        for (int i = 0; i < 4; ++i)
            LobbyFrame();
    }

    LobbyTestServer m_server;
    std::unique_ptr<ZentraManager> m_online;
};

TEST_F(OnlineConnectToServerTest, CreatorReadiesRetriesARefusedLaunchRelaunchesOnAnotherMapAndLoads)
{
    LogIn();
    m_settings->m_iOnlineGameType = 1;
    m_settings->m_iOnlineMap = 2;
    m_settings->m_iOnlineTimeLimit = 10;
    m_settings->m_iOnlineScoreLimit = 15;
    m_settings->m_iOnlinePlayerLimit = 2;
    m_settings->m_iOnlineAimAssist = 1;
    m_settings->m_iOnlineFriendsOnly = 0;
    manager->PushMenu("OnlineAdvancedMenu", false);
    NetFrames(10);
    NetTap(kCreate[0], kCreate[1], 1);
    const Bytes create = NextRequest();
    const std::string text = "1|2|10|15|1|2|0|0";
    EXPECT_NE(std::search(create.begin(), create.end(), text.begin(), text.end()), create.end());
    ASSERT_EQ(Top(), "OnlineConnectToServer");
    Deliver(12, Concat(Int32(0), Int32(555)));
    ASSERT_EQ(Skin().m_role, 1);

    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 27 03") << "ready";
    EXPECT_TRUE(Visible("txt_ConnectingToServer"));
    EXPECT_EQ(Text("txt_ConnectingToServer"), "s1261");
    Deliver(40, Int32(0));
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 2A") << "every player is ready: launch";

    // Not all players ready after all: the creator launches again once they are.
    Deliver(43, Int32(16416));
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 2A");
    EXPECT_EQ(Skin().m_errorID, 0);

    // The lobby's game server belongs to another room: the launch failed without a start, so the
    // room gets its settings again on a map other than 2, and is launched again.
    Deliver(43, Int32(0));
    g_nRandomSeed = 3;
    Deliver(50, ServerAssigned(4000, 556));
    const Bytes parameters = NextRequest();
    ASSERT_GE(parameters.size(), 6u);
    EXPECT_EQ(parameters[5], 0x21) << "set parameters";
    const std::string again = ParameterText(parameters);
    ASSERT_EQ(again.size(), text.size());
    EXPECT_NE(again[2], '2');
    EXPECT_EQ(again.substr(0, 2) + again.substr(3), "1||10|15|1|2|0|0") << "only the map changes";
    EXPECT_EQ(std::string(1, static_cast<char>('0' + m_mp->m_map)), again.substr(2, 1));
    EXPECT_STREQ(Skin().m_currentRoom->gameParam, text.c_str()) << "until the lobby confirms";
    Deliver(34, Int32(0));
    EXPECT_STREQ(Skin().m_currentRoom->gameParam, again.c_str());
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 2A");

    // The match starts on the room's game server; its details arrive player details first.
    commstest::RawPeer gameServer;
    Deliver(43, Int32(0));
    Deliver(50, ServerAssigned(gameServer.port(), 555));
    std::vector<unsigned short> from;
    for (int i = 0; i < 20 && from.empty(); ++i)
    {
        LobbyFrame();
        gameServer.receiveAll(&from);
    }
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(m_mp->m_map, -1) << "the details were reset for the match";
    gameServer.sendTo(from.front(),
                      commstest::datagram(false, 0, 0, 0, {commstest::deviceDetails("Hostess")}));
    NetFrames(4);
    calls().clear();
    Send(gameServer, from.front(), PlayerInfo());
    EXPECT_TRUE(CallsStarting("start ").empty()) << "the game details are still missing";
    Send(gameServer, from.front(), GameInfo(1, 3));
    EXPECT_EQ(CallsStarting("start "), std::vector<std::string>{"start MP_PoliceStation.lvc"});
    EXPECT_EQ(m_mp->GetComms()->GetState(), COMMS_STATE_INGAME);
    EXPECT_EQ(m_mp->m_localPlayerIndex, 1);
    EXPECT_EQ(m_mp->m_gameType, 2);
    EXPECT_EQ(m_mp->m_maxPlayers, 4);
    EXPECT_EQ(m_mp->m_timeLimit, 10);
    EXPECT_EQ(m_mp->m_scoreLimit, 15);
    EXPECT_EQ(std::string(m_mp->m_playerDetails[0].nickname), "Hostess");
    EXPECT_EQ(m_mp->m_playerDetails[1].team, 0);
}

TEST_F(OnlineConnectToServerTest, JoinerWaitsForTheStartAndTakesOnlyTheGameServersDetails)
{
    commstest::RawPeer gameServer;
    const unsigned short client = ReachGameServer(gameServer);
    ASSERT_NE(client, 0);
    calls().clear();
    // A third device sends details of its own: nothing of it is taken.
    commstest::RawPeer third;
    third.sendTo(client, commstest::datagram(false, 0, 0, 0, {GameInfo(5, 0), PlayerInfo()}));
    NetFrames(4);
    EXPECT_NE(m_mp->m_localPlayerIndex, 5);
    EXPECT_TRUE(CallsStarting("start ").empty());
    Send(gameServer, client, GameInfo(1, 2));
    EXPECT_TRUE(CallsStarting("start ").empty()) << "the player details are still missing";
    Send(gameServer, client, PlayerInfo());
    EXPECT_EQ(CallsStarting("start "), std::vector<std::string>{"start MP_latinodistrict.lvc"});
    EXPECT_EQ(m_mp->m_map, 2);
    EXPECT_EQ(m_mp->m_localPlayerIndex, 1);
    EXPECT_FALSE(m_mp->m_stillInRoom);
}

TEST_F(OnlineConnectToServerTest, GameServerRefusalsAndALostServerEndInTheirDialogOutsideTheRoom)
{
    struct Case
    {
        const char* name;
        Bytes message; // empty: the transport loses the game server
        int kind;
    };
    const Case cases[] = {
        {"server full", Bytes{MP_MESSAGE_SERVER_FULL}, 22},
        {"server quits", Bytes{MP_MESSAGE_QUIT}, 21},
        {"map outside the tables", GameInfo(1, 7), 20},
        {"player index outside the slots", GameInfo(12, 1), 20},
        {"server lost", Bytes(), 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commstest::RawPeer gameServer;
        const unsigned short client = ReachGameServer(gameServer);
        ASSERT_NE(client, 0);
        m_mp->m_stillInRoom = true;
        if (c.message.empty())
        {
            Comms* comms = m_mp->GetComms();
            comms->RemoveDevice(comms->GetDeviceIdxFromMenu(0));
            NetFrames(3);
        }
        else
        {
            Send(gameServer, client, c.message);
        }
        EXPECT_EQ(ConfirmKind(), c.kind);
        EXPECT_FALSE(m_mp->m_stillInRoom);
        EXPECT_NE(m_mp->m_map, 7);
        EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 13") << "leave the room";
        EXPECT_TRUE(CallsStarting("start ").empty());
        CloseAllScreens();
        m_mp->MP_EndCommunication();
    }
}

// The game server is assigned while no descriptor the transport can watch is left: the socket
// cannot be opened, the failure is logged as an error and the screen leaves the room with the
// connection failed dialog instead of waiting for details that cannot come.
TEST_F(OnlineConnectToServerTest, AConnectionThatCannotOpenItsSocketEndsInItsDialogOutsideTheRoom)
{
    commstest::RawPeer gameServer;
    JoinAndOpen();
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 27 03") << "ready";
    Deliver(40, Int32(0));
    Deliver(44);
    m_mp->m_stillInRoom = true;
    vitrel::test::LogCapture log;
    {
        commstest::LowDescriptorsTaken exhausted;
        ASSERT_TRUE(exhausted.active);
        Deliver(50, ServerAssigned(gameServer.port(), 77));
    }
    NetFrames(3);
    EXPECT_EQ(ConfirmKind(), 20);
    EXPECT_FALSE(m_mp->m_stillInRoom);
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 13") << "leave the room";
    EXPECT_TRUE(gameServer.receiveAll().empty()) << "nothing was sent to the game server";
    bool logged = false;
    for (const auto& entry : log.entries)
        logged = logged || (entry.level == vitrel::ELL_ERROR &&
                            entry.text.find("OnlineConnectToServer: the connection to the game server") == 0);
    EXPECT_TRUE(logged);
    CloseAllScreens();
    m_mp->MP_EndCommunication();
}

TEST_F(OnlineConnectToServerTest, ARoomThatRefusesTheJoinShowsItsDialog)
{
    struct Case
    {
        int error;
        int kind;
    };
    const Case cases[] = {{16398, 22}, {16399, 21}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        AskToJoinAndOpen();
        Deliver(16, Int32(c.error));
        EXPECT_EQ(ConfirmKind(), c.kind);
        EXPECT_EQ(Skin().m_errorID, 0) << "the lobby client went back";
        CloseAllScreens();
    }
}

TEST_F(OnlineConnectToServerTest, ADroppedConnectionMarkIsLoweredOnFocusAndWhenTheGameStarts)
{
    JoinAndOpen();
    // A mark left from a connection that dropped before this screen: lowered when it gains focus.
    Skin().m_bConnectionDropped = true;
    Screen()->LostFocus();
    Screen()->GotFocus();
    EXPECT_FALSE(Skin().m_bConnectionDropped);

    // A mark raised while the room waited for its launch: lowered once the game has started.
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 27 03") << "ready";
    Skin().m_bConnectionDropped = true;
    Deliver(40, Int32(0));
    Deliver(44);
    EXPECT_TRUE(Skin().m_bConnectionDropped) << "still waiting for the start";
    commstest::RawPeer gameServer;
    Deliver(50, ServerAssigned(gameServer.port(), 77));
    EXPECT_EQ(Screen()->GetStep(), OnlineConnectToServer::STEP_CONNECT);
    EXPECT_FALSE(Skin().m_bConnectionDropped);
}

TEST_F(OnlineConnectToServerTest, BackLeavesTheRoomAndEndsTheTransport)
{
    JoinAndOpen();
    m_mp->m_stillInRoom = true;
    m_mp->MP_BeginCommunication();
    calls().clear();
    NetTap(kBack[0], kBack[1], 1);
    EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{"play sfx_menu_back"});
    EXPECT_TRUE(Screens().empty());
    EXPECT_FALSE(m_mp->m_stillInRoom);
    EXPECT_EQ(m_mp->GetComms(), nullptr);
    Bytes request;
    do
        request = NextRequest();
    while (!request.empty() && ToHex(request) != "01 02 00 00 00 13");
    EXPECT_EQ(ToHex(request), "01 02 00 00 00 13");
}

} // namespace
} // namespace createjoin_test
