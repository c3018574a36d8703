// Soldiers over a small range loaded from written files: the shot leaves along the aim turned by
// the seeded spreads; a soldier of kind 14 never fires and never bleeds; blood decals take their
// scale from the last hit; a team mate in the line of fire blocks it; waypoint chains advance once
// the soldier is near; death and disabling unregister the soldier; and the checkpoint block reads
// back what it wrote.

#include "tests/support/services/CNullDamageReceiver.h"
#include "ShootingLevelFixture.h"

#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/fx/CDecalComponent.h"
#include "game/level/CWayPointObject.h"
#include "game/objects/CComponentAIController.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CDamage.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/EvMakeNoise.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IActorsCollision.h"
#include "game/objects/IAwareness.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/CComponentListenerArray.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/DecalRecordWriter.h"
#include "tools/gol/SoldierRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/gol/WeaponRecordWriter.h"

#include <cmath>
#include <cstdint>

namespace
{

using shooting::ShootingLevelFixture;
using vector3df = vitrel::core::vector3d<float>;

// Soldiers are built from this template number by hand in AddSoldier, and the bare target and
// attacker objects reuse it.
constexpr int kSoldierTemplate = 20400;
// LoadRange puts the rifle and the shotgun in the weapon library under these two ids, so a record
// naming another id gets neither of them.
constexpr int kRifleId = 9074;
constexpr int kShotgunId = 9201;

/// The game's generator, step by step, as its contract states it.
struct Draws
{
    explicit Draws(std::uint32_t seed) : seed(seed) {}
    // Moves the seed on first and then returns its upper 16 bits, so a result lies between 0 and
    // 65535. The 32-bit unsigned arithmetic wraps on overflow, which the sequence depends on.
    int Next()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16);
    }
    // Uses up exactly one draw: 0 gives a and 65535 gives b. Calls must therefore come in the same
    // order as the game's own draws.
    double Between(double a, double b) { return a + (b - a) * Next() / 65535.0; }
    std::uint32_t seed;
};

/// An awareness that reports the target the test sets.
struct FixedAwareness : IComponent, IAwareness
{
    explicit FixedAwareness(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 21; }
    void Update(int) override {}
    // Alert and SetCurrentTarget store what they are given, so code under test can change these
    // values as well as the test. The distance and range queries below give constant answers.
    void Alert(bool alerted, bool) override { this->alerted = alerted; }
    bool IsAlerted() const override { return alerted; }
    CGameObject* GetCurrentTarget() const override { return target; }
    void SetCurrentTarget(CGameObject* t) override { target = t; }
    CGameObject* GetShootTarget() const override { return nullptr; }
    void SetShootTarget(CGameObject*) override {}
    bool IsFacingTarget(CGameObject*) const override { return false; }
    float GetMeleeRange() const override { return 100.0f; }
    // Visible and in view share one flag, which starts out false.
    bool IsTargetVisible() const override { return inView; }
    bool IsTargetInView() const override { return inView; }
    bool IsTargetSensed() const override { return false; }
    bool IsTargetInAttackRange() const override { return false; }
    bool IsTargetInCloseRange() const override { return false; }
    bool IsTargetInMeleeRange() const override { return false; }
    float GetTargetDistanceSq() const override { return 0.0f; }
    const vector3df& GetLastKnownPosition() const override { return lastKnown; }
    IZone* GetLastKnownZone() const override { return nullptr; }
    // Borrowed pointer: the awareness does not delete it, and a test puts it back to null when it
    // wants a soldier without a target.
    CGameObject* target = nullptr;
    bool alerted = false;
    bool inView = false;
    vector3df lastKnown;
};

/// A body of a given height.
struct Body : IComponent, IActorsCollision
{
    // The height decides how far above the feet a shot is aimed: a body of 100 is aimed at 90
    // above its position.
    Body(CGameObject* owner, float height) : IComponent(owner), height(height) {}
    int GetType() const override { return 16; }
    void Update(int) override {}
    float GetHeight() const override { return height; }
    float GetRadius() const override { return 20.0f; }
    float height;
};

/// Hit points that only change when the test sets them.
struct Vitality : IComponent, IHealthListeners, CNullDamageReceiver
{
    explicit Vitality(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 17; }
    void Update(int) override {}
    CComponentListenerArray& GetDeathListeners() override { return death; }
    CComponentListenerArray& GetHurtListeners() override { return hurt; }
    float GetHealth() const override { return health; }
    void SetHealth(float value) override { health = value; }
    float GetMaxHealth() const override { return 100.0f; }
    // Damage is dropped here, so a stray hit cannot kill a soldier halfway through a test. Health
    // moves through SetHealth alone.
    void ReceiveDamage(CDamage&) override {}
    // Zero already counts as dead, which is why tests set the health to exactly 0 to get a dead
    // soldier.
    bool IsDead() const override { return health <= 0.0f; }
    CComponentListenerArray death;
    CComponentListenerArray hurt;
    float health = 100.0f;
};

