// Shots across a small range loaded from written files, frame by frame at 33 ms with bullets of
// 10000 units per second (330 units a frame after a head start of 100). Every position below is
// worked by hand: a shot from y = 0 is at y = 100 after its launch and at 100 + 330·k after k
// frames; dummies stand on the floor with a torso capsule from z = 50 to 150 (radius 20) and a
// head sphere at z = 175 (radius 15).

#include "ShootingLevelFixture.h"

#include "engine/scene/CEmptySceneNode.h"
#include "game/objects/EvBulletHit.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/EvGenericParam.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/ProjectileRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"

namespace
{

using shooting::ShootingLevelFixture;
using vector3df = vitrel::core::vector3d<float>;

constexpr std::int32_t kGunner = 100;
constexpr std::int32_t kFirst = 101;
constexpr std::int32_t kSecond = 102;
constexpr float kHealth = 1000.0f;
constexpr float kDamage = 10.0f;

/// Torso: single-player factor 2; head: 4 (and the larger multiplayer factor).
testsupport::TargetableRecord Bodies()
{
    testsupport::TargetableRecord record;
    testsupport::TargetableBodyRecord torso;
    torso.length = 100.0f;
    torso.radius = 20.0f;
    torso.offset[2] = 100.0f;
    torso.mpDamageFactor = 1.0f;
    torso.spDamageFactor = 2.0f;
    testsupport::TargetableBodyRecord head;
    head.radius = 15.0f;
    head.offset[2] = 175.0f;
    head.mpDamageFactor = 3.0f;
    head.spDamageFactor = 4.0f;
    record.bodies = {torso, head};
    return record;
}

testsupport::BulletRecord Bullet()
{
    testsupport::BulletRecord record;
    record.speed = 10000;
    record.bulletTimeSpeed = 10000;
    record.tracerWidth = 1;
    record.tracerLength = 100;
    return record;
}

/// The gunner behind the firing line, the first dummy at y = 1000, the second at 2000.
lvc::ShootingRange Range(const testsupport::BulletRecord& bullet = Bullet())
{
    lvc::ShootingRange range;
    range.targetable = Bodies().Write();
    range.bullet = bullet.Write();
    range.maxHealth = kHealth;
    range.dummies = {
        {kGunner, 0.0f, -100.0f, 0.0f}, {kFirst, 0.0f, 1000.0f, 0.0f}, {kSecond, 0.0f, 2000.0f, 0.0f}};
    return range;
}

/// The shooters of the travel steps delivered.
struct TravelSteps : IEventRecv
{
    void onEvent(const IEvent* event, const EventManager*) override
    {
        shooters.push_back(static_cast<const EvBulletTravel*>(event)->m_shooter);
    }
    std::vector<CGameObject*> shooters;
};

float Lost(const CGameObject* dummy)
{
    return kHealth - dummy->GetHealth();
}

TEST_F(ShootingLevelFixture, TheFirstDummyTakesTheHitAndRemovesTheBullet)
{
    struct Case
    {
        const char* what;
        float z;
        float lost;
    };
    for (const Case& c : {Case{"torso", 100.0f, 2.0f * kDamage}, Case{"head", 175.0f, 4.0f * kDamage}})
    {
        SCOPED_TRACE(c.what);
        Load(Range());
        CGameObject* gunner = Dummy(kGunner);
        ASSERT_NE(gunner, nullptr);
        Shoot(gunner, vector3df(0, 0, c.z), vector3df(0, 3000, c.z), kDamage);
        EXPECT_EQ(BulletsInFlight(), 1u);
        // 100 → 430 → 760: short of the first dummy.
        Frames(2);
        EXPECT_EQ(Lost(Dummy(kFirst)), 0.0f);
        EXPECT_EQ(BulletsInFlight(), 1u);
        // 760 → 1090 crosses it.
        Frame();
        EXPECT_EQ(Lost(Dummy(kFirst)), c.lost);
        EXPECT_EQ(BulletsInFlight(), 0u);
        Frames(10);
        EXPECT_EQ(Lost(Dummy(kSecond)), 0.0f);
        EXPECT_EQ(Lost(gunner), 0.0f);
    }
}

TEST_F(ShootingLevelFixture, ThePlayersShotsAreFifteenWider)
{
    struct Case
    {
        bool byPlayer;
        float x;
        bool hit;
    };
    // The torso's axis is at x = 0 with radius 20: 30 away is a miss for anyone else, a hit for
    // the player (20 + 15 = 35), and 36 away misses the player too.
    for (const Case& c : {Case{false, 30.0f, false}, Case{true, 30.0f, true}, Case{true, 36.0f, false}})
    {
        SCOPED_TRACE(::testing::Message() << c.byPlayer << " " << c.x);
        Load(Range());
        CGameObject* player = AddPlayer(vector3df(-1000, -100, 0), Bodies().Write());
        CGameObject* shooter = c.byPlayer ? player : Dummy(kGunner);
        Shoot(shooter, vector3df(c.x, 0, 100), vector3df(c.x, 1500, 100), kDamage);
        Frames(6);
        EXPECT_EQ(Lost(Dummy(kFirst)), c.hit ? 2.0f * kDamage : 0.0f);
        EXPECT_EQ(m_trophies.hits, c.hit ? 1 : 0);
        EXPECT_EQ(BulletsInFlight(), 0u);
    }
}

TEST_F(ShootingLevelFixture, AnEnemyBulletPassingTheNearPlayerCountsOneDodge)
{
    struct Case
    {
        float miss;
        int dodges;
    };
    // The player stands at y = 1420, where two steps meet (1090 → 1420 → 1750): both pass within
    // 20 + 55 of its torso when 50 away, and the bullet counts once. 80 away is too far.
    for (const Case& c : {Case{50.0f, 1}, Case{80.0f, 0}})
    {
        SCOPED_TRACE(c.miss);
        Load(Range());
        AddPlayer(vector3df(500, 1420, 0), Bodies().Write());
        Shoot(Dummy(kGunner), vector3df(500 + c.miss, 0, 100), vector3df(500 + c.miss, 3000, 100), kDamage);
        Frames(12);
        EXPECT_EQ(m_trophies.dodges, c.dodges);
        EXPECT_EQ(m_trophies.hits, 0);
    }
}

TEST_F(ShootingLevelFixture, GlassIsPassedOnce)
{
    testsupport::BulletRecord bullet = Bullet();
    bullet.passableTypes = {ECT_Glass};
    bullet.maxSurfaces = 1;
    struct Case
    {
        ECollisionTypes surface;
        float lost;
    };
    // The shot ends at y = 500; through glass it flies on to 10500 and meets the first dummy.
    for (const Case& c : {Case{ECT_Glass, 2.0f * kDamage}, Case{ECT_Rock, 0.0f}})
    {
        SCOPED_TRACE(c.surface);
        Load(Range(bullet));
        Shoot(Dummy(kGunner), vector3df(0, 0, 100), vector3df(0, 500, 100), kDamage, c.surface);
        Frames(8);
        EXPECT_EQ(Lost(Dummy(kFirst)), c.lost);
        EXPECT_EQ(BulletsInFlight(), 0u);
    }

    // Off the dummies' line: 500 is reached after two frames (100, 430, 500), the third passes it
    // on; the new flight of 10000 has a head start of 100 and 30 frames of 330, arrives at 10500
    // after frame 33, finds glass again with nothing left to pass and ends there.
    Load(Range(bullet));
    CBulletComponent* shot =
        Shoot(Dummy(kGunner), vector3df(300, 0, 100), vector3df(300, 500, 100), kDamage, ECT_Glass);
    ASSERT_NE(shot, nullptr);
    Frames(3);
    EXPECT_EQ(shot->GetSurfacesLeft(), 0);
    EXPECT_EQ(shot->GetEnd().Y, 10500.0f);
    Frames(30);
    EXPECT_EQ(BulletsInFlight(), 1u);
    EXPECT_EQ(shot->GetOwner()->GetPosition().Y, 10500.0f);
    Frame();
    EXPECT_EQ(BulletsInFlight(), 0u);
    EXPECT_EQ(shot->GetOwner()->GetPosition().Y, 10500.0f);
}

TEST_F(ShootingLevelFixture, SplashFallsFromCentreToEdgeAndAnElDiabloTakesTwenty)
{
    testsupport::BulletRecord bullet = Bullet();
    bullet.splashRadius = 200;
    bullet.splashEdgeDamage = 10.0f;
    bullet.splashCenterDamage = 50.0f;
    struct Case
    {
        float endY;
        int secondMood;
        float first;
        float second;
    };
    // Shots along the floor (z = 0, below the torsos) ending on rock at y = endY; the dummies'
    // origins are at 1000 and 1200.
    const Case cases[] = {
        {1000.0f, 0, 50.0f, 10.0f}, // at 0 and at the radius
        {800.0f, 0, 10.0f, 0.0f},   // at the radius and beyond
        {1100.0f, 0, 30.0f, 30.0f}, // half way: 50 + ½ (10 − 50)
        {1100.0f, 9, 30.0f, 20.0f}, // mood 9 inside the radius
        {800.0f, 9, 10.0f, 0.0f},   // and beyond it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.endY << " " << c.secondMood);
        lvc::ShootingRange range = Range(bullet);
        range.dummies[2].y = 1200.0f;
        Load(range);
        if (c.secondMood != 0)
            Dummy(kSecond)->AddComponent(new shooting::SoldierStandIn(Dummy(kSecond), c.secondMood));
        Shoot(Dummy(kGunner), vector3df(0, 0, 0), vector3df(0, c.endY, 0), kDamage, ECT_Rock);
        Frames(6);
        EXPECT_EQ(BulletsInFlight(), 0u);
        EXPECT_FLOAT_EQ(Lost(Dummy(kFirst)), c.first);
        EXPECT_FLOAT_EQ(Lost(Dummy(kSecond)), c.second);
        EXPECT_EQ(Lost(Dummy(kGunner)), 0.0f);
    }
}

TEST_F(ShootingLevelFixture, ADeletedShooterTakesItsBulletsWithIt)
{
    Load(Range());
    CGameObject* player = AddPlayer(vector3df(-1000, -100, 0), Bodies().Write());
    CGameObject* gunner = Dummy(kGunner);
    Shoot(gunner, vector3df(300, 0, 100), vector3df(300, 3000, 100), kDamage);
    Shoot(gunner, vector3df(400, 0, 100), vector3df(400, 3000, 100), kDamage);
    Shoot(player, vector3df(500, 0, 100), vector3df(500, 3000, 100), kDamage);
    Frame();
    EXPECT_EQ(BulletsInFlight(), 3u);
    m_events.raiseAsync(EvGenericParam(36, gunner));
    EXPECT_EQ(BulletsInFlight(), 1u);
    // The player's bullet flies on: 3000 is 290 ms away, nine frames.
    Frames(8);
    EXPECT_EQ(BulletsInFlight(), 1u);
    Frames(2);
    EXPECT_EQ(BulletsInFlight(), 0u);
}

TEST_F(ShootingLevelFixture, AProjectileHitsTheFirstDummyAndDiesThere)
{
    // 10000 units per second, no launch offset, a capsule of radius 10: the first update after the
    // launch stays at y = 0, then 330 a frame: 330, 660, 990; the step to 990 passes 10 from the
    // first dummy's torso axis, inside 20 + 10.
    testsupport::ProjectileRecord record;
    record.damage = 25.0f;
    record.speed = 10000;
    record.radius = 10;
    record.deathEffect = "boom";
    record.deathSounds = {"sfx_boom"};
    lvc::ShootingRange range = Range();
    range.projectile = record.Write();
    range.deathEffect = "boom";
    Load(range);
    CProjectileComponent* projectile =
        LaunchProjectile(Dummy(kGunner), vector3df(0, 0, 100), vector3df(0, 3000, 100));
    ASSERT_NE(projectile, nullptr);
    Frames(3);
    EXPECT_EQ(Lost(Dummy(kFirst)), 0.0f);
    EXPECT_EQ(HandedOut(lvc::kShootingProjectileTemplate), 1u);
    EXPECT_EQ(HandedOut(lvc::kShootingDeathEffectTemplate), 0u);

    Frame();
    EXPECT_EQ(Lost(Dummy(kFirst)), 2.0f * 25.0f);
    EXPECT_EQ(HandedOut(lvc::kShootingProjectileTemplate), 0u);
    EXPECT_FALSE(projectile->GetOwner()->IsVisible());
    // It died where it was: its effect and its sound at (0, 990, 100).
    CPool* effects = m_level->FindPool(lvc::kShootingDeathEffectTemplate);
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->GetUsedList().size(), 1u);
    const vector3df at = effects->GetUsedList().front()->GetPosition();
    EXPECT_EQ(at, vector3df(0, 990, 100));
    ASSERT_FALSE(m_sounds.played.empty());
    EXPECT_EQ(m_sounds.played.back().first, "sfx_boom");
    EXPECT_EQ(m_sounds.played.back().second, vector3df(0, 990, 100));
    // Another report of the same hit finds it dead: no second effect or sound.
    const std::size_t sounds = m_sounds.played.size();
    m_events.raiseAsync(EvBulletHit(projectile->GetOwner()));
    EXPECT_EQ(m_sounds.played.size(), sounds);
    EXPECT_EQ(effects->GetUsedList().size(), 1u);
    Frames(10);
    EXPECT_EQ(Lost(Dummy(kSecond)), 0.0f);
}

