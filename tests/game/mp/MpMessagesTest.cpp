// Match messages between a match manager and hand-driven peers on loopback: the exact bytes built,
// what a receiver does, and what it refuses.
#include "tests/game/mp/MpMatchTestSupport.h"

#include "game/objects/GameRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace mptest;
using commstest::Bytes;
using commstest::RawPeer;

namespace
{

Bytes named(std::initializer_list<unsigned char> head, const char* name, size_t total)
{
    Bytes out(head);
    Bytes field(20, 0);
    std::memcpy(field.data(), name, std::strlen(name));
    out.insert(out.end(), field.begin(), field.end());
    out.resize(total, 0);
    return out;
}

// --- Server side -----------------------------------------------------------------------------------

class ServerMessagesTest : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        makePlayers(3, 0);
        mp.m_timeLimit = 10;
        mp.m_scoreLimit = 25;
        startServer();
        device = joinPeer(peer, "Peer");
        ASSERT_EQ(device, 1);
        // Admitted: the device gets the command datagrams.
        mp.m_deviceSynced[device] = true;
        game.calls.clear();
        hud.calls.clear();
    }

    /// The messages of the command datagram the server sends this frame, as the peer sees them.
    std::vector<Bytes> sentCommands()
    {
        peer.receiveAll();
        mp.MP_SendCommandsMessage();
        mp.MP_InitCommandsMessage();
        // The transport's own traffic (join answers, pings) is not the frame's commands.
        std::vector<Bytes> out;
        for (const Bytes& message : received(peer))
            if (message[0] != MP_MESSAGE_DEVICE_DETAILS && message[0] != MP_MESSAGE_PING &&
                message[0] != MP_MESSAGE_PINGS && message[0] != MP_MESSAGE_ACK &&
                message[0] != MP_MESSAGE_GAME_INFO && message[0] != MP_MESSAGE_PLAYER_INFO)
                out.push_back(message);
        return out;
    }

    RawPeer peer;
    int device = -1;
};

TEST_F(ServerMessagesTest, JoiningClientGetsTheGameAndPlayerInformation)
{
    RawPeer second;
    const int secondDevice = joinPeer(second, "Second");
    ASSERT_EQ(secondDevice, 2);
    const std::vector<Bytes> info = received(second, MP_MESSAGE_GAME_INFO);
    ASSERT_EQ(info.size(), 1u);
    // Player index 2, map 2, deathmatch, 12 players, 10 minutes, 25 kills, aim assist, no friendly
    // fire, not friends only.
    EXPECT_EQ(info[0], Bytes({14, 2, 2, 1, 12, 10, 25, 1, 0, 0}));

    peer.receiveAll();
    RawPeer third;
    joinPeer(third, "Third");
    const std::vector<Bytes> players = received(third, MP_MESSAGE_PLAYER_INFO);
    ASSERT_EQ(players.size(), 1u);
    Bytes expected{15};
    const Bytes host = named({1, 0, 0}, "Host", 23);
    const Bytes peerSlot = named({1, 1, 1}, "Peer", 23);
    const Bytes secondSlot = named({1, 2, 2}, "Second", 23);
    const Bytes empty = named({0, 255, 255}, "", 23);
    expected.insert(expected.end(), host.begin(), host.end());
    expected.insert(expected.end(), peerSlot.begin(), peerSlot.end());
    expected.insert(expected.end(), secondSlot.begin(), secondSlot.end());
    for (int i = 3; i < 12; ++i)
        expected.insert(expected.end(), empty.begin(), empty.end());
    ASSERT_EQ(players[0].size(), 277u);
    // The third client found no reserved slot (three participants): it is told the table as it is.
    EXPECT_EQ(players[0], expected);
}

