/*
 * Takes a lobby skin from a launched or joined room to the assigned game server and back, with
 * scripted server messages as input and the skin's fields as the result. Launch makes the player
 * master of room 555 and JoinRoom makes it a member of room 77; the tests then push numbered
 * messages through Deliver and read state, sub-state, error id and player list. Time limits are
 * reached by moving LobbyClock and then updating, so nothing waits for real seconds. Loops that
 * launch again first reset m_skin, because LogIn builds a skin only when there is none. Two tests
 * give the skin to a ZentraManager, after which the fixture's helpers no longer reach it.
 */
#include "tests/game/mp/CLobbySkinFixture.h"

#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/ZentraManager.h"
#include "tests/game/mp/CommsTestSupport.h"

#include <cstring>

namespace lobbytest
{
namespace
{

const std::string kLocalhost = "127.0.0.1";

/// Push 50: the game server's address, its two ports and the room id.
Bytes ServerAssigned(const std::string& address, int port1, int port2, int roomId)
{
    // Ports go out as 16 bits, high byte first, so 1111 becomes 04 57. The room id has to stay
    // last: a test removes it by cutting four bytes off the end.
    return Join({Str(address), Short(port1), Short(port2), Int32(roomId)});
}

// Both helpers return void because gtest's ASSERT macros can only be used in functions that do.
class CLobbySkinLaunchTest : public CLobbySkinTest
{
protected:
    /// A logged-in master of room 555 whose launch the lobby has acknowledged.
    void Launch()
    {
        LogIn();
        CreateRoom(555);
        // The state is set before the handler runs, with the room as back state, the same order
        // the fixture uses for its requests.
        m_skin->SetOnlineState(LOBBY_LAUNCHING, LOBBY_IN_ROOM);
        m_skin->IshandleEventLaunch();
        // Type 0x2A is 42, sent without fields. Reading it here also takes it off the server's
        // queue, so the next NextRequest in a test sees a later packet.
        EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 2A");
        // The clock moves between request and answer, so the check on m_launchTime shows that the
        // time is taken when 43 is handled (kStart + 20), not when 42 was sent (kStart).
        LobbyClock::Now() = kStart + 20;
        Deliver(43, Int32(0));
        ASSERT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
        ASSERT_EQ(m_skin->m_launchTime, kStart + 20);
    }

    /// A logged-in player who joined room 77 with `players` other players.
    void JoinRoom(int players = 1)
    {
        LogIn();
        // The answer is a count of one and one room record, starting with id 77 and the master's
        // name. It has to come before the join, whose arguments carry no room id.
        ListRooms(129, Concat(Int32(1), Join({Int32(77), Str("Bo"), Str("mi"), Byte(12), Byte(0), Byte(1),
                                              Byte(0), Int32(1), Int32(0), Str("1|2"), Int32(0)})));
        m_skin->SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
        char param[] = "p";
        m_skin->IsHandleEventJoinRoom(0, 3, param);
        ASSERT_FALSE(NextRequest().empty());
        // The count includes the local player. With players = 3 it is 4 and the records are Bo,
        // P1, P2, Ann, so Ann's index equals `players` and Bo is at 0.
        Bytes fields = Int32(players + 1);
        for (int i = 0; i < players; ++i)
            fields = Concat(fields, Player(i == 0 ? "Bo" : "P" + std::to_string(i), 2));
        fields = Concat(fields, Player("Ann", 2));
        Deliver(16, Concat(Int32(0), fields));
        ASSERT_EQ(m_skin->GetOnlineState(), LOBBY_IN_ROOM);
    }
};

// Push 50 naming the skin's own room ends the launch: address and ports are stored, and
// m_launchTime goes back to 0 so the launch limit no longer runs. The second half then starts a
// real client from those stored values.
TEST_F(CLobbySkinLaunchTest, GameServerOfTheRoomHandsTheMatchToItsAddress)
{
    Launch();
    commstest::RawPeer gameServer;
    // The peer's own port is sent as the second port, so bytes arriving there show which of the
    // two the transport uses; 1111 is only compared as stored.
    Deliver(50, ServerAssigned(kLocalhost, 1111, gameServer.port(), 555));
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_GAME_SERVER_READY);
    EXPECT_EQ(m_skin->m_BackState, LOBBY_IDLE);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
    EXPECT_STREQ(m_skin->m_gameServerIp, "127.0.0.1");
    EXPECT_EQ(m_skin->m_gameServerPort1, 1111);
    EXPECT_EQ(m_skin->m_gameServerPort2, gameServer.port());
    EXPECT_EQ(m_skin->m_launchTime, 0);

