#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"

#include "LobbyClientFixture.h"

namespace
{

/// The message type of a request body.
int TypeOf(const Bytes& body)
{
    if (body.size() < 6)
        return -1;
    return (body[2] << 24) | (body[3] << 16) | (body[4] << 8) | body[5];
}

TEST_F(LobbyClient, SessionEndToEnd)
{
    char user[] = "player1";
    char room[] = "player1";
    char roomText[] = "1|2|10|20|1|8|0|0";
    char playerText[] = "3|1|0";
    MakeClient();

    // Connect: the establish request, the server's confirmation.
    m_client->mpSendEstablishConnection();
    EXPECT_EQ(ZentraMPLobby::kNothingAwaited, m_client->GetLobbyStatus());
    EXPECT_EQ(1, TypeOf(NextRequest(true)));
    Deliver(Frame(Message(2)));
    EXPECT_TRUE(m_client->mpIsConnected());
    EXPECT_FALSE(m_client->mpIsLoggedIn());

    // Log in.
    m_client->mpSendLobbyLogin(4242, user, 7, 0, "1.0.0o");
    EXPECT_EQ(134, TypeOf(NextRequest()));
    Deliver(Frame(Message(6, Concat(Int32(0), Int32(31)))));
    EXPECT_TRUE(m_client->mpIsLoggedIn());

    // Search rooms: an empty list.
    CLobbyParameterAndQuery conditions;
    conditions.AddQueryCondition(0, static_cast<compareOptT>(1), 1);
    m_client->mpSendGetLobbyList(31, 0, 6, &conditions, 0, LOBBY_VERSION_2);
    EXPECT_EQ(128, TypeOf(NextRequest()));
    Deliver(Frame(Message(129, Concat(Int32(0), Hex("00")))));

    // Create a room and become its master.
    CLobbyParameterAndQuery parameters;
    parameters.SetParameterValue(1, roomText);
    m_client->mpSendCreateLobby(room, 1, 0, 8, roomText, sizeof(roomText) - 1, playerText,
                                sizeof(playerText) - 1, &parameters, "1.0.0o");
    EXPECT_EQ(135, TypeOf(NextRequest()));
    Deliver(Frame(Message(12, Concat(Int32(0), Int32(555)))));
    EXPECT_TRUE(m_client->mpIsInRoom());
    EXPECT_TRUE(m_client->mpIsMaster());

    // Someone joins (a push), the player gets ready, the game is launched.
    Deliver(Frame(Message(17, Hex("00 02 70 32"))));
    m_client->mpSendSetPlayerStatus(3);
    EXPECT_EQ(39, TypeOf(NextRequest()));
    Deliver(Frame(Message(40, Int32(0))));
    m_client->mpSendLaunchLobbyGame();
    EXPECT_EQ(42, TypeOf(NextRequest()));
    Deliver(Frame(Message(43, Int32(0))));
    EXPECT_TRUE(m_client->mpIsInGame());

    // Back in the room after the match, then leave it and the lobby.
    m_client->m_ClientStatus = ZentraMPBase::kInLobby;
    m_client->mpSendLeaveLobby();
    EXPECT_EQ(19, TypeOf(NextRequest()));
    Deliver(Frame(Message(20, Int32(0))));
    EXPECT_FALSE(m_client->mpIsInRoom());
    m_client->mpSendDisconnect();
    EXPECT_EQ(3, TypeOf(NextRequest()));
    Deliver(Frame(Message(4)));

    EXPECT_EQ("established; login [00 00 00 1F]; list v2 [00]; create [00 00 02 2B]; push 17 [00 02 70 32]; "
              "set param 40; start game []; leave; disconnected",
              m_observer.Joined());
    EXPECT_FALSE(m_client->mpIsConnected());
    EXPECT_EQ(0, m_client->GetResult());
}

} // namespace