// A client's own actions are applied to its avatar and relayed byte for byte to every admitted
// device in the server's command datagram. A swap to weapon -1 (0xFFFF: the player holds nothing)
// is relayed but leaves the avatar's weapon as it is.
TEST_F(ServerMessagesTest, ClientActionsAreAppliedAndRelayed)
{
    const std::vector<Bytes> actions = {
        {MP_MESSAGE_RELOAD_WEAPON, 1},
        {MP_MESSAGE_CHANGE_WEAPON, 1},
        {MP_MESSAGE_SWAP_WEAPON, 1, 0x23, 0x5D},                // weapon 9053
        {MP_MESSAGE_SWAP_WEAPON, 1, 0xFF, 0xFF},                // weapon -1
        {MP_MESSAGE_START_JUMP, 1, 0x3C, 0x00, 0xC1, 0x00},     // (1, -2.5)
        {MP_MESSAGE_LAUNCH_BULLET, 0, 0, 0x04, 0xD2, 1,         // time 1234, player 1
         0x3C, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xC1, 0x00, 0x83}, // explosive, surface 3
        {MP_MESSAGE_ACTIVATE_PERK, 1, 7},
        {MP_MESSAGE_ACTIVATE_ARMOR, 1, 2},
    };
    deliver(peer, actions);
    EXPECT_EQ(game.calls,
              (std::vector<std::string>{"reload", "change", "swap 9053", "jump 1.000000 -2.500000",
                                        "bullet 1.000000 -2.500000 1 3 1234", "armour 1 2"}));
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_activeSkill, 7);
    EXPECT_EQ(sentCommands(), actions);
}

// What a client may not say: server-only messages, a team change outside a team game, anything
// about another player, an index outside the list, a cut last message. Nothing changes and nothing is
// relayed; the valid message before the cut one still counts.
TEST_F(ServerMessagesTest, RefusesWhatAClientMayNotSay)
{
    struct Case
    {
        const char* what;
        std::vector<Bytes> messages;
    };
    const std::vector<Case> cases = {
        {"damage", {{MP_MESSAGE_DAMAGE, 2, 0x3C, 0, 0, 0, 0, 0, 0, 0, 1}}},
        {"dead", {{MP_MESSAGE_DEAD, 2, 1, 0xFF, 0xFF, 10, 0x25}}},
        {"team change outside a team game", {{MP_MESSAGE_REQUEST_CHANGE_TEAM, 1}}},
        {"another player's team change", {{MP_MESSAGE_REQUEST_CHANGE_TEAM, 2}}},
        {"end", {{MP_MESSAGE_END_GAME}}},
        {"respawn", {{MP_MESSAGE_RESPAWN, 0, 0, 0, 9, 1, 0, 0, 0, 3}}},
        {"another player's reload", {{MP_MESSAGE_RELOAD_WEAPON, 2}}},
        {"index 200", {{MP_MESSAGE_SWAP_WEAPON, 200, 0, 1}}},
        {"another player's respawn request", {{MP_MESSAGE_REQUEST_RESPAWN, 0, 0, 0, 5, 2}}},
        {"another player's position",
         {{MP_MESSAGE_POSITION, 0, 0, 1, 0, 0x02, 0, 0x3C, 0, 0, 0, 0, 0, 0, 45}}},
        {"another player's state", {{MP_MESSAGE_PLAYER_STATE, 2, 0, 0, 0x10, 0}}},
        {"clock answer index 200", {{MP_MESSAGE_CLOCK, 200, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        deliver(peer, c.messages);
        EXPECT_TRUE(game.calls.empty()) << c.what;
        EXPECT_TRUE(hud.calls.empty()) << c.what;
        EXPECT_FALSE(mp.m_bEndOfGame) << c.what;
        for (int i = 0; i < 3; ++i)
        {
            const MpPlayer* player = mp.GetMpPlayerByIndex(i);
            EXPECT_EQ(player->m_kills + player->m_deaths, 0) << c.what;
            EXPECT_EQ(player->m_team, 0) << c.what;
            EXPECT_TRUE(player->m_receivedPositions.empty()) << c.what;
            EXPECT_FLOAT_EQ(health[i]->m_health, 100.0f) << c.what;
        }
        EXPECT_TRUE(sentCommands().empty()) << c.what;
    }

    // A reload, then a swap cut after its player byte: the reload stands, the swap is never read.
    Bytes datagram = commstest::datagram(false, 99, 0, 0, {{MP_MESSAGE_RELOAD_WEAPON, 1}});
    datagram.push_back(MP_MESSAGE_SWAP_WEAPON);
    datagram.push_back(1);
    peer.sendTo(port, datagram);
    mp.GetComms()->update();
    mp.MP_HandleIncomingMessages();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"reload"}));
}