TEST_F(ShootingLevelFixture, AProjectileOfADeletedShooterDies)
{
    testsupport::ProjectileRecord record;
    record.damage = 25.0f;
    record.speed = 1000;
    record.radius = 10;
    lvc::ShootingRange range = Range();
    range.projectile = record.Write();
    Load(range);
    CProjectileComponent* projectile =
        LaunchProjectile(Dummy(kGunner), vector3df(300, 0, 100), vector3df(300, 3000, 100));
    ASSERT_NE(projectile, nullptr);
    TravelSteps steps;
    m_events.attach(EvBulletTravel::ID, &steps);
    Frames(2);
    EXPECT_FALSE(steps.shooters.empty());
    EXPECT_EQ(HandedOut(lvc::kShootingProjectileTemplate), 1u);
    m_events.raiseAsync(EvGenericParam(36, Dummy(kGunner)));
    EXPECT_EQ(HandedOut(lvc::kShootingProjectileTemplate), 0u);
    EXPECT_EQ(projectile->GetShooter(), nullptr);
    // No later travel step carries the deleted shooter.
    steps.shooters.clear();
    Frames(3);
    EXPECT_TRUE(steps.shooters.empty());
    m_events.detach(EvBulletTravel::ID, &steps);
}

TEST_F(ShootingLevelFixture, TheTrailRidesWithTheProjectileAndGoesBackWithIt)
{
    testsupport::ProjectileRecord record;
    record.speed = 1000;
    record.hasTrail = true;
    record.trailNode = "nozzle";
    lvc::ShootingRange range = Range();
    range.projectile = record.Write();
    range.trailEffect = "smoke";
    Load(range);
    CGameObject* object = m_level->GetElementById(lvc::kShootingProjectileTemplate, true, false);
    ASSERT_NE(object, nullptr);
    auto* projectile = dynamic_cast<CProjectileComponent*>(object->GetComponent(28));
    ASSERT_NE(projectile, nullptr);

    // Without the model's node there is nothing to carry a trail.
    projectile->Launch(vector3df(0, 0, 300), vector3df(0, 3000, 300), true, 13, Dummy(kGunner),
                       vector3df(0, 0, 0), 0, 1.0f);
    EXPECT_EQ(projectile->GetTrailEffect(), nullptr);
    EXPECT_EQ(HandedOut(lvc::kShootingTrailTemplate), 0u);

    // A model with a "nozzle" node.
    auto* model = new vitrel::scene::CEmptySceneNode();
    auto* nozzle = new vitrel::scene::CEmptySceneNode();
    nozzle->setName("nozzle");
    model->addChild(nozzle);
    nozzle->drop();
    object->SetNode(model);
    projectile->ReInit();
    projectile->Launch(vector3df(0, 0, 300), vector3df(0, 3000, 300), true, 13, Dummy(kGunner),
                       vector3df(0, 0, 0), 0, 1.0f);
    ASSERT_NE(projectile->GetTrailEffect(), nullptr);
    EXPECT_EQ(projectile->GetTrailEffect()->GetTemplateId(), lvc::kShootingTrailTemplate);
    EXPECT_EQ(HandedOut(lvc::kShootingTrailTemplate), 1u);

    m_events.raiseAsync(EvBulletHit(object));
    EXPECT_EQ(projectile->GetTrailEffect(), nullptr);
    EXPECT_EQ(HandedOut(lvc::kShootingTrailTemplate), 0u);
    EXPECT_EQ(HandedOut(lvc::kShootingProjectileTemplate), 0u);
}

} // namespace
