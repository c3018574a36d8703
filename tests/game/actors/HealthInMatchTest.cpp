// The health component of a match's participants on the hosting device: the server decides kills,
// deaths and broken armour and tells its clients in the frame's command datagram.
#include "game/actors/HealthComponent.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHealthServices.h"
#include "tests/game/mp/MpMatchTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHealthServices.h"

namespace commstest
{
int CommsFixture::s_now = 0;
int CommsFixture::s_kind = -1;
std::vector<std::string> CommsFixture::s_log;
} // namespace commstest

namespace
{

using commstest::Bytes;
using commstest::RawPeer;

/// The health component's view of the shell in a match: multiplayer, the HUD's armour hits counted.
class MatchHealthServices : public CNullHealthServices
{
public:
    MatchHealthServices() : m_previous(IHealthServices::Get()) { IHealthServices::Set(this); }
    ~MatchHealthServices() override { IHealthServices::Set(m_previous); }
    IHealthServices* const m_previous;
    bool IsMultiplayer() override { return true; }
    void OnArmorHit() override { ++armorHits; }
    int armorHits = 0;
};

/// A hosted match of three participants (the host 0 and two joined players), each object with a
/// health component on a template of 100 points; one client device is admitted.
class HealthInMatchTest : public mptest::MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        mp.MP_ResetGameDetails();
        mp.m_localPlayerIndex = 0;
        mp.m_maxPlayers = 12;
        mp.m_gameType = 1;
        for (int i = 0; i < 3; ++i)
        {
            records.emplace_back(new CComponentHealth());
            records.back()->m_health = 100.0f;
            objects.emplace_back(new CGameObject(static_cast<short>(10 + i)));
            CGameObject* object = objects.back().get();
            auto* component = new CHealthComponent(object);
            component->SetTemplate(records.back().get());
            component->Load(nullptr);
            object->AddComponent(component);
            component->Init();
            components.push_back(component);
            // The joined players are avatars on this device.
            if (i != 0)
                object->AddComponent(new fakes::FakeComponent(object, 34));
            MpPlayer* player = new MpPlayer(i, 0);
            player->m_object = object;
            mp.m_players.push_back(player);
            MpManager::PlayerDetails& slot = mp.m_playerDetails[i];
            slot.state = 1;
            slot.playerId = static_cast<std::int8_t>(i);
        }
        startServer();
        device = joinPeer(peer, "Peer");
        ASSERT_EQ(device, 1);
        mp.m_deviceSynced[device] = true;
        // The match runs: two players are in and the countdown is over.
        mp.m_bAlone = false;
        mp.m_countdown = 0;
        s_now = 200000;
        game.calls.clear();
        hud.calls.clear();
    }

    void TearDown() override
    {
        MatchFixture::TearDown();
        // The objects go before the health records their components read.
        objects.clear();
    }

    /// The frame's match messages as the client receives them.
    std::vector<Bytes> sentCommands()
    {
        peer.receiveAll();
        mp.MP_SendCommandsMessage();
        mp.MP_InitCommandsMessage();
        std::vector<Bytes> out;
        for (const Bytes& message : mptest::received(peer))
            if (message[0] == MP_MESSAGE_DEAD || message[0] == MP_MESSAGE_DESTROY_ARMOR ||
                message[0] == MP_MESSAGE_DAMAGE)
                out.push_back(message);
        return out;
    }

    /// A hit of `amount` on player `victim` by player `attacker` with weapon 9053.
    void hit(int victim, int attacker, float amount, int hitPart = 0)
    {
        CDamage damage;
        damage.m_amount = amount;
        damage.m_damageType = 15;
        damage.m_weaponId = 9053;
        damage.m_hitPart = hitPart;
        damage.m_attacker = objects[static_cast<size_t>(attacker)].get();
        objects[static_cast<size_t>(victim)]->ReceiveDamage(damage);
    }

    /// Seeds the game's generator and answers the death animation the next kill draws from it: the
    /// death camera's roll of 0..99 comes first, then the animation of 0..12.
    int nextVariant(std::uint32_t seed)
    {
        g_nRandomSeed = seed;
        random(100);
        const int variant = random(0, 13);
        g_nRandomSeed = seed;
        return variant;
    }

    MatchHealthServices services;
    std::vector<std::unique_ptr<CComponentHealth>> records;
    std::vector<CHealthComponent*> components;
    RawPeer peer;
    int device = -1;
};