// In a team game a client may ask to move its own player to the other team: the server kills the
// player on the spot (its own kill, no weapon, no points) and announces the new team.
TEST_F(ServerMessagesTest, AClientsTeamChangeRequestMovesItsOwnPlayer)
{
    mp.m_gameType = 2;
    for (MpManager::PlayerDetails& slot : mp.m_playerDetails)
        if (slot.playerId == 0 || slot.playerId == 1)
            slot.team = 1;
    mp.GetMpPlayerByIndex(1)->m_team = 1;
    deliver(peer, {{MP_MESSAGE_REQUEST_CHANGE_TEAM, 1}});
    const MpPlayer* moved = mp.GetMpPlayerByIndex(1);
    EXPECT_EQ(moved->m_team, 2);
    EXPECT_TRUE(moved->m_dead);
    EXPECT_EQ(mp.MP_GetPlayerDetailsForPlayerId(1)->team, 2);
    EXPECT_EQ(sentCommands(), (std::vector<Bytes>{{MP_MESSAGE_DEAD, 1, 1, 0xFF, 0xFF, 0, 0},
                                                  {MP_MESSAGE_CHANGE_TEAM, 1, 2}}));
}

// The position message of the table: player byte 0x35 and pitch byte 0xB7 are player 5 in zone
// 3 + 16 = 19 with pitch (0x37 - 45) x 2 = 20 degrees.
class ServerPositionTest : public MatchFixture
{
};

TEST_F(ServerPositionTest, PlayerAndZoneBitsAreSplitOverTwoBytes)
{
    makePlayers(6, 0);
    // Slots 1..4 left empty: the joining peer takes player 5.
    for (int i = 1; i < 5; ++i)
        mp.m_playerDetails[i].state = 0;
    startServer();
    RawPeer peer;
    ASSERT_EQ(joinPeer(peer, "Five"), 1);
    ASSERT_EQ(mp.MP_GetPlayerIndexForDevice(1), 5);
    // Match time 256, animation 0x11, (1, -2.5, 0), yaw byte 0x80.
    deliver(peer, {{MP_MESSAGE_POSITION, 0, 0, 1, 0, 0x35, 0x11, 0x3C, 0x00, 0xC1, 0x00, 0, 0, 0x80, 0xB7}});
    const MpPlayer* five = mp.GetMpPlayerByIndex(5);
    ASSERT_EQ(five->m_receivedPositions.size(), 1u);
    EXPECT_EQ(five->m_receivedPositions[0].time, 256);
    EXPECT_FLOAT_EQ(five->m_receivedPositions[0].x, 1.0f);
    EXPECT_FLOAT_EQ(five->m_receivedPositions[0].y, -2.5f);
    EXPECT_FLOAT_EQ(five->m_aimPitch, 20.0f);
    EXPECT_EQ(five->m_actionBits, 0x11);
    EXPECT_EQ(five->m_object->GetZone(), game.zones[19].get());
    EXPECT_FLOAT_EQ(five->m_object->GetRotation().Z, 128.0f / 255.0f * 359.0f);
}

