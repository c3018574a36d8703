#include "tests/game/ui/mp/CreateJoinFixture.h"

#include "game/mp/ICommsOwner.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/UDPPacket.h"
#include "game/mp/screens/JoinGameMenu.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"

#include <cstdio>
#include <cstring>

namespace createjoin_test
{
namespace
{

/// The dialog a local join that lost its host or could not connect shows.
constexpr int kJoinFailed = 20; // the network message of a lost or refused connection

using commstest::datagram;
using commstest::deviceDetails;

// Touch points: the centres of the buttons the movie area places; table row r (from 1) is at
// y = 80 + 50 r.
const int kBackX = 80, kBackY = 560;
const int kPrevX = 40, kNextX = 984, kArrowY = 300;
const int kRefreshX = 380, kRefreshY = 560;
const int kJoinX = 880, kJoinY = 560;
const int kRowX = 500;
int RowY(int row)
{
    return 80 + 50 * row;
}

/// Advertised server information: map, players, maximum players, three zeros, game type.
Bytes Info(int map, int players, int maxPlayers, int gameType)
{
    return Bytes{static_cast<unsigned char>(map),
                 static_cast<unsigned char>(players),
                 static_cast<unsigned char>(maxPlayers),
                 0,
                 0,
                 0,
                 static_cast<unsigned char>(gameType)};
}

/// MP_MESSAGE_GAME_INFO: player index, map, type, maximum players, time, score, aim assist,
/// friendly fire, friends only.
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

/// MP_MESSAGE_PLAYER_INFO with slot 0 "Hostess" (player 0 on device 0) and slot 1 "Joiner"
/// (player 1 on device 1); the other slots empty (device -1).
Bytes PlayerInfo()
{
    Bytes out{MP_MESSAGE_PLAYER_INFO};
    for (int slot = 0; slot < 12; ++slot)
    {
        const char* name = slot == 0 ? "Hostess" : slot == 1 ? "Joiner" : "";
        out.push_back(slot < 2 ? 1 : 0);
        out.push_back(slot < 2 ? static_cast<unsigned char>(slot) : 0xFF);
        out.push_back(static_cast<unsigned char>(slot));
        Bytes nick(20, 0);
        std::memcpy(nick.data(), name, std::strlen(name));
        out.insert(out.end(), nick.begin(), nick.end());
    }
    return out;
}

/// The match manager side of a hosting device: it answers a joining device with the game and the
/// player information of `GameInfo(1, 2)` and `PlayerInfo()`.
class HostOwner : public ICommsOwner
{
public:
    int MP_GetMaxPlayers() override { return 4; }
    bool MP_DeviceHasPlayer(int device) override { return device == joined; }
    void MP_ModifyPlayerDetailsWithDevice(const char*, int device) override { joined = device; }
    void MP_ServerSendGameInfo(int device) override { Send(GameInfo(1, 2), device); }
    void MP_ServerSendPlayerInfo(int device, bool) override { Send(PlayerInfo(), device); }
    void MP_RemovePlayer(int) override {}
    void MP_ServerSendPings(int) override {}

    Comms* comms = nullptr;
    int joined = -1;

private:
    void Send(const Bytes& message, int device)
    {
        UDPPacket packet(Comms::HEADER_SIZE + static_cast<int>(message.size()));
        for (unsigned char byte : message)
            packet.addByte(byte);
        packet.packMessage();
        comms->PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, true, false, false);
    }
};

class JoinGameMenuTest : public CreateJoinFixture
{
protected:
    Menus::JoinGameMenu* Join() const { return static_cast<Menus::JoinGameMenu*>(State("JoinGameMenu")); }

    /// Opens the join screen; `listener` (on the test port) catches the discovery broadcast and
    /// gives the joining device's port.
    unsigned short OpenJoin(RawPeer& listener)
    {
        Open(2, {"JoinGameMenu"});
        std::vector<unsigned short> from;
        listener.receiveAll(&from);
        EXPECT_FALSE(from.empty()) << "the join screen's search broadcasts";
        return from.empty() ? 0 : from.front();
    }

    /// A host answering discovery from its own socket.
    void Advertise(RawPeer& host, unsigned short client, const std::string& name, const Bytes& info)
    {
        host.sendTo(client, datagram(false, 0, 0, 0, {deviceDetails(name, info)}));
    }