TEST_F(HealthInMatchTest, KillsCountOnceWithHeadshotRevengeAndStreakFlagsAndReachTheClients)
{
    MpPlayer* host = mp.GetMpPlayerByIndex(0);
    MpPlayer* one = mp.GetMpPlayerByIndex(1);
    MpPlayer* two = mp.GetMpPlayerByIndex(2);

    // Player 1 wounds the host, then kills him with a shot to the head: a headshot (bit 0) with the
    // death animation in the high four bits. Weapon 9053 is 0x235D.
    hit(0, 1, 60.0f);
    EXPECT_EQ(host->m_lastDamageTime, 200000) << "regeneration waits from the last hit";
    EXPECT_TRUE(sentCommands().empty()) << "a wound is the targetable's to announce";
    const int first = nextVariant(11);
    hit(0, 1, 60.0f, 1);
    EXPECT_EQ(sentCommands(),
              (std::vector<Bytes>{{27, 0, 1, 0x23, 0x5D, 0, static_cast<unsigned char>(0x01 | first << 4)}}));
    EXPECT_EQ(one->m_kills, 1);
    EXPECT_EQ(host->m_deaths, 1);
    EXPECT_TRUE(host->m_dead);
    EXPECT_EQ(host->m_lastKiller, one) << "the killer line names him";
    EXPECT_EQ(one->m_lastKillTime, 200000);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"killcam killer"})) << "the host watches his killer";
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"kill 1 0 9053 1"}));

    // A dead host takes no further hit and nothing more goes out.
    hit(0, 1, 60.0f);
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_EQ(host->m_deaths, 1);

    // Respawned five seconds later, the host kills player 1 with one body shot: revenge (bit 3),
    // as player 1's last victim was the host within 15 s.
    components[0]->Init();
    s_now = 205000;
    const int second = nextVariant(22);
    game.calls.clear();
    hit(1, 0, 100.0f);
    EXPECT_EQ(sentCommands(), (std::vector<Bytes>{{27, 1, 0, 0x23, 0x5D, 0,
                                                   static_cast<unsigned char>(0x08 | second << 4)}}));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"die " + std::to_string(second)}))
        << "the avatar plays its death";

    // Another 14.999 s on, the host kills player 2: a quick second kill counts toward the streak
    // (bit 2).
    s_now = 219999;
    const int third = nextVariant(33);
    hit(2, 0, 100.0f);
    EXPECT_EQ(sentCommands(),
              (std::vector<Bytes>{{27, 2, 0, 0x23, 0x5D, 0, static_cast<unsigned char>(0x04 | third << 4)}}));
    EXPECT_EQ(host->m_kills, 2);
    EXPECT_EQ(host->m_killStreak, 1);
    EXPECT_EQ(one->m_deaths, 1);
    EXPECT_EQ(two->m_deaths, 1);
    EXPECT_EQ(two->m_lastKiller, host);
}

TEST_F(HealthInMatchTest, AnOwnGoalCountsNoKillAndAKillerWithoutRecordStillGoesOut)
{
    MpPlayer* one = mp.GetMpPlayerByIndex(1);
    const int variant = nextVariant(5);
    hit(1, 1, 100.0f);
    EXPECT_EQ(sentCommands(),
              (std::vector<Bytes>{{27, 1, 1, 0x23, 0x5D, 0, static_cast<unsigned char>(variant << 4)}}));
    EXPECT_EQ(one->m_kills, 0);
    EXPECT_EQ(one->m_deaths, 1);
    EXPECT_EQ(one->m_lastKiller, nullptr);

    // Killed by something outside the match (a level object): killer 255.
    CGameObject barrel(90);
    CDamage damage;
    damage.m_amount = 150.0f;
    damage.m_weaponId = -1;
    damage.m_attacker = &barrel;
    const int other = nextVariant(6);
    objects[2]->ReceiveDamage(damage);
    EXPECT_EQ(sentCommands(),
              (std::vector<Bytes>{{27, 2, 255, 0xFF, 0xFF, 0, static_cast<unsigned char>(other << 4)}}));
    EXPECT_EQ(mp.GetMpPlayerByIndex(2)->m_deaths, 1);
}