    // The match manager starts as a client of the online manager's lobby and its transport sends
    // to the assigned address and second port.
    // The online manager saves its profile when it ends: into the test's data folder.
    SMpShellServices services;
    // The path is the bare file name, cut to the buffer size and terminated by snprintf.
    services.getSaveFilePath = [](char* buffer, int size, const char* name)
    { std::snprintf(buffer, size, "%s", name); };
    MP_InstallShellServices(services);
    {
        // The inner block makes both managers end while the services are still installed, since
        // the online manager asks for its save path as it ends. The match manager is declared
        // later and so is destroyed first.
        ZentraManager online;
        // After release m_skin is null: TearDown's reset does nothing, and NextRequest and
        // Deliver, which go through m_skin, cannot be used from here on.
        online.m_lobby = m_skin.release();
        MpManager mp;
        mp.m_transportKind = 1;
        ASSERT_TRUE(mp.MP_StartClient(false));
        ASSERT_NE(mp.GetComms(), nullptr);
        mp.GetComms()->update();
        EXPECT_FALSE(gameServer.receiveAll().empty());
        mp.MP_QuitMultiplayerGame();
    }
    MP_InstallShellServices(SMpShellServices());
    // Removed only after the block, because the file is written when the online manager ends.
    ZT_API_FILE_REMOVE("profile.sav");
}

// The skin is handed over while still connecting, and the test never calls its Update itself.
// Reaching the login state therefore shows that the manager's Update passes the call on.
TEST_F(CLobbySkinLaunchTest, TheOnlineManagerPumpsTheLobbyEveryFrame)
{
    SMpShellServices services;
    services.getSaveFilePath = [](char* buffer, int size, const char* name)
    { std::snprintf(buffer, size, "%s", name); };
    MP_InstallShellServices(services);
    {
        ZentraManager online;
        online.m_lobby = &MakeSkin();
        // The raw pointer keeps the skin readable after m_skin has given it up; it is the same
        // object MakeSkin returned and is used only while the manager lives.
        CLobbySkin* skin = m_skin.release();
        skin->SetOnlineState(LOBBY_CONNECTING, LOBBY_OFFLINE);
        skin->IsHandleEventConnect();
        // Only the manager's frame update drives the connection from here: connect, the
        // server's confirmation, the login that the skin sends from its answer.
        Bytes body;
        // Does the work of NextRequest with the manager in place of the skin. Each pass waits
        // about a millisecond at most, so a connection that never comes ends the loop after
        // roughly five seconds and the size check fails.
        for (int step = 0; step < 5000 && !m_server.NextPacket(body); ++step)
        {
            online.Update();
            m_server.Pump();
            m_server.WaitReadable(1);
        }
        ASSERT_EQ(body.size(), 10u);
        m_server.Send(Frame(Message(2)));
        for (int step = 0; step < 5000 && skin->GetOnlineState() != LOBBY_LOGGING_IN; ++step)
        {
            online.Update();
            m_server.WaitReadable(1);
        }
        EXPECT_EQ(skin->GetOnlineState(), LOBBY_LOGGING_IN);
        // Pending, because the login has gone out and this server never answers it.
        EXPECT_EQ(skin->m_OnlineSubState, ONLINE_SUB_PENDING);
    }
    MP_InstallShellServices(SMpShellServices());
    ZT_API_FILE_REMOVE("profile.sav");
}

// A push 50 that cannot be used moves the skin to LOBBY_JOIN_ROOM with a failed sub-state, unlike
// the timeout, which leaves it in LOBBY_LAUNCHING.
TEST_F(CLobbySkinLaunchTest, GameServerOfAnotherRoomOrWithAnOversizedAddressFailsTheLaunch)
{
    struct Case
    {
        const char* what;
        std::string address;
        // -1 is a marker for the loop, which then sends the push without a room id.
        int roomId;
    };
    const Case cases[] = {
        {"another room", kLocalhost, 556},
        {"no room id", kLocalhost, -1},
        // 128 bytes do not fit the field with its terminator; a cut address is never used.
        {"address of 128 bytes", std::string(128, 'a'), 555},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Launch();
        Bytes fields = ServerAssigned(c.address, 1, 2, c.roomId);
        // The id is the last Int32, so dropping four bytes leaves a message that ends after the
        // second port.
        if (c.roomId == -1)
            fields.resize(fields.size() - 4);
        Deliver(50, fields);
        EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_JOIN_ROOM);
        EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_FAILED);
        EXPECT_EQ(m_skin->m_errorID, CLobbySkin::ERROR_LAUNCH_FAILED);
        EXPECT_EQ(m_skin->IsLobbyError(), 2);
        EXPECT_STREQ(m_skin->ShowErrorMSG(), "Failed when launch game");
        // 127 characters is the longest address that fits with its terminator. For 128 the port
        // must stay 0 too, so no half-stored server is left behind.
        if (c.address.size() > 127)
        {
            EXPECT_STREQ(m_skin->m_gameServerIp, "");
            EXPECT_EQ(m_skin->m_gameServerPort2, 0);
        }
        // Back leaves the room.
        m_skin->IsHandleEventBack(false);
        EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_LEAVE_ROOM);
        EXPECT_EQ(m_skin->m_errorID, 0);
        EXPECT_EQ(m_skin->m_currentRoom, nullptr);
        // 0x13 is 19, a message without fields. Leaving is therefore told to the lobby and is not
        // just a local change of state.
        EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 13");
        // The next Launch needs a new skin and connection; with the old one LogIn would start from
        // a skin already in use.
        m_skin.reset();
    }
}