/// Health services with gore mode switchable.
struct Gore : shooting::TrophyCounter
{
    // Reads the flag on each call, so a test can switch gore mode between cases without installing
    // the services again.
    bool IsGoreMode() override { return gore; }
    bool gore = false;
};

testsupport::GolBytes RifleRecord(std::int32_t animationGroup = 1)
{
    testsupport::WeaponRecord rifle;
    rifle.weaponType = 4;
    rifle.animationGroup = animationGroup;
    rifle.accuracyPercent = 100;
    rifle.bulletObjectId = lvc::kShootingBulletTemplate;
    // The ammo checks count down from this clip: one shot leaves 29, a skipped shot leaves 30.
    rifle.clipSize = 30;
    rifle.range = 2500;
    return rifle.Write();
}

// Tests call LoadRange first, because AddSoldier needs the loaded zone and the weapon library.
// They then drive the soldier directly through its methods and events, and read the results from
// its public fields or from the level's pools.
class SoldierAITest : public ShootingLevelFixture
{
protected:
    void SetUp() override
    {
        ShootingLevelFixture::SetUp();
        // Comes after the base set-up so that these services are the ones in force during the
        // test. Only a pointer is handed over, which stays good because m_gore is a member and
        // outlives TearDown.
        IHealthServices::Set(&m_gore);
    }
    void TearDown() override
    {
        // Goes in the reverse order of creation: the controller is made inside a test, after the
        // base set-up, so it is destroyed before the base tears down. In tests without a
        // controller this does nothing.
        m_controller.reset();
        ShootingLevelFixture::TearDown();
    }

    /// The range with two dummies on the +y axis, the rifle (the default weapon) and a shotgun in
    /// the library, blood decals and bleeding effects in pools, and a chain of two waypoints.
    void LoadRange()
    {
        testsupport::BulletRecord bullet;
        bullet.speed = 10000;
        bullet.bulletTimeSpeed = 10000;
        testsupport::WeaponRecord shotgun;
        shotgun.weaponType = 2;
        shotgun.bulletObjectId = lvc::kShootingBulletTemplate;
        shotgun.clipSize = 6;
        shotgun.pumpSound = "sfx_pump";
        testsupport::DecalRecord decal;
        // Minimum and maximum are equal for both the target scale and the growing time, so no
        // random choice is left and a test can compare the decal's scale with an exact number.
        decal.startScale = 0.5f;
        decal.targetScaleMin = 1.0f;
        decal.targetScaleMax = 1.0f;
        decal.growTimeMin = 100;
        decal.growTimeMax = 100;
        // Every dummy (and the player) has one body: a sphere of radius 40 centred 100 above its feet.
        testsupport::TargetableBodyRecord body;
        body.radius = 40.0f;
        body.offset[2] = 100.0f;
        // Kept in a member rather than a local because the team mate test writes the same record
        // again for the player. That test must therefore call LoadRange before it adds the player.
        m_targetable.bodies = {body};
        lvc::ShootingRange range;
        range.targetable = m_targetable.Write();
        range.bullet = bullet.Write();
        // The dummy with id 101 stands 1000 along +y. The team mate test looks it up by that id
        // and moves it about.
        range.dummies = {{101, 0.0f, 1000.0f, 0.0f}};
        range.weapons = {{kRifleId, RifleRecord()}, {kShotgunId, shotgun.Write()}};
        range.bloodDecal = decal.Write();
        range.bleedingEffect = "bleed";
        // The chain runs from waypoint 1 at y = 1000 to waypoint 2 at y = 2000. The second names
        // no successor, so it ends the chain.
        lvc::WayPointRecord first;
        first.id = 1;
        first.position[1] = 1000.0f;
        first.next = 2;
        lvc::WayPointRecord second;
        second.id = 2;
        second.position[1] = 2000.0f;
        range.waypoints = {first, second};
        Load(range);
    }

    /// A soldier of `record` at `position` in the range's zone (the level owns it), initialised.
    CSoldierAIComponent* AddSoldier(const testsupport::SoldierRecord& record, const vector3df& position,
                                    FixedAwareness** awareness = nullptr)
    {
        // The components are attached before Load and Init run, so whatever the soldier looks up
        // on its object at that point is already there.
        auto* object = new CGameObject(kSoldierTemplate);
        auto* ai = new CSoldierAIComponent(object);
        object->AddComponent(ai);
        object->AddComponent(new Vitality(object));
        auto* aware = new FixedAwareness(object);
        object->AddComponent(aware);
        if (awareness != nullptr)
            *awareness = aware;
        const testsupport::GolBytes bytes = record.Write();
        // The record passes through its written form, so the soldier is configured by its real
        // Load rather than by setting fields. The stream has room for the record and one spare
        // byte.
        CMemoryStream stream(static_cast<int>(bytes.Size()) + 1);
        stream.WriteData(bytes.Data().data(), static_cast<int>(bytes.Size()));
        // Writing leaves the position behind the last byte, so without this step Load would start
        // reading at the end.
        stream.SetPos(0);
        ai->Load(&stream);
        // Position and zone are set before Init, so the soldier is already in its place when it
        // initialises.
        object->SetPosition(position);
        object->SetZone(m_zone);
        ai->Init();
        // Many tests never run a frame, so the zone's pending additions are applied by hand. The
        // target in the aiming test goes through the same step.
        m_zone->UpdateAddRemoveLists();
        return ai;
    }

