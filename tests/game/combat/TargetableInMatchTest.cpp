// Bullets in a hosted match: the server decides the hit on a participant, applies it and tells the
// clients what is left of the victim.
#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/IObjectPool.h"
#include "tests/game/mp/MpMatchTestSupport.h"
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

    /// One bullet step of 10 damage from the host along X at height `z`.
    void fire(float z)
    {
        bullet.Validate();
        EvBulletTravel travel;
        travel.m_from = vector3df(-100, 0, z);
        travel.m_to = vector3df(100, 0, z);
        travel.m_damage = 10.0f;
        travel.m_damageType = 15;
        travel.m_shooter = objects[0].get();
        travel.m_bullet = &bullet;
        targetable->onEvent(&travel, nullptr);
    }

    std::vector<Bytes> sentDamage()
    {
        peer.receiveAll();
        mp.MP_SendCommandsMessage();
        mp.MP_InitCommandsMessage();
        return mptest::received(peer, MP_MESSAGE_DAMAGE);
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
    EXPECT_EQ(sentDamage(), (std::vector<Bytes>{{22, 1, 0x55, 0xA0, 0x5A, 0x40, 0, 0, 0, 0, 0}}));

    // A miss sends nothing.
    fire(140.0f);
    EXPECT_TRUE(sentDamage().empty());
    EXPECT_EQ(health[1]->m_damages.size(), 1u);
}

TEST_F(TargetableInMatchTest, BeforeTheCountdownEndsHitsHurtNobody)
{
    mp.m_countdown = 3000;
    fire(110.0f);
    EXPECT_TRUE(health[1]->m_damages.empty());
    EXPECT_TRUE(sentDamage().empty());
}

} // namespace