// For a player who is not the master, push 44 does what the acknowledgement 43 does for the
// master: it stamps m_launchTime and the limit counts from there.
TEST_F(CLobbySkinLaunchTest, LaunchPushStartsTheClockThatFailsAfterThirtySeconds)
{
    JoinRoom();
    LobbyClock::Now() = kStart + 500;
    Deliver(44);
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_LAUNCHING);
    EXPECT_EQ(m_skin->m_BackState, LOBBY_IN_ROOM);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
    ASSERT_EQ(m_skin->m_launchTime, kStart + 500);

    // The limit is exclusive: 30000 ms after the push the launch still stands, and 30001 ms fails
    // it on the next Update.
    LobbyClock::Now() = kStart + 500 + 30000;
    m_skin->Update();
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
    EXPECT_EQ(m_skin->m_errorID, 0);
    LobbyClock::Now() = kStart + 500 + 30001;
    m_skin->Update();
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_FAILED);
    EXPECT_EQ(m_skin->m_errorID, CLobbySkin::ERROR_LAUNCH_FAILED);
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_LAUNCHING);

    // A push 44 outside the room's states is ignored.
    m_skin->SetOnlineState(LOBBY_IDLE, LOBBY_OFFLINE);
    // The earlier push left kStart + 500 here. Clearing it lets the last check show that the
    // ignored push stamps nothing.
    m_skin->m_launchTime = 0;
    Deliver(44);
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_IDLE);
    EXPECT_EQ(m_skin->m_launchTime, 0);
}