    /// The objects of pool `templateId` handed out (locked or used).
    std::vector<CGameObject*> Out(int templateId) const
    {
        // A template without a pool gives an empty vector, the same answer as a pool from which
        // nothing has been taken.
        std::vector<CGameObject*> out;
        if (CPool* pool = m_level->FindPool(templateId))
            for (const auto* list : {&pool->GetLockedList(), &pool->GetUsedList()})
                out.insert(out.end(), list->begin(), list->end());
        return out;
    }

    // Adds one entry for each bullet object handed out, in the order Out returns them, so the size
    // can be used to count shots.
    std::vector<CBulletComponent*> Bullets() const
    {
        std::vector<CBulletComponent*> out;
        for (CGameObject* object : Out(lvc::kShootingBulletTemplate))
            out.push_back(dynamic_cast<CBulletComponent*>(object->GetComponent(CBulletComponent::kType)));
        return out;
    }

    Gore m_gore;
    testsupport::TargetableRecord m_targetable;
    std::unique_ptr<CAIController> m_controller;
};

TEST_F(SoldierAITest, AShotLeavesAlongTheAimTurnedByTheSeededSpreads)
{
    LoadRange();
    struct Case
    {
        const char* what;
        bool withTarget;
    };
    for (const Case& c : {Case{"straight ahead", false}, Case{"at a target's chest", true}})
    {
        SCOPED_TRACE(c.what);
        testsupport::SoldierRecord record;
        // The spreads are full angles in degrees, shared equally between both sides: 8 means -4 to
        // 4 and 6 means -3 to 3.
        record.horizontalSpread = 8.0f;
        record.verticalSpread = 6.0f;
        // At a height of 1000 the shot passes far above the dummy, whose sphere reaches from 60 to
        // 140 above the floor.
        const vector3df muzzle(0.0f, 0.0f, 1000.0f);
        CSoldierAIComponent* soldier = AddSoldier(record, muzzle);
        // Stands 500 to the side, off the line of the shot, and is there to show that hearing does
        // not depend on being aimed at.
        CSoldierAIComponent* listener = AddSoldier(record, vector3df(500.0f, 0.0f, 1000.0f));
        CGameObject* target = nullptr;
        if (c.withTarget)
        {
            target = new CGameObject(kSoldierTemplate);
            target->AddComponent(new Body(target, 100.0f));
            // The target is 3000 across and 4000 ahead, a flat distance of 5000, so the shot has
            // to turn away from the +y axis.
            target->SetPosition(vector3df(3000.0f, 4000.0f, 1000.0f));
            target->SetZone(m_zone);
            m_zone->UpdateAddRemoveLists();
        }
        ASSERT_NE(soldier->GetWeapon(), nullptr) << "the default weapon comes from the library";
        const std::size_t before = Bullets().size();

        const std::uint32_t seed = 4242u;
        // Seeded directly before the shot, because any draw in between would shift the sequence
        // that Draws repeats below.
        g_nRandomSeed = seed;
        soldier->Fire(target, 0);

        // The muzzle without its node is the soldier's own position.
        Draws draws(seed);
        // The vertical angle is drawn first and the horizontal one second. Swapping these two
        // lines would give each angle the other's random number.
        const double a = draws.Between(-3.0, 3.0) * 3.14159265358979 / 180.0;
        const double b = draws.Between(-4.0, 4.0) * 3.14159265358979 / 180.0;
        // Without a target the aim is the +y axis, the direction an unturned soldier faces.
        double d[3] = {0.0, 1.0, 0.0};
        if (c.withTarget)
        {
            // Raised by 0.9 of its height: (3000, 4000, 90) from the muzzle.
            const double len = std::sqrt(3000.0 * 3000.0 + 4000.0 * 4000.0 + 90.0 * 90.0);
            // The length is about 5000.8, which makes the direction roughly (0.600, 0.800, 0.018).
            d[0] = 3000.0 / len;
            d[1] = 4000.0 / len;
            d[2] = 90.0 / len;
        }
        // Perpendicular to the aim in the vertical plane. For the straight aim (0, 1, 0) it is (0,
        // 0, -1), so a positive first angle lowers the shot.
        const double v[3] = {d[0] * d[2], d[1] * d[2], -(d[0] * d[0] + d[1] * d[1])};
        // The level perpendicular. For the straight aim it is (-1, 0, 0), so a positive second
        // angle turns the shot towards -x.
        const double s[3] = {-d[1], d[0], 0.0};
        // The turned direction is not brought back to unit length, so the end lies slightly more
        // than 10000 away. At 3 degrees the tangent is about 0.0524, a shift of some 524 units.
        const double end[3] = {muzzle.X + 10000.0 * (d[0] + std::tan(a) * v[0] + std::tan(b) * s[0]),
                               muzzle.Y + 10000.0 * (d[1] + std::tan(a) * v[1] + std::tan(b) * s[1]),
                               muzzle.Z + 10000.0 * (d[2] + std::tan(a) * v[2] + std::tan(b) * s[2])};

        const std::vector<CBulletComponent*> bullets = Bullets();
        ASSERT_EQ(bullets.size(), before + 1);
        const vector3df got = bullets.back()->GetEnd();
        // Half a unit over 10000 leaves room for the game's float rounding against the doubles
        // used here, yet is far smaller than the shift a wrong spread would cause.
        EXPECT_NEAR(got.X, end[0], 0.5);
        EXPECT_NEAR(got.Y, end[1], 0.5);
        EXPECT_NEAR(got.Z, end[2], 0.5);
        EXPECT_EQ(soldier->GetWeapon()->GetAmmo(), 29);
        EXPECT_TRUE(listener->heardShot) << "every other soldier hears the shot";
        EXPECT_FALSE(soldier->heardShot);
        // Resets the level's pools so that the second case does not build on the first one's
        // bullet.
        static_cast<ILevelPool&>(*m_level).Reset();
    }
}