// The server's builders, byte for byte, in the order the frame appended them.
TEST_F(ServerMessagesTest, BuildersAppendTheTabledBytes)
{
    CGameObject* host = mp.GetMpPlayerByIndex(0)->m_object;
    CGameObject* one = mp.GetMpPlayerByIndex(1)->m_object;
    mp.GetMpPlayerByIndex(1)->m_renderedPositions.push_back({0.0f, 0.0f, 0.0f, 0x0102});
    s_now = 200000;
    mp.m_matchClockZero = s_now - 5000;
    mp.MP_ServerAddDeadMessage(one, host, 9053, 10, 0x25);
    mp.MP_ServerAddRespawnMessage(one, 3);
    mp.MP_ServerAddBulletEffectMessage(700, vector3df(1.0f, -2.5f, 0.0f));
    mp.MP_ServerAddChangeTeam(1, 2);
    mp.MP_ServerAddDestroyArmorMessage(1);
    mp.MP_ServerSendPlayerQuit(2);
    mp.MP_AddLaunchBulletMessage(vector3df(1.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, -2.5f), false, 0x25, one);
    mp.MP_AddLaunchBulletMessage(vector3df(), vector3df(), false, 0, host); // no drawn position yet
    mp.MP_AddEnablePlayer(1);
    mp.MP_ServerAddEndGameMessage();
    EXPECT_EQ(sentCommands(), (std::vector<Bytes>{
                                  {27, 1, 0, 0x23, 0x5D, 10, 0x25},
                                  {28, 0, 0, 0x13, 0x88, 1, 0, 0, 0, 3},
                                  {25, 0x02, 0xBC, 0x3C, 0x00, 0xC1, 0x00, 0, 0},
                                  {36, 1, 2},
                                  {40, 1},
                                  {10, 2},
                                  {24, 0, 0, 1, 2, 1, 0x3C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC1, 0, 0x05},
                                  {43, 1},
                                  {41},
                              }));
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_respawnTime, 5000);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"respawn 3 avatar"}));
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"xp 10 37", "kill 0 1 9053 1", "notify 2 2"}));
}

// A message that does not fit what is left of the command datagram is left out whole; a shorter
// one still fits.
TEST_F(ServerMessagesTest, CommandDatagramNeverCutsAMessage)
{
    // 13 + 508 x 4 = 2045 bytes: 3 left.
    for (int i = 0; i < 509; ++i)
        mp.MP_AddSwapWeaponMessage(0, i);
    mp.MP_AddReloadWeaponMessage(0);
    peer.receiveAll();
    mp.MP_SendCommandsMessage();
    const std::vector<Bytes> datagrams = peer.receiveAll();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0].size(), 2047u);
    const std::vector<Bytes> messages = messagesOf(datagrams[0]);
    ASSERT_EQ(messages.size(), 509u);
    EXPECT_EQ(messages[507], Bytes({32, 0, 0x01, 0xFB}));
    EXPECT_EQ(messages[508], Bytes({30, 0}));
}

// The level's replicated objects go to a client in as many reliable datagrams as they need (169
// messages of 12 bytes fill the 2035 bytes after the header), none cut.
TEST_F(ServerMessagesTest, ReplicatedObjectsContinueInFurtherDatagrams)
{
    game.replicatedCount = 200;
    peer.receiveAll();
    mp.MP_ServerSyncReplicatedObjects(device);
    const std::vector<Bytes> datagrams = peer.receiveAll();
    ASSERT_EQ(datagrams.size(), 2u);
    EXPECT_EQ(datagrams[0][0], 1); // reliable
    EXPECT_EQ(messagesOf(datagrams[0]).size(), 169u);
    EXPECT_EQ(messagesOf(datagrams[1]).size(), 31u);
    // Template 500, id 0, zone 0 at (1, 2, 3).
    EXPECT_EQ(messagesOf(datagrams[0])[0],
              Bytes({34, 0x01, 0xF4, 0, 0, 0, 0x3C, 0x00, 0x40, 0x00, 0x42, 0x00}));
    EXPECT_EQ(messagesOf(datagrams[1])[30],
              Bytes({34, 0x02, 0xBB, 0, 199, 199 % 20, 0x3C, 0x00, 0x40, 0x00, 0x42, 0x00}));
}