// Messages 32 and 21 both carry the master's name first and the leaving player's second. The list
// shrinks from 4 to 3 to 2, stays at 2 for an unknown name, and is emptied when the local player
// is the one named.
TEST_F(CLobbySkinLaunchTest, PlayersLeavingMovesTheOthersDown)
{
    JoinRoom(3); // Bo (master), P1, P2, Ann
    ASSERT_EQ(m_skin->m_playerCount, 4);
    // 32: the master stays, P1 is removed.
    Deliver(32, Concat(Str("Bo"), Str("P1")));
    ASSERT_EQ(m_skin->m_playerCount, 3);
    EXPECT_STREQ(m_skin->m_players[0]->name, "Bo");
    EXPECT_STREQ(m_skin->m_players[1]->name, "P2");
    EXPECT_STREQ(m_skin->m_players[2]->name, "Ann");
    EXPECT_EQ(m_skin->m_players[3], nullptr);
    // Ann moved from index 3 to 2, so the local player pointer has to follow her record; the
    // vacated last slot is null.
    EXPECT_EQ(m_skin->m_localPlayer, m_skin->m_players[2]);

    // 21: Bo leaves and Ann becomes master.
    Deliver(21, Concat(Str("Ann"), Str("Bo")));
    // The role is kept in two places, the skin's m_role and the lobby's m_bMaster, and a change of
    // master has to update both.
    EXPECT_EQ(m_skin->m_role, 1);
    EXPECT_TRUE(m_skin->m_pLobby->m_bMaster);
    EXPECT_STREQ(m_skin->m_currentRoom->masterName, "Ann");
    ASSERT_EQ(m_skin->m_playerCount, 2);
    EXPECT_STREQ(m_skin->m_players[0]->name, "P2");

    // A name that is in neither list changes nothing.
    Deliver(21, Concat(Str("Ann"), Str("Zed")));
    EXPECT_EQ(m_skin->m_playerCount, 2);

    // 21 naming the local player: the room is gone for this player.
    Deliver(21, Concat(Str("P2"), Str("Ann")));
    // With the local player's name the room, player list and role are all cleared, but the
    // connection stays logged in, so the skin can list or join rooms again.
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_IDLE);
    EXPECT_EQ(m_skin->m_BackState, LOBBY_OFFLINE);
    EXPECT_EQ(m_skin->m_role, 0);
    EXPECT_EQ(m_skin->m_currentRoom, nullptr);
    EXPECT_EQ(m_skin->m_roomCount, 0);
    EXPECT_EQ(m_skin->m_playerCount, 0);
    EXPECT_EQ(m_skin->m_localPlayer, nullptr);
    EXPECT_EQ(m_skin->m_pLobby->m_ClientStatus, ZentraMPBase::kLoggedIn);
}

// Message 47 looks a player up by name: a known record is replaced, an unknown one is appended if
// there is room. Status 4 sends the record to the spectators instead.
TEST_F(CLobbySkinLaunchTest, PlayerUpdatesReplaceRecordsAndRespectTheRoomLimit)
{
    JoinRoom(1); // Bo, Ann
    // The local player's record is replaced and stays the local player.
    Deliver(47, Player("Ann", 3, "new"));
    EXPECT_EQ(m_skin->m_playerListChanged, 1);
    ASSERT_EQ(m_skin->m_playerCount, 2);
    EXPECT_EQ(m_skin->m_localPlayer, m_skin->m_players[1]);
    EXPECT_EQ(m_skin->m_localPlayer->status, 3);
    EXPECT_STREQ(m_skin->m_localPlayer->param, "new");

    // New players fill the room up to its limit, and never past twelve.
    struct Case
    {
        unsigned char limit;
        int expected;
    };
    // The second case continues with the players of the first. Limit 3: Bo and Ann plus N0 make 3,
    // and N1 to N13 are refused. Limit 200: N0 is only replaced, N1 to N9 bring the count to 12,
    // and N10 to N13 are refused by the fixed maximum.
    for (const Case& c : {Case{3, 3}, Case{200, 12}})
    {
        SCOPED_TRACE(static_cast<int>(c.limit));
        m_skin->m_currentRoom->playerLimit = c.limit;
        for (int i = 0; i < 14; ++i)
            Deliver(47, Player("N" + std::to_string(i), 2));
        EXPECT_EQ(m_skin->m_playerCount, c.expected);
    }
    // A spectator update is appended to the spectators, then replaced by name.
    Deliver(47, Player("S", 4, "a"));
    Deliver(47, Player("S", 4, "b"));
    // The spectator gets in although the player list is at twelve, so the two lists are limited
    // separately.
    ASSERT_EQ(m_skin->m_spectators.m_items.size(), 1u);
    EXPECT_STREQ(m_skin->m_spectators.m_items[0]->param, "b");
}