TEST_F(SoldierAITest, AKindFourteenSoldierNeverFiresNorBleeds)
{
    LoadRange();
    // Draws from this seed: the first roll of a hundred is below 80, so an explosive death bleeds.
    std::uint32_t seed = 1;
    // Each try uses a fresh Draws, so seed itself only moves by one. Seed 1 draws 15496, a roll of
    // 96, and is passed over; seed 2 draws 15521, a roll of 21, and is taken.
    for (; Draws(seed).Next() % 100 >= 80; ++seed)
    {
    }
    struct Case
    {
        int kind;
        std::size_t bullets;
        std::size_t bleeding;
        std::size_t decals;
        bool noBleeding;
    };
    // A soldier killed by the player's head-butt is marked to leave no blood before it dies.
    for (const Case& c : {Case{0, 1, 1, 1, false}, Case{14, 0, 0, 0, false}, Case{0, 1, 0, 0, true}})
    {
        SCOPED_TRACE(testing::Message() << c.kind << (c.noBleeding ? " no bleeding" : ""));
        static_cast<ILevelPool&>(*m_level).Reset();
        testsupport::SoldierRecord record;
        record.soldierKind = c.kind;
        CSoldierAIComponent* soldier = AddSoldier(record, vector3df(0.0f, -1000.0f, 100.0f));
        // The shot comes before the death event, so kind 14 is shown to hold its fire while still
        // alive. Its clip stays at 30 where the others drop to 29.
        soldier->Fire(nullptr, 1);
        EXPECT_EQ(Bullets().size(), c.bullets);
        EXPECT_EQ(soldier->GetWeapon()->GetAmmo(), 30 - static_cast<int>(c.bullets));

        soldier->SetHitByExplosive(true);
        soldier->SetNoBleeding(c.noBleeding);
        // Set after Fire, which makes draws of its own for the spreads, so that the bleeding roll
        // is the first draw from this seed.
        g_nRandomSeed = seed;
        // Event 10 is the soldier's death. It starts the bleeding effect and its 5000 ms timer,
        // unless the kind or the no-bleeding mark prevents it.
        soldier->OnEvent(10, nullptr);
        EXPECT_EQ(Out(lvc::kShootingBleedingTemplate).size(), c.bleeding);
        EXPECT_EQ(soldier->bleedingTimer, c.bleeding != 0 ? 5000 : 0);

        soldier->DropBloodStain();
        // Asking for a stain does not place it: the decal appears 2000 ms later, so the clock is
        // moved exactly that far.
        soldier->Update(2000);
        EXPECT_EQ(Out(lvc::kShootingBloodDecalTemplate).size(), c.decals);
        soldier->ReInit();
    }
}

