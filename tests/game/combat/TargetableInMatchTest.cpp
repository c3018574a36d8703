// Bullets in a hosted match: the server decides the hit on a participant, applies it and tells the
// clients what is left of the victim, and tells them where an exploding bullet's effect shows; a
// shot of many pellets is announced once.
#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/IObjectPool.h"
#include "tests/game/mp/MpMatchTestSupport.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using vector3df = vitrel::core::vector3d<float>;

class Pool : public IObjectPool
{
public:
    void FreeElement(CGameObject* object) override { object->Invalidate(); }
};

/// The host (player 0) and a joined player 1 whose avatar has a sphere of radius 20 at (0, 0, 100);
/// the host holds weapon 9053 and shoots with a pooled bullet.
class TargetableInMatchTest : public mptest::MatchFixture
{
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        makePlayers(2, 0);
        startServer();
        ASSERT_EQ(joinPeer(peer, "Peer"), 1);
        mp.m_deviceSynced[1] = true;
        mp.m_bAlone = false;
        mp.m_countdown = 0;

        CGameObject* avatar = objects[1].get();
        avatar->SetPosition(vector3df(0, 0, 100));
        testsupport::TargetableRecord record;
        testsupport::TargetableBodyRecord body;
        body.radius = 20.0f;
        body.mpDamageFactor = 1.0f;
        body.spDamageFactor = 2.0f;
        record.bodies = {body};
        targetable = new CTargetableComponent(avatar);
        avatar->AddComponent(targetable);
        const testsupport::GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        targetable->Load(&stream);
        targetable->Init();

        objects[0]->SetZone(&zone);
        bullet.AddComponent(new CBulletComponent(&bullet));
        bullet.SetPool(&pool);
        game.calls.clear();
    }

    void TearDown() override
    {
        objects[0]->SetZone(nullptr);
        MatchFixture::TearDown();
    }

    /// One bullet step of 10 damage from the host along X at height `z`, stamped `timestamp`.
    void fire(float z, int timestamp = 0)
    {
        bullet.Validate();
        EvBulletTravel travel;
        travel.m_from = vector3df(-100, 0, z);
        travel.m_to = vector3df(100, 0, z);
        travel.m_damage = 10.0f;
        travel.m_damageType = 15;
        travel.m_shooter = objects[0].get();
        travel.m_bullet = &bullet;
        travel.m_timestamp = timestamp;
        targetable->onEvent(&travel, nullptr);
    }

    /// The messages of `type` in the command datagram the host sends this frame.
    std::vector<Bytes> sent(int type)
    {
        peer.receiveAll();
        mp.MP_SendCommandsMessage();
        mp.MP_InitCommandsMessage();
        return mptest::received(peer, type);
    }

    RawPeer peer;
    fakes::FakeZone zone{1};
    Pool pool;
    CGameObject bullet{300};
    CTargetableComponent* targetable = nullptr;
};

TEST_F(TargetableInMatchTest, TheHostsHitIsAppliedAndAnnouncedWithTheHealthLeft)
{
    fire(110.0f);
    ASSERT_EQ(health[1]->m_damages.size(), 1u);
    EXPECT_FLOAT_EQ(health[1]->m_damages[0].m_amount, 10.0f);
    EXPECT_EQ(health[1]->m_damages[0].m_weaponId, 9053) << "the shooter's weapon";
    EXPECT_EQ(health[1]->m_damages[0].m_attackerIndex, 0);
    // Victim 1, 90 left (float16 0x55A0), the shot's direction (200, 0, 0) as the source
    // (0x5A40, 0, 0), attacker 0.
    EXPECT_EQ(sent(MP_MESSAGE_DAMAGE), (std::vector<Bytes>{{22, 1, 0x55, 0xA0, 0x5A, 0x40, 0, 0, 0, 0, 0}}));

    // A miss sends nothing.
    fire(140.0f);
    EXPECT_TRUE(sent(MP_MESSAGE_DAMAGE).empty());
    EXPECT_EQ(health[1]->m_damages.size(), 1u);
}

TEST_F(TargetableInMatchTest, BeforeTheCountdownEndsHitsHurtNobody)
{
    mp.m_countdown = 3000;
    fire(110.0f);
    EXPECT_TRUE(health[1]->m_damages.empty());
    EXPECT_TRUE(sent(MP_MESSAGE_DAMAGE).empty());
}