TEST_F(CLobbySkinLaunchTest, StatusParameterAndJoinPushesUpdateTheRoom)
{
    JoinRoom(1); // Bo, Ann
    Deliver(41, Join({Str("Bo"), Str("x"), Byte(3)}));
    EXPECT_EQ(m_skin->m_players[0]->status, 3);
    // Zed is in neither list. The count of 3 further down, Bo, Ann and Cy, shows that a status
    // push does not add an unknown player.
    Deliver(41, Join({Str("Zed"), Str("x"), Byte(3)}));
    Deliver(38, Join({Str("Bo"), Str("x"), Str("k=1")}));
    EXPECT_STREQ(m_skin->m_players[0]->param, "k=1");
    Deliver(35, Str("9|9"));
    EXPECT_STREQ(m_skin->m_currentRoom->gameParam, "9|9");
    Deliver(17, Player("Cy", 2));
    // 17 appends to the players and 18 to the spectators; the message type goes with the list
    // here, along with the status in the record.
    Deliver(18, Player("Di", 4));
    ASSERT_EQ(m_skin->m_playerCount, 3);
    EXPECT_STREQ(m_skin->m_players[2]->name, "Cy");
    ASSERT_EQ(m_skin->m_spectators.m_items.size(), 1u);
    EXPECT_STREQ(m_skin->m_spectators.m_items[0]->name, "Di");
}

// Push 80 closes the connection itself. The network error that follows must not overwrite the id,
// or the player would read about a lost connection instead of the real cause.
TEST_F(CLobbySkinLaunchTest, LoggedInElsewhereOutlastsLaterNetworkErrors)
{
    JoinRoom();
    Deliver(80, Str("elsewhere"));
    EXPECT_EQ(m_skin->m_errorID, CLobbySkin::ERROR_LOGGED_IN_ELSEWHERE);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_FAILED);
    EXPECT_FALSE(m_skin->m_pLobby->mpIsConnected());
    m_skin->OnMPNetworkError(-2);
    EXPECT_EQ(m_skin->m_errorID, CLobbySkin::ERROR_LOGGED_IN_ELSEWHERE);
    EXPECT_STREQ(m_skin->ShowErrorMSG(), "The same account is logined, occupied by other");
}

// Once the match has its server, losing the lobby must not disturb it: the error leaves sub-state,
// error id and connection untouched.
TEST_F(CLobbySkinLaunchTest, NetworkErrorsAreIgnoredOnceTheGameServerIsKnown)
{
    Launch();
    Deliver(50, ServerAssigned(kLocalhost, 1, 2, 555));
    ASSERT_EQ(m_skin->GetOnlineState(), LOBBY_GAME_SERVER_READY);
    m_skin->OnMPNetworkError(-2);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
    EXPECT_EQ(m_skin->m_errorID, 0);
    EXPECT_TRUE(m_skin->m_pLobby->mpIsConnected());
    EXPECT_FALSE(m_skin->m_bConnectionDropped);

    // In the room the same error fails the request and closes the connection, which stays.
    m_skin->SetOnlineState(LOBBY_IN_ROOM, LOBBY_IDLE);
    m_skin->OnMPNetworkError(-2);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_FAILED);
    // The network error code is stored unchanged as the error id, and -2 has its own text in
    // ShowErrorMSG.
    EXPECT_EQ(m_skin->m_errorID, -2);
    ASSERT_NE(m_skin->m_pLobby, nullptr);
    EXPECT_FALSE(m_skin->m_pLobby->mpIsConnected());
    EXPECT_TRUE(m_skin->m_bConnectionDropped) << "the next online match shows the lost connection";
}