TEST_F(SoldierAITest, TheBloodDecalTakesItsScaleFromTheLastHit)
{
    LoadRange();
    struct Case
    {
        const char* what;
        // The record's own scale is 1. A lasting stain doubles it after an explosive hit and takes
        // 1.5 times in gore mode, while a passing decal stays at 1 even with both set.
        bool explosive;
        bool gore;
        bool lasting;
        float scale;
    };
    for (const Case& c : {Case{"lasting stain after an explosive hit", true, false, true, 2.0f},
                          Case{"lasting stain in gore mode", false, true, true, 1.5f},
                          Case{"lasting stain", false, false, true, 1.0f},
                          Case{"passing decal after an explosive hit", true, true, false, 1.0f}})
    {
        SCOPED_TRACE(c.what);
        static_cast<ILevelPool&>(*m_level).Reset();
        m_gore.gore = c.gore;
        CSoldierAIComponent* soldier =
            AddSoldier(testsupport::SoldierRecord(), vector3df(100.0f, 200.0f, 0.0f));
        soldier->SetHitByExplosive(c.explosive);
        if (c.lasting)
            soldier->DropBloodStain();
        else
            soldier->DropBloodDecal();
        // Stops one millisecond short of the delay, 2000 for a stain and 700 for a passing decal.
        // The next update supplies that millisecond, which pins the limit from both sides.
        soldier->Update(c.lasting ? 1999 : 699);
        EXPECT_TRUE(Out(lvc::kShootingBloodDecalTemplate).empty()) << "not before its time";
        soldier->Update(1);
        const std::vector<CGameObject*> decals = Out(lvc::kShootingBloodDecalTemplate);
        // Has to be an assert, since the lines below index the first decal.
        ASSERT_EQ(decals.size(), 1u);
        auto* decal = dynamic_cast<CDecalComponent*>(decals[0]->GetComponent(CDecalComponent::Id));
        ASSERT_NE(decal, nullptr);
        EXPECT_FLOAT_EQ(decal->GetTargetScale(), c.scale);
        // The decal lies 2 units above the soldier's position.
        EXPECT_EQ(decals[0]->GetPosition(), vector3df(100.0f, 200.0f, 2.0f));
        EXPECT_EQ(decals[0]->GetZone(), m_zone);
        // A passing decal goes 2700 ms after it was asked for; a stain stays.
        soldier->Update(2000);
        EXPECT_EQ(Out(lvc::kShootingBloodDecalTemplate).size(), c.lasting ? 1u : 0u);
        // The soldier's own pointer must be cleared together with the passing decal, or it would
        // refer to an object already back in the pool.
        EXPECT_EQ(soldier->bloodDecal == nullptr, !c.lasting);
        soldier->ReInit();
    }
}

TEST_F(SoldierAITest, ATeamMateInTheLineOfFireBlocksItAndAnEnemyDoesNot)
{
    LoadRange();
    // The line runs 100 above the floor, through the bodies of whatever stands on the y axis.
    CGameObject* player = AddPlayer(vector3df(0.0f, 2000.0f, 100.0f), m_targetable.Write());
    player->SetTeam(2);
    CGameObject* dummy = Dummy(101);
    ASSERT_NE(dummy, nullptr);
    testsupport::SoldierRecord record;
    record.team = 1;
    // Each pair is a team and the relation to it. Relation 2 makes an enemy from the start, so
    // teams 2 and 3 are enemies here, while team 0 is not listed and counts as neutral.
    record.teamRelations = {{2, 2}, {3, 2}};
    FixedAwareness* awareness = nullptr;
    CSoldierAIComponent* soldier = AddSoldier(record, vector3df(0.0f, 0.0f, 100.0f), &awareness);
    // The check follows the line to the current target, so the player is set as the target by
    // hand.
    awareness->target = player;

    struct Case
    {
        const char* what;
        int dummyTeam;
        bool dummyInLine;
        bool blocked;
    };
    for (const Case& c :
         {Case{"team mate between", 1, true, true}, Case{"neutral between", 0, true, true},
          Case{"enemy between", 3, true, false}, Case{"clear line to the target", 1, false, false}})
    {
        SCOPED_TRACE(c.what);
        dummy->SetTeam(static_cast<char>(c.dummyTeam));
        // In line, the dummy's sphere is centred at a height of 100, right on the line of fire. At
        // 1500 to the side its radius of 40 comes nowhere near it.
        dummy->SetPosition(vector3df(c.dummyInLine ? 0.0f : 1500.0f, 1000.0f, 0.0f));
        // The dummy has just been moved, so a frame runs before the line is checked.
        Frame();
        EXPECT_EQ(soldier->CheckFriendlyFire(), c.blocked);
    }
    awareness->target = nullptr;
    EXPECT_FALSE(soldier->CheckFriendlyFire()) << "no target, nothing to block";
}

TEST_F(SoldierAITest, AWaypointChainAdvancesOnceTheSoldierIsWithin120Units)
{
    LoadRange();
    struct Case
    {
        float distance;
        int waypointAfter;
    };
    // The limit itself does not count as reached: 119.9 advances to waypoint 2 while 120 stays at
    // 1. Both 120 and 880 are exact in a float, so rounding cannot blur this case.
    for (const Case& c : {Case{119.9f, 2}, Case{120.0f, 1}, Case{50.0f, 2}})
    {
        SCOPED_TRACE(c.distance);
        CSoldierAIComponent* soldier =
            AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 1000.0f - c.distance, 0.0f));
        CWayPointObject* first = m_level->GetZonesManager()->FindWayPoint(1);
        ASSERT_NE(first, nullptr);
        soldier->waypoint = first;
        // Event 4 makes the soldier compare its distance with the current waypoint and move on if
        // it is near enough.
        soldier->OnEvent(4, nullptr);
        ASSERT_NE(soldier->waypoint, nullptr);
        EXPECT_EQ(soldier->waypoint->m_id, c.waypointAfter);
    }
}