// A pickup of an object that is gone stops the frame's handling; the next message waits for the
// next frame. A server relays a valid pickup by its own builder.
TEST_F(ServerMessagesTest, PickupOfAMissingObjectStopsTheFrame)
{
    deliver(peer, {{MP_MESSAGE_PICKUP_ITEM, 1, 0x00, 0x05}, {MP_MESSAGE_RELOAD_WEAPON, 1}});
    EXPECT_TRUE(game.calls.empty());
    mp.MP_HandleIncomingMessages();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"reload"}));

    CGameObject item(3);
    item.AddComponent(new fakes::FakeComponent(&item, 54));
    game.pickups[5] = &item;
    game.calls.clear();
    deliver(peer, {{MP_MESSAGE_PICKUP_ITEM, 1, 0x00, 0x05}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"pickup other"}));
    EXPECT_EQ(sentCommands(), (std::vector<Bytes>{{30, 1}, {33, 1, 0x00, 0x05}}));
}

// --- Client side -----------------------------------------------------------------------------------

class ClientMessagesTest : public MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        makePlayers(3, 1);
        host.reset(new RawPeer(port, true));
        startClient(*host, m_clientPort);
    }

    std::unique_ptr<RawPeer> host;
};

// A kill with flags 0x25: a headshot that counts toward the streak, death animation 2.
TEST_F(ClientMessagesTest, DeadMessageCountsTheKillAndTheDeath)
{
    mp.GetMpPlayerByIndex(0)->m_killStreak = 2;
    deliver(*host, {{MP_MESSAGE_DEAD, 2, 0, 0x23, 0x5D, 10, 0x25}});
    const MpPlayer* killer = mp.GetMpPlayerByIndex(0);
    const MpPlayer* victim = mp.GetMpPlayerByIndex(2);
    EXPECT_EQ(killer->m_kills, 1);
    EXPECT_EQ(killer->m_experience, 10);
    EXPECT_EQ(killer->m_killStreak, 3);
    EXPECT_EQ(victim->m_deaths, 1);
    EXPECT_TRUE(victim->m_dead);
    EXPECT_FLOAT_EQ(health[2]->m_health, 0.0f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"die 2"}));
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"kill 0 2 9053 1"}));
}

// A victim at 80 health told 55 takes 25 damage from the attacker's object.
TEST_F(ClientMessagesTest, DamageAppliesTheDifferenceToTheToldValue)
{
    health[1]->m_health = 80.0f;
    s_now = 123456;
    // Victim 1 (the local player), 55 after the hit, source (1, -2.5, 0), attacker 2.
    deliver(*host, {{MP_MESSAGE_DAMAGE, 1, 0x52, 0xE0, 0x3C, 0x00, 0xC1, 0x00, 0, 0, 2}});
    ASSERT_EQ(health[1]->m_damages.size(), 1u);
    const CDamage& damage = health[1]->m_damages[0];
    EXPECT_FLOAT_EQ(damage.m_amount, 25.0f);
    EXPECT_EQ(damage.m_damageType, 15);
    EXPECT_EQ(damage.m_weaponId, 0);
    EXPECT_EQ(damage.m_attackerIndex, 2);
    EXPECT_EQ(damage.m_attacker, objects[2].get());
    EXPECT_FLOAT_EQ(damage.m_sourcePosition.Y, -2.5f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"hurt"}));
    EXPECT_EQ(game.hurtBy, objects[2].get()) << "the marker turns toward the attacker's object";

    // With armour active the told value is the armour left.
    game.armour[2] = 30.0f;
    deliver(*host, {{MP_MESSAGE_DAMAGE, 2, 0x4A, 0x00, 0, 0, 0, 0, 0, 0, 0}}); // 12 left
    ASSERT_EQ(health[2]->m_damages.size(), 1u);
    EXPECT_FLOAT_EQ(health[2]->m_damages[0].m_amount, 18.0f);
}