    void Leave()
    {
        CloseAllScreens();
        m_mp->MP_EndCommunication();
        NetFrames(2);
    }
};

TEST_F(JoinGameMenuTest, ListsTheAnsweringGamesInPagesOfSix)
{
    struct Case
    {
        int games;
        int pages;
        const char* pagesText; // after the list is shown; empty when hidden
    };
    const Case cases[] = {
        {0, 0, ""}, {6, 1, "s1039 1 s1038 1"}, {7, 2, "s1039 1 s1038 2"}, {13, 3, "s1039 1 s1038 3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.games) + " games");
        RawPeer listener(port, true);
        ASSERT_TRUE(listener.bound);
        const unsigned short client = OpenJoin(listener);
        EXPECT_FALSE(Visible("txt_pages"));
        EXPECT_EQ(Join()->GetJoinStep(), Menus::JoinGameMenu::STEP_SEARCH);

        std::vector<std::unique_ptr<RawPeer>> hosts;
        // Game n: map n % 4, n % 3 + 1 of 4 players; game 1 has an unknown type, game 2 is a team game. A
        // full game and one on a map the game does not have answer too and are not listed.
        for (int n = 0; n < c.games; ++n)
        {
            hosts.emplace_back(new RawPeer());
            char name[16];
            std::snprintf(name, sizeof name, "Host%02d", n);
            Advertise(*hosts.back(), client, name,
                      Info(n % 4, n % 3 + 1, 4, n == 1 ? 3 : (n % 4 == 2 ? 2 : 1)));
        }
        hosts.emplace_back(new RawPeer());
        Advertise(*hosts.back(), client, "Full", Info(0, 4, 4, 1));
        hosts.emplace_back(new RawPeer());
        Advertise(*hosts.back(), client, "Elsewhere", Info(9, 1, 4, 1));
        // The search started on the first of the 10 frames that opened the screen (33 ms in).
        RunFor(4033 - 330 - 40);
        EXPECT_FALSE(Visible("txt_pages")) << "the list waits 4000 ms";
        EXPECT_FALSE(Visible("txt_tjoin_r1f1"));
        RunFor(80);

        EXPECT_EQ(static_cast<int>(Join()->GetGames().size()), c.games);
        EXPECT_EQ(Join()->GetPageCount(), c.pages);
        EXPECT_EQ(Visible("txt_pages"), c.pages > 0);
        if (c.pages > 0)
        {
            EXPECT_EQ(Text("txt_pages"), c.pagesText);
        }
        EXPECT_EQ(Visible("btn_arrow_join_l"), c.pages > 1);
        EXPECT_EQ(Visible("btn_arrow_join_r"), c.pages > 1);
        if (c.games > 0)
        {
            EXPECT_EQ(Text("txt_tjoin_r1f1"), "Host00");
            EXPECT_EQ(Text("txt_tjoin_r1f2"), "s22");
            EXPECT_EQ(Text("txt_tjoin_r1f3"), "1/4");
            EXPECT_EQ(Text("txt_tjoin_r1f4"), "s608");
            EXPECT_EQ(Text("txt_tjoin_r2f2"), "s21");
            EXPECT_EQ(Text("txt_tjoin_r2f4"), "TMP");
            EXPECT_EQ(Text("txt_tjoin_r3f2"), "s23");
            EXPECT_EQ(Text("txt_tjoin_r3f4"), "s607");
            EXPECT_EQ(Text("txt_tjoin_r4f2"), "s24");
        }
        else
        {
            // Join with nothing listed does nothing.
            NetTap(kJoinX, kJoinY);
            EXPECT_EQ(Top(), "JoinGameMenu");
            EXPECT_EQ(Join()->GetJoinStep(), Menus::JoinGameMenu::STEP_SEARCH);
        }
        if (c.pages > 1)
        {
            // A selection goes with a page turn; the pages wrap both ways.
            NetTap(kRowX, RowY(1));
            EXPECT_EQ(Join()->GetSelectedGame(), 0);
            NetTap(kPrevX, kArrowY);
            EXPECT_EQ(Join()->GetCurrentPage(), c.pages - 1);
            EXPECT_EQ(Join()->GetSelectedGame(), -1);
            EXPECT_EQ(Text("txt_pages"),
                      "s1039 " + std::to_string(c.pages) + " s1038 " + std::to_string(c.pages));
            const int lastRows = c.games - (c.pages - 1) * 6;
            EXPECT_TRUE(Visible(("txt_tjoin_r" + std::to_string(lastRows) + "f1").c_str()));
            if (lastRows < 6)
            {
                EXPECT_FALSE(Visible(("txt_tjoin_r" + std::to_string(lastRows + 1) + "f1").c_str()));
            }
            NetTap(kNextX, kArrowY);
            EXPECT_EQ(Join()->GetCurrentPage(), 0);
            EXPECT_EQ(Text("txt_pages"), c.pagesText);
        }
        NetTap(kBackX, kBackY);
        EXPECT_TRUE(Screens().empty());
        EXPECT_EQ(m_mp->GetComms(), nullptr);
    }
}

TEST_F(JoinGameMenuTest, RefreshForgetsTheOldHostsAndSearchesAgain)
{
    RawPeer listener(port, true);
    ASSERT_TRUE(listener.bound);
    const unsigned short client = OpenJoin(listener);
    RawPeer gone;
    Advertise(gone, client, "Gone", Info(1, 1, 4, 1));
    RunFor(4100);
    ASSERT_EQ(Join()->GetGames().size(), 1u);
    listener.receiveAll();
    NetFrames(3);
    EXPECT_TRUE(listener.receiveAll().empty()) << "the discovery broadcasts have run out";
    // The list is built once: a host that answers later, even seconds later, is not listed and no
    // further broadcast goes out until Refresh.
    RawPeer late;
    Advertise(late, client, "Late", Info(0, 1, 4, 1));
    RunFor(9000);
    EXPECT_TRUE(listener.receiveAll().empty()) << "only Refresh searches again";
    ASSERT_EQ(Join()->GetGames().size(), 1u);
    EXPECT_STREQ(Join()->GetGames()[0].name, "Gone");
    EXPECT_FALSE(Visible("txt_tjoin_r2f1"));

    NetTap(kRefreshX, kRefreshY, 1);
    EXPECT_FALSE(Visible("txt_pages"));
    EXPECT_FALSE(Visible("txt_tjoin_r1f1"));
    EXPECT_FALSE(listener.receiveAll().empty()) << "a refresh broadcasts again";
    RawPeer fresh;
    Advertise(fresh, client, "Fresh", Info(2, 1, 4, 2));
    RunFor(4100);
    ASSERT_EQ(Join()->GetGames().size(), 1u);
    EXPECT_STREQ(Join()->GetGames()[0].name, "Fresh");
    EXPECT_EQ(Text("txt_tjoin_r1f1"), "Fresh");
}

TEST_F(JoinGameMenuTest, JoinReachesTheHostsMapAndIgnoresAThirdSocket)
{
    HostOwner owner;
    Comms host(&owner);
    owner.comms = &host;
    host.SetLocalDeviceName("Hostess");
    ASSERT_EQ(host.StartServer_WiFi(true), 1);
    // The created game's host is in game from its create screen on.
    host.SetState(COMMS_STATE_INGAME);
    const Bytes advertised = Info(2, 1, 4, 2);
    std::memcpy(host.GetServerInfo(), advertised.data(), advertised.size());
    m_otherTransports.push_back(&host);

    Open(2, {"JoinGameMenu"});
    RunFor(4100);
    ASSERT_EQ(Join()->GetGames().size(), 1u);
    EXPECT_EQ(Text("txt_tjoin_r1f1"), "Hostess");
    EXPECT_EQ(Text("txt_tjoin_r1f2"), "s23");
    NetTap(kRowX, RowY(1));
    calls().clear();
    Press(kJoinX, kJoinY);
    Release(kJoinX, kJoinY);
    NetFrame(); // the press
    NetFrame(); // the release: the join connects and this device's details go to the host
    host.update();
    ASSERT_GE(owner.joined, 0);
    // A third device sends game information of its own to the joining device.
    RawPeer third;
    const unsigned short client = ntohs(host.GetDeviceDetails(owner.joined)->address->sin_port);
    third.sendTo(client, datagram(false, 0, 0, 0, {GameInfo(5, 3)}));
    NetFrames(5);

    EXPECT_EQ(CallsStarting("start "), std::vector<std::string>{"start MP_latinodistrict.lvc"});
    EXPECT_EQ(m_mp->m_localPlayerIndex, 1);
    EXPECT_EQ(m_mp->m_map, 2);
    EXPECT_EQ(m_mp->m_gameType, 2);
    EXPECT_EQ(m_mp->m_maxPlayers, 4);
    EXPECT_EQ(m_mp->m_timeLimit, 10);
    EXPECT_EQ(m_mp->m_scoreLimit, 15);
    EXPECT_EQ(m_mp->m_aimAssist, 1);
    EXPECT_TRUE(m_mp->m_friendlyFire);
    EXPECT_FALSE(m_mp->m_friendsOnly);
    EXPECT_EQ(std::string(m_mp->m_playerDetails[0].nickname, 7), "Hostess");
    EXPECT_EQ(m_mp->m_playerDetails[1].playerId, 1);
    EXPECT_EQ(m_mp->m_playerDetails[1].team, 0);
    EXPECT_EQ(m_mp->m_playerDetails[1].reserved, 0);
    EXPECT_EQ(m_mp->m_playerDetails[2].device, -1);
    ASSERT_NE(m_mp->GetComms(), nullptr);
    EXPECT_EQ(m_mp->GetComms()->GetState(), COMMS_STATE_INGAME);
    EXPECT_EQ(m_settings->m_iMenuReturnTarget, 4);
    m_otherTransports.clear();
}

TEST_F(JoinGameMenuTest, HostAnswersThatEndTheJoinShowTheirDialog)
{
    struct Case
    {
        const char* name;
        std::vector<Bytes> answer; // empty: the host stays silent
        int waitMs;
        int kind;
    };
    const Case cases[] = {
        {"server full", {Bytes{MP_MESSAGE_SERVER_FULL}}, 100, 9},
        {"host quits", {Bytes{MP_MESSAGE_QUIT}}, 100, 10},
        {"silence for 5000 ms", {}, 5100, kJoinFailed},
        {"map outside the tables", {GameInfo(1, 7), PlayerInfo()}, 100, kJoinFailed},
        {"player index outside the slots", {GameInfo(12, 1), PlayerInfo()}, 100, kJoinFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RawPeer host(port, true);
        ASSERT_TRUE(host.bound);
        const unsigned short client = OpenJoin(host);
        Advertise(host, client, "Host", Info(1, 1, 4, 1));
        RunFor(4100);
        NetTap(kRowX, RowY(1));
        host.receiveAll();
        Press(kJoinX, kJoinY);
        Release(kJoinX, kJoinY);
        NetFrame(); // the press
        NetFrame(); // the release
        EXPECT_FALSE(host.receiveAll().empty()) << "the join introduces this device to the host";
        if (!c.answer.empty())
            host.sendTo(client, datagram(false, 0, 0, 0, c.answer));
        RunFor(c.waitMs);
        EXPECT_EQ(ConfirmKind(), c.kind);
        EXPECT_NE(m_mp->m_map, 7);
        EXPECT_TRUE(CallsStarting("start ").empty());
        Leave();
    }
}

// The listed game is the record the search found, not its bytes: a host that left and answered
// the restarted discovery again is a new record, and a join to the old listing fails.
TEST_F(JoinGameMenuTest, AHostFoundAgainAfterItLeftIsAnotherRecordAndTheJoinFails)
{
    RawPeer host(port, true);
    ASSERT_TRUE(host.bound);
    const unsigned short client = OpenJoin(host);
    Advertise(host, client, "Host", Info(1, 1, 4, 1));
    RunFor(4100);
    ASSERT_EQ(Join()->GetGames().size(), 1u);

    // The host leaves: the list empties and discovery starts again, which finds it again.
    host.sendTo(client, datagram(false, 0, 0, 0, {Bytes{MP_MESSAGE_QUIT}}));
    NetFrame();
    ASSERT_EQ(m_mp->GetComms()->GetDevicesNo(), 0);
    NetFrame();
    EXPECT_FALSE(host.receiveAll().empty()) << "discovery restarted";
    Advertise(host, client, "Host", Info(1, 1, 4, 1));
    NetFrame();
    ASSERT_EQ(m_mp->GetComms()->GetDevicesNo(), 1);
    ASSERT_EQ(Join()->GetGames().size(), 1u) << "the list is built once per search";

    NetTap(kRowX, RowY(1));
    NetTap(kJoinX, kJoinY);
    NetFrames(2);
    EXPECT_EQ(ConfirmKind(), kJoinFailed);
    // Only discovery broadcasts (4 bytes) reached the host: no join introduced this device.
    for (const Bytes& received : host.receiveAll())
        EXPECT_EQ(received.size(), 4u);
    Leave();
}

// With no descriptor left that the transport can watch, the search cannot open its socket: the failure is
// logged as an error and the join failed dialog covers the screen, rather than a search that never runs.
TEST_F(JoinGameMenuTest, ASearchThatCannotOpenItsSocketShowsTheJoinFailedDialog)
{
    RawPeer listener(port, true);
    ASSERT_TRUE(listener.bound);
    vitrel::test::LogCapture log;
    {
        commstest::LowDescriptorsTaken exhausted;
        ASSERT_TRUE(exhausted.active);
        Open(2, {"JoinGameMenu"});
    }
    NetFrames(5);
    EXPECT_EQ(ConfirmKind(), kJoinFailed);
    EXPECT_TRUE(listener.receiveAll().empty()) << "nothing was broadcast";
    bool logged = false;
    for (const auto& entry : log.entries)
        logged = logged || (entry.level == vitrel::ELL_ERROR &&
                            entry.text.find("JoinGameMenu: the search for games could not start") == 0);
    EXPECT_TRUE(logged);
    Leave();
}

TEST_F(JoinGameMenuTest, BluetoothJoinClosesOnTheMismatchTheLinkReports)
{
    Open(3, {"MultiplayerMenu", "JoinGameMenuBT"});
    EXPECT_EQ(Top(), "MultiplayerMenu");
    EXPECT_EQ(m_mp->GetComms(), nullptr);
    EXPECT_EQ(m_settings->m_iMenuReturnTarget, 6);
}

} // namespace
} // namespace createjoin_test