TEST_F(SoldierAITest, ThePlayersFollowWaypointCountsAsReachedWithin300Units)
{
    LoadRange();
    auto* playerObject = new CGameObject(13580);
    auto* player = new PlayerComponent(playerObject);
    playerObject->AddComponent(player);
    m_level->SetPlayer(playerObject);
    // This waypoint comes with the player component rather than from the range file, so the test
    // fills in its position and successor itself.
    CWayPointObject* follow = player->followWaypoint;
    follow->m_position = vector3df(0.0f, 1000.0f, 0.0f);
    follow->m_next = 2;
    // Must follow the assignment of m_next, because Init turns the id 2 into the waypoint object
    // that GetNext returns.
    follow->Init(m_zone);
    ASSERT_NE(follow->GetNext(), nullptr);
    struct Case
    {
        float distance;
        bool advances;
    };
    // Both distances are well beyond the 120 of ordinary waypoints, so an advance at 299.9 shows
    // that the wider limit applies. At exactly 300 the soldier stays.
    for (const Case& c : {Case{299.9f, true}, Case{300.0f, false}})
    {
        SCOPED_TRACE(c.distance);
        CSoldierAIComponent* soldier =
            AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 1000.0f - c.distance, 0.0f));
        soldier->waypoint = follow;
        soldier->OnEvent(4, nullptr);
        EXPECT_EQ(soldier->waypoint, c.advances ? follow->GetNext() : follow);
    }
}

TEST_F(SoldierAITest, ANoiseIsHeardOnlyInsideItsRadiusAndDeletedThingsAreForgotten)
{
    LoadRange();
    struct Case
    {
        int radius;
        bool heard;
    };
    // The soldier stands 300 from the noise.
    for (const Case& c : {Case{300, false}, Case{301, true}, Case{100, false}})
    {
        SCOPED_TRACE(c.radius);
        CSoldierAIComponent* soldier =
            AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 300.0f, 0.0f));
        const EvMakeNoise noise(vector3df(0.0f, 0.0f, 0.0f), c.radius);
        soldier->onEvent(&noise, nullptr);
        EXPECT_EQ(soldier->heardNoise, c.heard);
    }

    CSoldierAIComponent* soldier = AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 0.0f, 0.0f));
    CWayPointObject* second = m_level->GetZonesManager()->FindWayPoint(2);
    soldier->waypoint = second;
    // Event 37 announces that a waypoint is going away. The soldier compares it with its own, so
    // news of waypoint 1 leaves waypoint 2 in place.
    EvGenericParam otherWaypoint(37, m_level->GetZonesManager()->FindWayPoint(1));
    soldier->onEvent(&otherWaypoint, nullptr);
    EXPECT_EQ(soldier->waypoint, second);
    EvGenericParam waypointGone(37, second);
    soldier->onEvent(&waypointGone, nullptr);
    EXPECT_EQ(soldier->waypoint, nullptr);

    soldier->DropBloodStain();
    soldier->Update(2000);
    ASSERT_NE(soldier->bloodDecal, nullptr);
    // Event 36 does the same for a decal: the soldier drops its pointer to it.
    EvGenericParam decalGone(36, soldier->bloodDecal);
    soldier->onEvent(&decalGone, nullptr);
    EXPECT_EQ(soldier->bloodDecal, nullptr);
    EXPECT_TRUE(Out(lvc::kShootingBloodDecalTemplate).empty()) << "the decal went back to its pool";
}

TEST_F(SoldierAITest, TheLastWaypointOfAChainClearsTheWaypointAndItsSprint)
{
    LoadRange();
    // Ten units short of waypoint 2, well inside the limit of 120.
    CSoldierAIComponent* soldier = AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 1990.0f, 0.0f));
    soldier->waypoint = m_level->GetZonesManager()->FindWayPoint(2);
    // Set beforehand so that the false checked below can only come from being cleared.
    soldier->waypointSprint = true;
    soldier->OnEvent(4, nullptr);
    EXPECT_EQ(soldier->waypoint, nullptr);
    EXPECT_FALSE(soldier->waypointSprint);
}

TEST_F(SoldierAITest, DeathAndDisablingUnregisterAndOnlyAVisibleEnabledSoldierRegisters)
{
    LoadRange();
    CComponentAIController settings;
    m_controller = std::make_unique<CAIController>(&settings);
    CSoldierAIComponent* a = AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 0.0f, 0.0f));
    CSoldierAIComponent* b = AddSoldier(testsupport::SoldierRecord(), vector3df(100.0f, 0.0f, 0.0f));
    // Only a living soldier answers the enable event.
    a->GetOwner()->SetHealth(0.0f);
    a->OnEvent(17, nullptr);
    // The count of 0 also shows that being added to the zone does not register a soldier: b is
    // alive but has not received event 17 yet.
    EXPECT_EQ(m_controller->GetEnemyCount(), 0);
    for (CSoldierAIComponent* soldier : {a, b})
    {
        soldier->GetOwner()->SetHealth(100.0f);
        soldier->OnEvent(17, nullptr);
    }
    EXPECT_EQ(m_controller->GetEnemyCount(), 2);
    // Event 18 disables the living soldier b, which takes it off the controller's list while a
    // stays on.
    b->OnEvent(18, nullptr);
    EXPECT_EQ(m_controller->GetEnemyCount(), 1);
    // Death is handled whatever the health.
    a->GetOwner()->SetHealth(0.0f);
    a->OnEvent(10, nullptr);
    EXPECT_EQ(m_controller->GetEnemyCount(), 0);
}