// Clients take the server's messages; an index outside the list and an unknown zone are dropped
// without touching anything.
TEST_F(ClientMessagesTest, DropsUnknownPlayersAndZones)
{
    deliver(*host, {{MP_MESSAGE_DEAD, 9, 0, 0xFF, 0xFF, 10, 0x25},
                    {MP_MESSAGE_CREATE_OBJECT, 0x01, 0xF4, 0, 7, 25, 0, 0, 0, 0, 0, 0},
                    {MP_MESSAGE_POSITION, 0, 0, 1, 0, 0x52, 0, 0x3C, 0, 0, 0, 0, 0, 0, 0xAD}, // zone 21
                    {MP_MESSAGE_REQUEST_CHANGE_TEAM, 2}});
    EXPECT_TRUE(game.calls.empty());
    EXPECT_TRUE(hud.calls.empty());
    EXPECT_TRUE(mp.GetMpPlayerByIndex(2)->m_receivedPositions.empty());
    EXPECT_EQ(mp.GetMpPlayerByIndex(2)->m_deaths, 0);

    // Zone 7 exists: the client places the object under the id the server gave.
    deliver(*host, {{MP_MESSAGE_CREATE_OBJECT, 0x01, 0xF4, 0, 7, 7, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"create 500 7 7"}));
}

// The server names replicated objects with negative ids: the id -31234 travels as the short 0x85FE
// and names the same object in the create message and in a later pickup.
TEST_F(ClientMessagesTest, ReplicatedObjectIdsAreSignedShorts)
{
    deliver(*host, {{MP_MESSAGE_CREATE_OBJECT, 0x01, 0xF4, 0x85, 0xFE, 7, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"create 500 -31234 7"}));

    CGameObject item(3);
    item.AddComponent(new fakes::FakeComponent(&item, 54));
    game.pickups[-31234] = &item;
    game.calls.clear();
    deliver(*host, {{MP_MESSAGE_PICKUP_ITEM, 0, 0x85, 0xFE}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"pickup other"}));
}

// The roster: a new player's slot (a 20-character name kept terminated), team changes, statistics,
// pings; a help call before the match started here ends the frame, and the own player's is silent.
TEST_F(ClientMessagesTest, RosterMessagesUpdateSlotsAndPlayers)
{
    mp.GetMpPlayerByIndex(1)->m_renderDelay = 145;
    deliver(*host, {named({MP_MESSAGE_NEW_PLAYER, 2, 1, 3, 2, 255}, "TwentyCharacterName!", 26)});
    const MpManager::PlayerDetails& slot = mp.m_playerDetails[2];
    EXPECT_EQ(slot.state, 1);
    EXPECT_EQ(slot.device, 3);
    EXPECT_EQ(slot.team, 2);
    EXPECT_EQ(slot.reserved, -1);
    EXPECT_STREQ(slot.nickname, "TwentyCharacterName");
    EXPECT_EQ(mp.GetMpPlayerByIndex(2)->m_team, 2);
    EXPECT_EQ(mp.GetMpPlayerByIndex(2)->m_renderDelay, 145);

    deliver(
        *host,
        {{MP_MESSAGE_CHANGE_TEAM, 2, 1},
         {MP_MESSAGE_PLAYER_STATS, 2, 0, 0, 1, 0, 0, 5, 0, 3, 2},
         {MP_MESSAGE_PINGS, 2, 1, 40, 3, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    const MpPlayer* two = mp.GetMpPlayerByIndex(2);
    EXPECT_EQ(two->m_team, 1);
    EXPECT_EQ(slot.team, 1);
    EXPECT_EQ(two->m_experience, 256);
    EXPECT_EQ(two->m_kills, 5);
    EXPECT_EQ(two->m_deaths, 3);
    EXPECT_EQ(two->m_killStreak, 2);
    EXPECT_EQ(slot.ping, 77);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"notify 2 1", "notify 2 4"}));

    deliver(*host, {{MP_MESSAGE_HELP_TAUNT, 2, 4}, {MP_MESSAGE_RELOAD_WEAPON, 2}});
    EXPECT_TRUE(game.calls.empty());
    // The early help call is lost; the message after it waited for the next frame.
    mp.m_clientSyncState = 2;
    mp.MP_HandleIncomingMessages();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"reload"}));
    deliver(*host, {{MP_MESSAGE_HELP_TAUNT, 2, 4}, {MP_MESSAGE_HELP_TAUNT, 1, 5}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"reload", "help 4"}));
}

