/*
 * Drives the lobby client against a loopback server and compares the captured requests with
 * hand-written hex, then tests the static parsers for version text and lobby addresses on their
 * own. A request goes from a send method through the client's connection to the server;
 * NextRequest hands back its body and Frame puts the length prefix on again. The client must be
 * connected before a login and logged in before lobby requests, so the client tests begin with
 * Connect or LogIn. The observer and GetResult show the outcome beside the bytes: no callback and
 * -1 after a sent request, an error code after a refused one.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"

#include "LobbyClientFixture.h"

#include <functional>
#include <map>

namespace
{

// Writable arrays, because a string literal does not convert to the char* that the send methods
// are given here.
char kA[] = "a";
char kB[] = "b";
char kT[] = "t";
char kP[] = "p";
char kG[] = "g";
char kAb[] = "ab";
char kPt[] = "pt";
char kBob[] = "bob";
char kHost[] = "host";
char kTeam[] = "team";
char kTwelve[] = "12";
char kEmpty[] = "";
// Two friend names, each behind its 16-bit length.
char kFriends[] = "\x00\x01"
                  "A\x00\x02"
                  "BC";

TEST_F(LobbyClient, EveryRequestByteForByte)
{
    LogIn();
    CLobbyParameterAndQuery filter;
    // Encoded as 01 01 02 00 02 31 32: one entry, key 1, the byte 02, then "12" behind its 16-bit
    // length.
    filter.SetParameterValue(1, kTwelve);
    // An empty list is written as a single 00 count. mpSendSetGameParameter keeps it apart from
    // nullptr, which adds no byte at all, while mpSendGetLobbyList and mpSendCreateLobby write 00
    // for nullptr too.
    CLobbyParameterAndQuery empty;
    // The map sorts by key, so key 0 with "7" precedes key 2 with "9" on the wire. The request
    // carries both entries twice, with the byte after the key 02 in the first list and 01 in the
    // second.
    std::map<int, std::string> predefined = {{2, "9"}, {0, "7"}};

    // Frames list fields in wire order, which can differ from argument order: mpSendJoinTeam takes
    // the team first but writes "p" ahead of "team". The first row reads as length 6, the bytes 01
    // 02, then the 32-bit type 0x13, which is 19.
    struct Case
    {
        const char* name;
        std::function<void(ZentraMPLobby&)> send;
        // The message type depends on the LobbyVersion argument: the lobby list is sent as 0D, 60
        // or 80 for versions 0, 1 and 2.
        const char* frame;
        int lobbyStatus;
        // True demands that IsWaiting holds after the send; false leaves it unchecked and does not
        // demand the opposite.
        bool waits;
    } cases[] = {
        {"leave lobby", [](ZentraMPLobby& c) { c.mpSendLeaveLobby(); }, "00 06 01 02 00 00 00 13", 3, true},
        {"lobby list, version 2",
         [](ZentraMPLobby& c) { c.mpSendGetLobbyList(7, 0, 50, nullptr, 0, LOBBY_VERSION_2); },
         "00 11 01 02 00 00 00 80 00 00 00 07 32 00 00 00 00 00 00", 11, true},
        {"lobby list, version 0, count 0 and a negative index, with a filter",
         [&](ZentraMPLobby& c) { c.mpSendGetLobbyList(9, -5, 0, &filter, 3, LOBBY_VERSION_0); },
         "00 17 01 02 00 00 00 0D 00 00 00 09 01 00 00 00 00 01 01 02 00 02 31 32 03", 11, true},
        {"lobby list, version 1, empty filter",
         [&](ZentraMPLobby& c) { c.mpSendGetLobbyList(1, 2, 3, &empty, 4, LOBBY_VERSION_1); },
         "00 11 01 02 00 00 00 60 00 00 00 01 03 00 00 00 02 00 04", 11, true},
        {"lobby for name, version 1", [](ZentraMPLobby& c) { c.mpSendGetLobbyForName(kAb, LOBBY_VERSION_1); },
         "00 13 01 02 00 00 00 61 00 00 00 00 00 00 00 00 00 00 02 61 62", 10, true},
        {"lobby for friend, version 0 ends after the names",
         [](ZentraMPLobby& c)
         { c.mpSendGetLobbyForFriend(7, 4, 2, kFriends, 7, nullptr, 1, LOBBY_VERSION_0); },
         "00 18 01 02 00 00 00 36 00 00 00 07 02 00 00 00 00 04 02 00 01 41 00 02 42 43", 12, true},
        {"lobby for friend, version 2, count as its low byte",
         [](ZentraMPLobby& c)
         { c.mpSendGetLobbyForFriend(7, 4, 0x102, nullptr, 0, nullptr, 1, LOBBY_VERSION_2); },
         "00 13 01 02 00 00 00 84 00 00 00 07 02 00 00 00 00 04 02 00 01", 12, true},
        {"lobby info", [](ZentraMPLobby& c) { c.mpSendGetLobbyInfo(9, true); },
         "00 0B 01 02 00 00 00 16 00 00 00 09 01", 13, true},
        {"join lobby", [](ZentraMPLobby& c) { c.mpSendJoinLobby(5, 3, kPt, 2); },
         "00 0F 01 02 00 00 00 0F 00 00 00 05 03 00 02 70 74", 14, true},
        {"join predefined lobby",
         [&](ZentraMPLobby& c) { c.mpSendJoinPredefinedLobby(kA, 1, kT, 1, 4, predefined); },
         "00 24 01 02 00 00 00 67 00 01 61 00 01 74 00 04 02 00 02 00 01 37 02 02 00 01 39 02 00 01 00 01 37 "
         "02 "
         "01 00 01 39",
         14, true},
        {"kick out", [](ZentraMPLobby& c) { c.mpSendKickOut(kBob); },
         "00 0B 01 02 00 00 00 18 00 03 62 6F 62", 6, true},
        {"set game parameter without a list",
         [](ZentraMPLobby& c) { c.mpSendSetGameParameter(kG, 1, nullptr); },
         "00 09 01 02 00 00 00 21 00 01 67", 8, true},
        {"set game parameter with an empty list",
         [&](ZentraMPLobby& c) { c.mpSendSetGameParameter(kG, 1, &empty); },
         "00 0A 01 02 00 00 00 21 00 01 67 00", 8, true},
        {"set user parameter", [](ZentraMPLobby& c) { c.mpSendSetUserParameter(kPt, 2); },
         "00 0A 01 02 00 00 00 24 00 02 70 74", 7, true},
        {"set player status", [](ZentraMPLobby& c) { c.mpSendSetPlayerStatus(3); },
         "00 07 01 02 00 00 00 27 03", 4, true},
        {"launch", [](ZentraMPLobby& c) { c.mpSendLaunchLobbyGame(); }, "00 06 01 02 00 00 00 2A", 9, true},
        {"rejoin", [](ZentraMPLobby& c) { c.mpSendRejoinLobby(258); }, "00 0A 01 02 00 00 00 2D 00 00 01 02",
         15, true},
        {"player counter", [](ZentraMPLobby& c) { c.mpSendGetPlayerCounter(); }, "00 06 01 02 00 00 00 65", 2,
         true},
        {"cancel auto-match", [](ZentraMPLobby& c) { c.mpSendCancelAutoMatchRequest(); },
         "00 06 01 02 00 00 00 4A", 17, true},
        {"create lobby, empty version gives 1",
         [](ZentraMPLobby& c) { c.mpSendCreateLobby(kHost, 1, 0, 12, kT, 1, kP, 1, nullptr, ""); },
         "00 1B 01 02 00 00 00 87 00 04 68 6F 73 74 01 00 00 0C 00 01 74 00 01 70 00 00 00 00 01", 5, true},
        {"create lobby with parameters and a version",
         [&](ZentraMPLobby& c) { c.mpSendCreateLobby(kHost, 1, 1, 4, kT, 1, kP, 1, &filter, "1.0.0"); },
         "00 21 01 02 00 00 00 87 00 04 68 6F 73 74 01 01 00 04 00 01 74 00 01 70 01 01 02 00 02 31 32 00 0F "
         "42 40",
         5, true},
        {"create team", [](ZentraMPLobby& c) { c.mpSendCreateTeam(3, "1.2.3b", kA, 1, kB, 1); },
         "00 12 01 02 00 00 00 6B 00 01 61 00 01 62 00 03 00 0F 91 8E", 2, false},
        {"join team", [](ZentraMPLobby& c) { c.mpSendJoinTeam(kTeam, kP, 1); },
         "00 0F 01 02 00 00 00 6D 00 01 70 00 04 74 65 61 6D", 2, false},
        {"leave team", [](ZentraMPLobby& c) { c.mpSendLeaveTeam(); }, "00 06 01 02 00 00 00 72", 2, false},
        {"start game as team, first text first",
         [](ZentraMPLobby& c) { c.mpSendStartGameAsTeam(kA, 1, nullptr, 5, kB, 1, nullptr); },
         "00 10 01 02 00 00 00 76 00 01 61 00 01 62 00 05 00 00", 2, false},
        {"start game as single with lists",
         [&](ZentraMPLobby& c) { c.mpSendStartGameAsSingle(kA, 1, &filter, 5, kB, 1, &empty); },
         "00 16 01 02 00 00 00 78 00 01 61 00 01 62 00 05 01 01 02 00 02 31 32 00", 2, false},
    };
    // The rows share one logged-in client and no reply is delivered between them, so an unanswered
    // request must not stop the next one.
    for (const Case& c : cases)
    {
        // Neighbouring rows can expect the same status, such as 11 for the three list requests.
        // Without this reset, a send that forgot to set it would still pass.
        m_client->SetLobbyStatus(ZentraMPLobby::kNothingAwaited);
        c.send(*m_client);
        // The server cuts packets by the prefix the client sent, so a wrong prefix shows up as a
        // wrong body or as no packet.
        EXPECT_EQ(c.frame, ToHex(Frame(NextRequest()))) << c.name;
        EXPECT_EQ(c.lobbyStatus, m_client->GetLobbyStatus()) << c.name;
        if (c.waits)
        {
            EXPECT_TRUE(m_client->IsWaiting()) << c.name;
        }
        // The result stays -1 until a reply or an error sets it.
        EXPECT_EQ(-1, m_client->GetResult()) << c.name;
        EXPECT_EQ("", m_observer.Joined()) << c.name;
    }
}

// These two requests are tracked by the auto-match flag and not by the lobby status, so the
// request time-out has nothing to act on.
TEST_F(LobbyClient, AutoMatchAndRankedKeepTheLobbyStatusAndNeverTimeOut)
{
    LogIn();
    m_client->mpSendAutoMatchRequest(kA, 1, kB, 1, 1, 2, 3);
    // FF FF FF FF between the two texts comes from no argument; the client adds it. The last three
    // arguments follow as two 32-bit values and one 16-bit value.
    EXPECT_EQ("00 1A 01 02 00 00 00 38 00 01 61 FF FF FF FF 00 01 62 00 00 00 01 00 00 00 02 00 03",
              ToHex(Frame(NextRequest())));
    EXPECT_TRUE(m_client->GetAutoMatchStatus());
    m_client->mpSendJoinRankedGameRequest(kA, 1, kB, 1, 2);
    EXPECT_EQ("00 0E 01 02 00 00 00 69 00 01 61 00 01 62 00 02", ToHex(Frame(NextRequest())));
    // The ranked request clears the flag that the auto-match request set.
    EXPECT_FALSE(m_client->GetAutoMatchStatus());
    EXPECT_EQ(ZentraMPLobby::kNothingAwaited, m_client->GetLobbyStatus());
    EXPECT_FALSE(m_client->IsWaiting());

    // Well past the point where an awaited request fails: a client with one outstanding is
    // disconnected with function error 16434 after 18001.
    LobbyClock::Now() += 60000;
    m_client->Update();
    EXPECT_EQ("", m_observer.Joined());
    EXPECT_EQ(ZentraMPBase::kLoggedIn, m_client->m_ClientStatus);
}

// An empty name is left out entirely, without a zero length, so its frame is four bytes shorter
// than the one for "u1" (0F against 13).
TEST_F(LobbyClient, LoginBytes)
{
    struct Case
    {
        const char* name;
        long id;
        const char* user;
        unsigned char flag;
        const char* frame;
    } cases[] = {
        {"with a name and version 1.0.0o", 4242, "u1", 0,
         "00 13 01 02 00 00 00 86 00 00 10 92 00 02 75 31 00 00 0F 42 4F"},
        {"empty name: the flag follows the id", 4242, "", 1,
         "00 0F 01 02 00 00 00 86 00 00 10 92 01 00 0F 42 4F"},
        // The identifier is 32 bits on the wire whatever the width of long.
        {"wide id", static_cast<long>(0x100001092LL), "", 0,
         "00 0F 01 02 00 00 00 86 00 00 10 92 00 00 0F 42 4F"},
    };
    Connect();
    for (const Case& c : cases)
    {
        // The copy gives a writable buffer. For the empty name, &user[0] points at the terminator
        // and the length passed is 0.
        std::string user = c.user;
        m_client->mpSendLobbyLogin(c.id, &user[0], static_cast<int>(user.size()), c.flag, "1.0.0o");
        EXPECT_EQ(c.frame, ToHex(Frame(NextRequest()))) << c.name;
        EXPECT_EQ(ZentraMPLobby::kAwaitLogin, m_client->GetLobbyStatus()) << c.name;
    }
}

// Covers refusals for a missing login, a malformed version and bad arguments, and then proves that
// none of them leaked bytes to the server.
TEST_F(LobbyClient, RefusedRequestsSendNothing)
{
    Connect();
    // Connected but not logged in.
    m_client->mpSendLeaveLobby();
    m_client->mpSendGetPlayerCounter();
    EXPECT_EQ("network error 50; network error 50", m_observer.Joined());
    EXPECT_EQ(50, m_client->GetResult());

    // Joined returns everything recorded so far, so the list is cleared before each new group.
    m_observer.calls.clear();
    char user[] = "u1";
    m_client->mpSendLobbyLogin(1, user, 2, 0, "1.0");
    EXPECT_EQ("function error 16513", m_observer.Joined());
    EXPECT_EQ(16513, m_client->GetResult());
    // The error text stays as it was: none has been received yet.
    EXPECT_EQ(nullptr, m_client->GetErrorText());

    // Set by hand, without a login exchange, so that the refusals below come from the arguments
    // and no login packet reaches the server.
    m_client->m_ClientStatus = ZentraMPBase::kLoggedIn;
    m_observer.calls.clear();
    // Four numbers are refused, although an empty version is accepted by this request and sent as
    // 1.
    m_client->mpSendCreateLobby(kHost, 1, 0, 12, kT, 1, kP, 1, nullptr, "1.0.0.0");
    m_client->mpSendJoinTeam(kEmpty, kP, 1);
    m_client->mpSendJoinTeam(nullptr, kP, 1);
    // The last argument is out of range at 0 and at 5; the auto-match test sends 2 successfully.
    m_client->mpSendJoinRankedGameRequest(kA, 1, kB, 1, 0);
    m_client->mpSendJoinRankedGameRequest(kA, 1, kB, 1, 5);
    EXPECT_EQ(
        "function error 16513; function error 98; function error 98; function error 54; function error 54",
        m_observer.Joined());

    // Pump does not block, so repeated calls give stray bytes a chance to arrive before the check.
    for (int i = 0; i < 50; ++i)
        m_server.Pump();
    Bytes body;
    EXPECT_FALSE(m_server.NextPacket(body));
    // NextPacket also returns false for an incomplete packet; an empty buffer rules out a partial
    // one.
    EXPECT_TRUE(m_server.Received().empty());
}

TEST(ZentraMPLobbyVersion, VersionNumbers)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"1.0.0", true, 1000000},  {"1.2.3b", true, 1020302},     {"10.12.15", true, 10121500},
        {"1.0.0o", true, 1000015}, {"99.99.99z", true, 99999926}, {"1.0", false, 0},
        {"1.0.0.0", false, 0},     {"100.1.1", false, 0},         {"", false, 0},
        {"1.0.0ab", false, 0},     {"a.b.c", false, 0},           {"1..0.0", false, 0},
    };
    for (const Case& c : cases)
    {
        // A value no version yields, which shows that a failed parse leaves the output untouched.
        int out = -7;
        EXPECT_EQ(c.ok, ZentraMPLobby::VerNumber2Int(out, c.text)) << c.text;
        EXPECT_EQ(c.ok ? c.value : -7, out) << c.text;
    }
    int out = -7;
    // The explicit length keeps the trailing NUL in the string, and it must be refused like any
    // other stray character.
    EXPECT_FALSE(ZentraMPLobby::VerNumber2Int(out, std::string("1.0.0\0", 6)));
}

TEST(ZentraMPLobbyAddress, SplitsHostAndPort)
{
    struct Case
    {
        const char* address;
        bool host;
        const char* name;
        int port;
    } cases[] = {
        {"tcp://lobby:9000/x", true, "lobby", 9000},
        {"tcp://lobby:9000", true, "lobby", 9000},
        {"tcp://lobby/x", true, "lobby", -1},
        {"tcp://lobby:0/", true, "lobby", 0},
        {"tcp://lobby:65535/", true, "lobby", 65535},
        {"tcp://lobby:65536/", true, "lobby", -1},
        {"tcp://lobby:99999999999999/", true, "lobby", -1},
        {"tcp://lobby:80x/", true, "lobby", 80},
        {"tcp://:9000/", true, "", 9000},
        {"lobby:9000", false, "", -1},
        {"tcp:/lobby:9000", false, "", -1},
    };
    for (const Case& c : cases)
    {
        // Stale values show that a refused address resets the outputs to "" and -1, unlike
        // VerNumber2Int, which leaves its output alone.
        std::string host = "old";
        int port = 5;
        EXPECT_EQ(c.host, ZentraMPLobby::SplitLobbyAddress(c.address, host, port)) << c.address;
        EXPECT_EQ(c.name, host) << c.address;
        EXPECT_EQ(c.port, port) << c.address;
    }
    std::string host;
    int port = 0;
    EXPECT_FALSE(ZentraMPLobby::SplitLobbyAddress(nullptr, host, port));
    // Well formed, but refused for its length.
    std::string huge = "tcp://" + std::string(5000, 'h') + ":80/";
    EXPECT_FALSE(ZentraMPLobby::SplitLobbyAddress(huge.c_str(), host, port));
}

} // namespace