TEST_F(SoldierAITest, TheCheckpointBlockReadsBackWhatItWrote)
{
    LoadRange();
    CSoldierAIComponent* saved = AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 0.0f, 0.0f));
    // The fields get values that differ from one another where their type allows, so a swapped
    // order between saving and loading shows up. Flags left alone here are checked below to read
    // back as false or null.
    saved->reservedA = 7;
    saved->reservedB = -3;
    saved->crouchRequested = true;
    saved->crouched = true;
    saved->waypoint = m_level->GetZonesManager()->FindWayPoint(2);
    saved->timeInCover = 1234;
    saved->inCover = true;
    saved->scriptMarker = 5;
    saved->soldierKind = 6;
    saved->heardShot = true;
    saved->talkCountdown = 4321;
    saved->timeSinceMark = 99;
    saved->heardNoise = true;
    saved->EnableAutomat(false);
    CMemoryStream stream(256);
    // A field added to the block changes the size checked below, so that sum has to be updated
    // along with it.
    saved->SaveSave(&stream);
    // No automaton: its enabled byte, then 4 + 4 + 4 × 1 + 4 + 4 + 4 + 2 × 1 + 4 + 4 + 3 × 1 + 4 + 4 + 1.
    EXPECT_EQ(stream.GetSize(), 1 + 46);

    // A second, fresh soldier does the loading, so the values checked must have come from the
    // stream and not from the saving soldier.
    CSoldierAIComponent* loaded = AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 0.0f, 0.0f));
    stream.SetPos(0);
    loaded->SaveLoad(&stream);
    // Shows that loading did not ask for more bytes than saving wrote.
    EXPECT_FALSE(stream.HasError());
    EXPECT_FALSE(loaded->IsAutomatEnabled());
    EXPECT_EQ(loaded->reservedA, 7);
    EXPECT_EQ(loaded->reservedB, -3);
    EXPECT_TRUE(loaded->crouchRequested);
    EXPECT_FALSE(loaded->standRequested);
    EXPECT_TRUE(loaded->crouched);
    EXPECT_FALSE(loaded->idleAnimations);
    EXPECT_EQ(loaded->cover, nullptr);
    // The waypoint is compared by its id after loading, and the assert guards the access to it.
    ASSERT_NE(loaded->waypoint, nullptr);
    EXPECT_EQ(loaded->waypoint->m_id, 2);
    EXPECT_EQ(loaded->timeInCover, 1234);
    EXPECT_TRUE(loaded->inCover);
    EXPECT_FALSE(loaded->coverChanged);
    EXPECT_EQ(loaded->scriptMarker, 5);
    EXPECT_EQ(loaded->soldierKind, 6);
    EXPECT_FALSE(loaded->scriptFlag);
    EXPECT_TRUE(loaded->heardShot);
    EXPECT_FALSE(loaded->meleeFightNotice);
    EXPECT_EQ(loaded->talkCountdown, 4321);
    EXPECT_EQ(loaded->timeSinceMark, 99);
    EXPECT_TRUE(loaded->heardNoise);
}