// Back first looks at the class of the error, then at the back state. Losing the session overrides
// the back state, so 41 ends offline although the back state is the room. 16433 behaves like no
// error, in line with the class 0 it has in the error table.
TEST_F(CLobbySkinTest, BackReactsToTheErrorClass)
{
    struct Case
    {
        int error;
        LobbyState back;
        bool disconnect;
        LobbyState state;
        bool lobbyKept;
        int role;
    };
    const Case cases[] = {
        // Session lost: offline, connection deleted, role dropped.
        {16403, LOBBY_IDLE, false, LOBBY_OFFLINE, false, 0},
        {41, LOBBY_IN_ROOM, false, LOBBY_OFFLINE, false, 0},
        // The room refused something: back to the back state, connection kept unless asked.
        {16398, LOBBY_IN_ROOM, false, LOBBY_IN_ROOM, true, 1},
        {16398, LOBBY_IN_ROOM, true, LOBBY_IN_ROOM, false, 1},
        // No error: back to the back state; offline closes the connection.
        {0, LOBBY_IDLE, false, LOBBY_IDLE, true, 1},
        {16433, LOBBY_OFFLINE, false, LOBBY_OFFLINE, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        MakeSkin();
        m_skin->SetOnlineState(LOBBY_CONNECTING, LOBBY_OFFLINE);
        m_skin->IsHandleEventConnect();
        // Connecting is enough to create m_pLobby, without which lobbyKept would have nothing to
        // tell apart; no login is needed.
        ASSERT_NE(m_skin->m_pLobby, nullptr);
        m_skin->SetOnlineState(LOBBY_IN_ROOM, c.back);
        m_skin->m_role = 1;
        m_skin->m_errorID = c.error;
        m_skin->IsHandleEventBack(c.disconnect);
        EXPECT_EQ(m_skin->GetOnlineState(), c.state);
        // Going back uses up the back state: it is offline afterwards even where the skin has
        // returned to the room.
        EXPECT_EQ(m_skin->m_BackState, LOBBY_OFFLINE);
        EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
        EXPECT_EQ(m_skin->m_errorID, 0);
        EXPECT_EQ(m_skin->m_pLobby != nullptr, c.lobbyKept);
        EXPECT_EQ(m_skin->m_role, c.role);
        m_skin.reset();
    }
}

// Ids without a text of their own share the fallback text but not the class: 0 and 16433 give 0,
// while 50 and 12345 give 1. Texts are compared exactly, including leading and trailing spaces.
TEST(CLobbySkinErrorTest, ErrorIdsHaveTheirClassAndText)
{
    struct Case
    {
        int id;
        int kind;
        const char* text;
    };
    const Case cases[] = {
        {41, 1, "Request Time Out"},
        {16407, 1, "Undefined parameter value in respone"},
        {16430, 3, "This room is full or locked"},
        {16432, 2, "This room has been destroyed"},
        {-2, 1, "Lost the connect, please login again"},
        {16434, 1, "Lost the connect, please login again"},
        {16419, 1, "This function is provide for master"},
        {16416, 3, "Wait a moment, not all player ready"},
        {16417, 2, "Failed when launch game"},
        {16421, 1, "First you must join into a room"},
        {16422, 1, "This function is provide for player"},
        {16425, 2, "Failed when create room "},
        {16466, 3, "This team not exist"},
        {16467, 3, "This team is full"},
        {16468, 3, "You are not team lead"},
        {16469, 3, "This team is offline."},
        {16470, 1, " Your game client version is too low."},
        {16513, 1, "Invalid game client version."},
        {16433, 0, "unknow error message."},
        {0, 0, "unknow error message."},
        {50, 1, "unknow error message."},
        {12345, 1, "unknow error message."},
    };
    // Class and text depend on m_errorID alone here, so one skin that never connects serves the
    // whole table.
    CLobbySkin skin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        skin.m_errorID = c.id;
        EXPECT_EQ(skin.IsLobbyError(), c.kind);
        EXPECT_STREQ(skin.ShowErrorMSG(), c.text);
    }
}