TEST_F(HealthInMatchTest, WornArmourTakesTheHitsAndItsEndGoesOutOnce)
{
    game.armour[1] = 30.0f;
    hit(1, 0, 20.0f);
    EXPECT_EQ(components[1]->GetHealth(), 100.0f);
    EXPECT_EQ(components[1]->GetState(), HEALTH_STATE_HURT);
    EXPECT_TRUE(sentCommands().empty()) << "armour left: nothing to announce";
    hit(1, 0, 20.0f);
    EXPECT_EQ(sentCommands(), (std::vector<Bytes>{{40, 1}}));
    EXPECT_EQ(components[1]->GetHealth(), 100.0f) << "the breaking hit is the armour's";
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_lastDamageTime, 0);
    hit(1, 0, 20.0f);
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_EQ(components[1]->GetHealth(), 80.0f);
    EXPECT_EQ(mp.GetMpPlayerByIndex(1)->m_lastDamageTime, 200000);

    // The host's own armour: the HUD hears the hit, and its end destroys the local armour too.
    game.armour[0] = 5.0f;
    hit(0, 1, 10.0f);
    EXPECT_EQ(services.armorHits, 1);
    EXPECT_EQ(sentCommands(), (std::vector<Bytes>{{40, 0}}));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"armour hit 1 20", "armour hit 1 20", "armour hit 0 10",
                                                    "destroy armour 0"}));
}

/// A joined device's view: two participants with real health components, the host a raw peer
/// that sends the server's damage records.
class HealthOnMatchClientTest : public mptest::MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        mp.MP_ResetGameDetails();
        mp.m_localPlayerIndex = 1;
        mp.m_maxPlayers = 12;
        mp.m_gameType = 1;
        for (int i = 0; i < 2; ++i)
        {
            records.emplace_back(new CComponentHealth());
            records.back()->m_health = 100.0f;
            objects.emplace_back(new CGameObject(static_cast<short>(10 + i)));
            CGameObject* object = objects.back().get();
            auto* component = new CHealthComponent(object);
            component->SetTemplate(records.back().get());
            component->Load(nullptr);
            object->AddComponent(component);
            component->Init();
            components.push_back(component);
            MpPlayer* player = new MpPlayer(i, 0);
            player->m_object = object;
            mp.m_players.push_back(player);
            mp.m_playerDetails[i].state = 1;
            mp.m_playerDetails[i].playerId = static_cast<std::int8_t>(i);
        }
        host.reset(new RawPeer(port, true));
        startClient(*host, m_clientPort);
        s_now = 300000;
    }

    void TearDown() override
    {
        MatchFixture::TearDown();
        objects.clear();
    }

    MatchHealthServices services;
    std::vector<std::unique_ptr<CComponentHealth>> records;
    std::vector<CHealthComponent*> components;
    std::unique_ptr<RawPeer> host;
};

TEST_F(HealthOnMatchClientTest, AHitOnWornArmourDoesNotPauseRegeneration)
{
    MpPlayer* victim = mp.GetMpPlayerByIndex(0);
    // Victim 0 with 30 armour, 20 left after the hit (float16 0x4D00), from (0, 0, 0) by player 1.
    game.armour[0] = 30.0f;
    deliver(*host, {{MP_MESSAGE_DAMAGE, 0, 0x4D, 0x00, 0, 0, 0, 0, 0, 0, 1}});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"armour hit 0 10"}));
    EXPECT_EQ(components[0]->GetHealth(), 100.0f);
    EXPECT_EQ(victim->m_lastDamageTime, 0) << "armour took the hit";

    // Without armour, 80 health left (float16 0x5500): 20 damage, and regeneration waits.
    game.armour.clear();
    game.calls.clear();
    s_now = 301000;
    deliver(*host, {{MP_MESSAGE_DAMAGE, 0, 0x55, 0x00, 0, 0, 0, 0, 0, 0, 1}});
    EXPECT_EQ(components[0]->GetHealth(), 80.0f);
    EXPECT_EQ(victim->m_lastDamageTime, 301000);
}

} // namespace