TEST_F(SoldierAITest, ALibraryIdWithoutAWeaponLeavesTheSoldierUnarmedAndItsShotsSkipped)
{
    LoadRange();
    testsupport::SoldierRecord record;
    // The dummy template makes an object, but no weapon component; 9999 makes nothing at all.
    record.primaryWeaponId = lvc::kDummyTemplate;
    record.secondaryWeaponId = 9999;
    CSoldierAIComponent* soldier = AddSoldier(record, vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(soldier->GetWeapon(), nullptr);
    // An unarmed soldier reports the weapon type -1, so callers must not take the result for a
    // valid type without checking.
    EXPECT_EQ(soldier->GetCurrentWeaponType(), -1);
    soldier->Fire(nullptr, 1);
    // The secondary id 9999 makes no object, so the switch must also cope with having nothing to
    // switch to.
    soldier->SwitchToSecondaryWeapon();
    EXPECT_EQ(soldier->GetWeapon(), nullptr);
    EXPECT_TRUE(Bullets().empty());
}

TEST_F(SoldierAITest, WeaponVariationsReplaceTheRecordsWeaponsByCumulativeWeight)
{
    LoadRange();
    CComponentLevelProperties* properties = m_level->GetLevelProperties();
    ASSERT_NE(properties, nullptr);
    CContainerWeaponVariation variation;
    CContainerPrimaryWeapon shotgunOnly;
    shotgunOnly.m_weapon = kShotgunId;
    shotgunOnly.m_weight = 10;
    // With a single entry the whole weight of 10 belongs to the shotgun, so whichever number is
    // drawn selects it and no seed is needed. The secondary list stays empty.
    variation.m_primary = {shotgunOnly};
    // The index in the record counts from one: 1 picks the empty first variation, 2 the one with
    // the shotgun, and 3 lies past the end.
    properties->m_weaponVariations = {CContainerWeaponVariation(), variation};
    struct Case
    {
        int variation;
        int primaryId;
        int secondaryId;
    };
    // The last variation is used when the index equals the count; beyond it the record's ids stay;
    // an empty list keeps its id.
    for (const Case& c :
         {Case{2, kShotgunId, kRifleId}, Case{3, kRifleId, kRifleId}, Case{1, kRifleId, kRifleId}})
    {
        SCOPED_TRACE(c.variation);
        testsupport::SoldierRecord record;
        record.weaponVariation = c.variation;
        record.primaryWeaponId = kRifleId;
        record.secondaryWeaponId = kRifleId;
        CSoldierAIComponent* soldier = AddSoldier(record, vector3df(0.0f, 0.0f, 0.0f));
        // The chosen ids are written into the soldier's settings, and the weapon it then holds is
        // made from them.
        EXPECT_EQ(soldier->GetSettings()->m_primaryWeapon, c.primaryId);
        EXPECT_EQ(soldier->GetSettings()->m_secondaryWeapon, c.secondaryId);
        ASSERT_NE(soldier->GetWeapon(), nullptr);
        EXPECT_EQ(soldier->GetWeapon()->GetWeaponID(), c.primaryId);
        // Sprinting depends on the weapon held: the shotgun allows it, the rifle does not.
        EXPECT_EQ(soldier->CanSprint(), c.primaryId == kShotgunId);
    }
}

TEST_F(SoldierAITest, HitsOfOneBulletAreCheckedOnceWithin50Ms)
{
    LoadRange();
    CSoldierAIComponent* soldier = AddSoldier(testsupport::SoldierRecord(), vector3df(0.0f, 0.0f, 0.0f));
    CGameObject* bullet = TakeBullet();
    CGameObject* other = TakeBullet();
    EXPECT_TRUE(soldier->ShouldCheckHitFrom(bullet));
    // Asking does not record anything; it is this call that notes the bullet. The second question
    // about the same bullet is then refused, while another bullet still passes.
    soldier->PushHitTaken(bullet);
    EXPECT_FALSE(soldier->ShouldCheckHitFrom(bullet));
    EXPECT_TRUE(soldier->ShouldCheckHitFrom(other));
    EXPECT_EQ(soldier->GetHitsTaken(), 1);
    // The play clock runs with the frames: after more than 50 ms the hit is forgotten.
    Frames(2);
    EXPECT_EQ(soldier->GetHitsTaken(), 0);
    EXPECT_TRUE(soldier->ShouldCheckHitFrom(bullet));
}

TEST_F(SoldierAITest, TeamsTurnEnemiesOnlyAsTheirRelationsAllowAndTellTeamMates)
{
    LoadRange();
    testsupport::SoldierRecord record;
    record.team = 1;
    // Relation 2 is an enemy from the start, 1 becomes one after an attack, and 0 never does.
    record.teamRelations = {{2, 2}, {3, 1}, {4, 0}};
    CSoldierAIComponent* a = AddSoldier(record, vector3df(0.0f, 0.0f, 0.0f));
    CSoldierAIComponent* mate = AddSoldier(record, vector3df(100.0f, 0.0f, 0.0f));
    // Copies the relations and changes only the team, so if the stranger does not learn of the
    // attack, its team is the reason.
    testsupport::SoldierRecord otherTeam = record;
    otherTeam.team = 5;
    CSoldierAIComponent* stranger = AddSoldier(otherTeam, vector3df(200.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->enemyTeams, std::vector<int>({2}));
    EXPECT_TRUE(a->IsEnemy(2));
    EXPECT_FALSE(a->IsEnemy(3));

    CGameObject attacker(kSoldierTemplate);
    attacker.SetTeam(3);
    CDamage damage;
    damage.m_attacker = &attacker;
    // Event 7 reports damage. The soldier reads the attacker's team from it, adds team 3 to its
    // enemies and passes this on to its team mates.
    a->OnEvent(7, &damage);
    EXPECT_EQ(a->enemyTeams, std::vector<int>({2, 3}));
    EXPECT_EQ(mate->enemyTeams, std::vector<int>({2, 3})) << "a team mate learns of the attack";
    EXPECT_EQ(stranger->enemyTeams, std::vector<int>({2})) << "another team does not";

    attacker.SetTeam(4);
    a->OnEvent(7, &damage);
    EXPECT_EQ(a->enemyTeams, std::vector<int>({2, 3})) << "relation 0 never turns";
}

} // namespace