TEST_F(TargetableInMatchTest, AStampedShotTestsTheVictimWhereItWasAtThatTimeHoweverOld)
{
    // The victim stands at height 100 now; it was seen at 300 at match time 1000 and at 400 at
    // 3000. Its clock runs 500 ms ahead of the match clock.
    MpPlayer* victim = mp.m_players[1];
    victim->m_receivedPositions = {{0, 0, 300, 1000}, {0, 0, 400, 3000}};
    victim->m_timeOffset = 500;
    const struct
    {
        const char* what;
        int timestamp;
        float z;
        bool hit;
    } cases[] = {
        {"two seconds before the newest sample", 1500, 300.0f, true},
        {"the target was not where it stands now", 1500, 110.0f, false},
        {"half way between the samples", 2500, 350.0f, true},
        {"beyond the newest sample: the last segment extended", 4500, 450.0f, true},
        {"before the oldest sample: the first segment extended", 500, 250.0f, true},
        {"a stamp of -1 tests where it stands", -1, 110.0f, true},
        {"no stamp tests where it stands", 0, 110.0f, true},
        {"a stamp of -1 does not move it", -1, 300.0f, false},
    };
    for (const auto& c : cases)
    {
        // A frame passes: the bodies follow the owner again.
        targetable->Update(0);
        const std::size_t before = health[1]->m_damages.size();
        fire(c.z, c.timestamp);
        EXPECT_EQ(health[1]->m_damages.size() - before, c.hit ? 1u : 0u) << c.what;
        EXPECT_EQ(objects[1]->GetPosition(), vector3df(0, 0, 100)) << c.what << ": set back";
    }
}

TEST_F(TargetableInMatchTest, TheHostTellsTheClientsWhereAnExplodingBulletsEffectShows)
{
    struct Case
    {
        const char* what;
        int explosionObject;
        bool told;
    };
    const Case cases[] = {
        {"a bullet that explodes", 9300, true},
        {"an impact effect of a bullet that does not explode", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testsupport::BulletRecord record;
        record.explosionObject = c.explosionObject;
        const testsupport::GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        auto* component = static_cast<CBulletComponent*>(bullet.GetComponent(CBulletComponent::kType));
        component->Load(&stream);
        component->position = vector3df(200, -2.5f, 0);
        // An effect object without an effect component: only the message is left to send.
        CGameObject effect(9300);
        component->TriggerExplosion(&effect);
        const std::vector<Bytes> told = sent(MP_MESSAGE_BULLET_EFFECT);
        // Message 25, effect template 9300 (0x2454), position 200 (float16 0x5A40), -2.5 (0xC100), 0.
        const std::vector<Bytes> expected = {{25, 0x24, 0x54, 0x5A, 0x40, 0xC1, 0x00, 0, 0}};
        EXPECT_EQ(told, c.told ? expected : std::vector<Bytes>());
    }
}

TEST_F(TargetableInMatchTest, AShotgunsEightPelletsAreAnnouncedOnceWithTheUndeviatedEnd)
{
    // The host last rendered itself at match time 1234 (0x000004D2).
    mp.m_players[0]->m_renderedPositions = {{0, 0, 0, 1234}};
    CComponentWeapon settings;
    settings.m_weaponType = 2;
    settings.m_pellets = 8;
    settings.m_accuracy = 0;
    settings.m_spread = 10.0f;
    CGameObject weaponObject(9105);
    auto* shotgun = new CWeaponComponent(&weaponObject);
    shotgun->SetTemplate(&settings);
    weaponObject.AddComponent(shotgun);
    shotgun->Load(nullptr);
    shotgun->Init();
    shotgun->wielder = objects[0].get();
    shotgun->SetAmmo(8);
    shotgun->Shoot(vitrel::core::line3df(vector3df(0, 0, 100), vector3df(0, 1000, 100)), &zone);
    EXPECT_EQ(shotgun->GetAmmo(), 7);

    // Message 24, time 1234, player 0, start (0, 0, 100) and the aim's own end (0, 1000, 100) as
    // float16 (100 = 0x5640, 1000 = 0x63D0), then no surface and no explosive round.
    const std::vector<Bytes> expected = {
        {24, 0, 0, 0x04, 0xD2, 0, 0, 0, 0, 0, 0x56, 0x40, 0, 0, 0x63, 0xD0, 0x56, 0x40, 0}};
    EXPECT_EQ(sent(MP_MESSAGE_LAUNCH_BULLET), expected);
}

} // namespace