// After a match the skin asks for its room with 45, and answer 46 decides where it lands. In-game
// 0 means the room; in-game 1 means the server if an address is given, otherwise a launch that
// still waits for one.
TEST_F(CLobbySkinLaunchTest, RejoinAfterTheMatchReturnsToTheRoomOrItsRunningMatch)
{
    struct Case
    {
        const char* what;
        unsigned char inGame;
        std::string address;
        int port2;
        LobbyState state;
        OnlineSubState subState;
        int error;
    };
    const Case cases[] = {
        {"room waiting", 0, "", 0, LOBBY_IN_ROOM, ONLINE_SUB_IDLE, 0},
        {"match running", 1, kLocalhost, 4000, LOBBY_GAME_SERVER_READY, ONLINE_SUB_IDLE, 0},
        {"match running, no server yet", 1, "", 0, LOBBY_LAUNCHING, ONLINE_SUB_DONE, 0},
        {"match running, oversized address", 1, std::string(200, 'b'), 4000, LOBBY_LAUNCHING,
         ONLINE_SUB_FAILED, CLobbySkin::ERROR_LAUNCH_FAILED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Launch();
        Deliver(50, ServerAssigned(kLocalhost, 1, 2, 555));
        ASSERT_EQ(m_skin->GetOnlineState(), LOBBY_GAME_SERVER_READY);
        m_skin->OnMPGameOver();
        EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_REJOIN_ROOM);
        EXPECT_EQ(m_skin->m_returningFromGame, 1);
        // The old server is forgotten before the answer arrives, so a reply without an address
        // cannot lead back to the finished match.
        EXPECT_STREQ(m_skin->m_gameServerIp, "");
        EXPECT_EQ(m_skin->m_gameServerPort2, 0);
        // 45 with 0.
        EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 2D 00 00 00 00");
        LobbyClock::Now() = kStart + 900;
        // After the result come the master, two bytes, the player limit, the game parameter, the
        // in-game flag, the address with its two ports, and the counted player records.
        Deliver(46, Join({Int32(0), Str("Bo"), Byte(1), Byte(0), Byte(8), Str("5|5"), Byte(c.inGame),
                          Str(c.address), Short(3000), Short(c.port2), Int32(2), Player("Bo", 2),
                          Player("Ann", 3)}));
        EXPECT_EQ(m_skin->GetOnlineState(), c.state);
        EXPECT_EQ(m_skin->m_OnlineSubState, c.subState);
        EXPECT_EQ(m_skin->m_errorID, c.error);
        // Room and players are taken over in each case, even when the oversized address fails the
        // launch. Ann created the room, but the answer now names Bo as master.
        EXPECT_STREQ(m_skin->m_currentRoom->masterName, "Bo");
        EXPECT_EQ(m_skin->m_currentRoom->playerLimit, 8);
        EXPECT_STREQ(m_skin->m_currentRoom->gameParam, "5|5");
        ASSERT_EQ(m_skin->m_playerCount, 2);
        EXPECT_EQ(m_skin->m_localPlayer, m_skin->m_players[1]);
        EXPECT_EQ(m_skin->m_returningFromGame, 0);
        if (c.state == LOBBY_GAME_SERVER_READY)
        {
            EXPECT_STREQ(m_skin->m_gameServerIp, "127.0.0.1");
            EXPECT_EQ(m_skin->m_gameServerPort2, 4000);
            EXPECT_EQ(m_skin->m_launchTime, 0);
        }
        if (c.state == LOBBY_LAUNCHING)
        {
            // The launch clock starts anew from the answer, also in the failed case; the earlier
            // launch had stamped kStart + 20.
            EXPECT_EQ(m_skin->m_launchTime, kStart + 900);
        }
        m_skin.reset();
    }
}

} // namespace
} // namespace lobbytest