// Times at the ends of the int range from the server (the clock offset, positions, the render
// delay) keep the clock arithmetic defined.
TEST_F(ClientMessagesTest, ExtremeTimesFromTheServer)
{
    mp.m_playerDetails[2].device = 3;
    deliver(*host, {{MP_MESSAGE_TIMESYNC, 0, 0, 0, 40, 0x80, 0, 0, 0},
                    {MP_MESSAGE_START_GAME, 0, 0, 0, 1, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}});
    EXPECT_EQ(mp.m_matchClockZero, INT_MIN);
    for (int time : {INT_MIN, INT_MAX, 0, INT_MIN + 1})
    {
        Bytes position{MP_MESSAGE_POSITION};
        putBE32(position, time);
        const Bytes rest{0x02, 0, 0x3C, 0, 0, 0, 0, 0, 0, 45};
        position.insert(position.end(), rest.begin(), rest.end());
        deliver(*host, {position});
    }
    EXPECT_EQ(mp.GetMpPlayerByIndex(2)->m_receivedPositions.size(), 4u);
    // Every sample is at x = 1: whatever the render time, the result is a finite place.
    EXPECT_TRUE(std::isfinite(mp.GetNextRenderPosition(2).X));
    mp.GetMpPlayerByIndex(2)->m_renderDelay = 0;
    mp.GetMpPlayerByIndex(2)->m_lastRenderTime = INT_MIN;
    EXPECT_TRUE(std::isfinite(mp.GetNextRenderPosition(2).X));
    EXPECT_TRUE(std::isfinite(mp.MP_GetVelocity(2, INT_MAX).X));
}

// Start of play: 19 gives seed, render delay and start delay; 41 ends the match; 37 starts and
// stops the countdown; own messages about the local player are ignored where the table says so.
TEST_F(ClientMessagesTest, StartAndEndOfPlay)
{
    mp.m_playerDetails[0].device = 0;
    mp.m_playerDetails[2].device = 3;
    mp.m_timeLimit = 5;
    deliver(*host, {{MP_MESSAGE_START_GAME, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 155, 0, 0, 0x10, 0}});
    EXPECT_EQ(mp.m_clientSyncState, 2);
    EXPECT_EQ(g_nRandomSeed, 0x12345678u);
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_renderDelay, 155);
    EXPECT_EQ(mp.GetMpPlayerByIndex(0)->m_renderDelay, 155);
    EXPECT_EQ(mp.GetMpPlayerByIndex(2)->m_renderDelay, 155);
    EXPECT_EQ(mp.m_startDelay, 4096);

    deliver(*host, {{MP_MESSAGE_START_MATCH, 1}});
    EXPECT_EQ(mp.m_countdown, 6000);
    EXPECT_EQ(mp.m_countdownStage, 5);
    deliver(*host, {{MP_MESSAGE_START_MATCH, 0}});
    EXPECT_EQ(mp.m_countdown, 0);
    EXPECT_EQ(mp.m_countdownStage, 0);

    deliver(*host, {{MP_MESSAGE_RELOAD_WEAPON, 1}, {MP_MESSAGE_RELOAD_WEAPON, 2}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"reload"}));

    deliver(*host, {{MP_MESSAGE_END_GAME}});
    EXPECT_TRUE(mp.m_bEndOfGame);
    EXPECT_TRUE(mp.m_bMatchEndedNormally);
    EXPECT_EQ(mp.m_timeLimit, 0);
}

} // namespace
