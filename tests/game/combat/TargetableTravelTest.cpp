/*
 * Sends single bullet steps to a CTargetableComponent and checks what comes out: damage, hit
 * events, dodge counts, sounds and the bullet's return to its pool. Target builds the actor under
 * fire and Shot builds the shooter and bullet; Shot::Step turns them into an EvBulletTravel that a
 * test passes straight to onEvent. The results are read back from the fakes for health, soldier AI
 * and pool, and from recorders that install themselves as global services when constructed. Those
 * recorders must therefore exist before the step is sent. The last test leaves bullets aside and
 * checks which blood effects are attached as damage type and gore mode change.
 */
#include "tests/support/services/CNullDamageReceiver.h"
#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/fx/CEffectComponent.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletHit.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/IHealthServices.h"
#include "game/objects/IObjectPool.h"
#include "game/objects/ISoldierAI.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/game/objects/ObjectFakes.h"
#include "tools/gol/TargetableRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHealthServices.h"
#include "tests/support/services/CNullSoldierAI.h"

namespace
{

using fakes::FakeComponent;
using fakes::FakeZone;
using testsupport::GolBytes;
using testsupport::TargetableBodyRecord;
using testsupport::TargetableRecord;
using vector3df = vitrel::core::vector3d<float>;

/// Hit points that record every hit.
class FakeHealth : public IComponent, public CNullDamageReceiver, public IHealthListeners
{
public:
    explicit FakeHealth(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 17; }
    void Update(int) override {}
    // Stores a copy and leaves `health` alone, so a target stays alive however much damage it
    // takes; a test that needs a dead actor sets `health` itself.
    void ReceiveDamage(CDamage& damage) override { hits.push_back(damage); }
    bool IsDead() const override { return health <= 0.0f; }
    CComponentListenerArray& GetDeathListeners() override { return death; }
    CComponentListenerArray& GetHurtListeners() override { return hurt; }
    float GetHealth() const override { return health; }
    void SetHealth(float value) override { health = value; }
    float GetMaxHealth() const override { return 100.0f; }

    float health = 100.0f;
    std::vector<CDamage> hits;
    CComponentListenerArray death;
    CComponentListenerArray hurt;
};

/// A soldier AI that records its hit bookkeeping.
class FakeSoldier : public IComponent, public CNullSoldierAI
{
public:
    explicit FakeSoldier(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return team; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    // Answers with a flag the test sets, so that both replies can be tried on a dead actor.
    bool ShouldCheckHitFrom(CGameObject*) override { return checkDeadHits; }
    void PushHitTaken(CGameObject* bullet) override { hitsTaken.push_back(bullet); }
    void SetHitByExplosive(bool explosive) override { explosives.push_back(explosive); }
    bool IsEnemy(int other) const override { return other != team; }

    int team = 1;
    bool checkDeadHits = false;
    std::vector<CGameObject*> hitsTaken;
    std::vector<bool> explosives;
};

/// Takes objects back by invalidating them.
class FakePool : public IObjectPool
{
public:
    void FreeElement(CGameObject* object) override
    {
        ++freed;
        // Invalidating is what makes a spent bullet visible to later targets: a second actor given
        // the same step finds the bullet invalid and ignores it.
        object->Invalidate();
    }
    int freed = 0;
};

// Counts hit and dodge notifications while installed as the global health services. The former
// services come back on destruction, so instances must be destroyed in the reverse order of their
// creation, as locals are.
class RecordingServices : public CNullHealthServices
{
public:
    // The old pointer is read in the initialiser list, before Set(this) replaces it; read
    // afterwards, it would point to this object and the destructor would restore a dead one.
    RecordingServices() : m_previous(IHealthServices::Get()) { IHealthServices::Set(this); }
    ~RecordingServices() override { IHealthServices::Set(m_previous); }
    IHealthServices* const m_previous;
    bool IsGoreMode() override { return gore; }
    void OnHit() override { ++onHit; }
    void OnDodgeBullet() override { ++dodges; }
    bool gore = false;
    int onHit = 0;
    int dodges = 0;
};

// Installs itself as the global sound services and leaves the slot null on destruction, without
// keeping what was there before.
class RecordingSound : public CNullSoundServices
{
public:
    RecordingSound() { ISoundServices::Set(this); }
    ~RecordingSound() override { ISoundServices::Set(nullptr); }
    long long Play(const char* label, const vector3df& position, int, bool) override
    {
        // The label is copied into a std::string, so the record does not depend on the caller's
        // buffer staying alive.
        plays.emplace_back(label, position);
        return 1;
    }
    std::vector<std::pair<std::string, vector3df>> plays;
};

class HitCounter : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override
    {
        // The id is tested first because the static_cast below is valid for an EvBulletHit alone.
        if (event->m_id == EvBulletHit::ID)
            bullets.push_back(static_cast<const EvBulletHit*>(event)->m_bullet);
    }
    std::vector<CGameObject*> bullets;
};

/// An actor with a sphere of radius 20 (multiplayer factor 1, single-player factor 2) at its
/// origin, which is `position`, with hit points.
struct Target
{
    explicit Target(vector3df position = vector3df(0, 0, 100), bool player = false, bool soldier = false,
                    bool forPlayer = true)
    {
        object.SetPosition(position);
        // The component built with 33 is what marks an object as the player; Shot uses the same
        // one for a player shooter.
        if (player)
            object.AddComponent(new FakeComponent(&object, 33));
        health = new FakeHealth(&object);
        object.AddComponent(health);
        if (soldier)
        {
            ai = new FakeSoldier(&object);
            object.AddComponent(ai);
        }
        TargetableRecord record;
        record.targetableForPlayer = forPlayer;
        TargetableBodyRecord body;
        body.radius = 20.0f;
        body.mpDamageFactor = 1.0f;
        body.spDamageFactor = 2.0f;
        record.bodies = {body};
        // Health and the optional soldier AI are attached before this component, and its data is
        // loaded before Init runs, so Init sees a complete actor with its hit body.
        component = new CTargetableComponent(&object);
        object.AddComponent(component);
        // Kept in a named local so that the buffer behind the stream lives until Load has
        // finished.
        const GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        component->Load(&stream);
        component->Init();
    }

    CGameObject object{200};
    // These three pointers are shortcuts into components handed to `object`; the fixture itself
    // never deletes them.
    FakeHealth* health = nullptr;
    FakeSoldier* ai = nullptr;
    CTargetableComponent* component = nullptr;
};

/// A shooter in an active zone, and one pooled bullet with a bullet component.
struct Shot
{
    explicit Shot(bool playerShooter)
    {
        if (playerShooter)
            shooter.AddComponent(new FakeComponent(&shooter, 33));
        // A step from a shooter without an active zone is ignored, so without this line no shot
        // would hit.
        shooter.SetZone(&zone);
        bulletComponent = new CBulletComponent(&bullet);
        bullet.AddComponent(bulletComponent);
        bullet.SetPool(&pool);
        // The bullet must be valid when the step arrives, since an invalid one is treated as
        // already spent.
        bullet.Validate();
    }
    // Detaches the shooter while the zone still exists. The zone is also declared before the
    // shooter, so it is destroyed after it.
    ~Shot() { shooter.SetZone(nullptr); }

    /// A step along X at height `z`, 10 damage.
    EvBulletTravel Step(float z, int damageType = 15)
    {
        // The event carries plain pointers to this fixture's shooter and bullet, so the Shot must
        // outlive any step made from it.
        EvBulletTravel travel;
        travel.m_from = vector3df(-100, 0, z);
        travel.m_to = vector3df(100, 0, z);
        travel.m_damage = 10.0f;
        travel.m_damageType = damageType;
        travel.m_shooter = &shooter;
        travel.m_bullet = &bullet;
        return travel;
    }

    FakeZone zone{1};
    CGameObject shooter{201};
    CGameObject bullet{202};
    CBulletComponent* bulletComponent = nullptr;
    FakePool pool;
};

// Catches EvBulletHit events in a counter. No test passes this manager to the component, so an
// instance has to be alive while the step is handled for hits to be counted.
struct Events
{
    Events()
    {
        global.attach(EvBulletHit::ID, &hits);
        // Run once after attaching and before any step is sent, so that the counter is in place
        // for the first hit.
        global.UpdateEvents(0);
    }
    GlobalEventManager global;
    HitCounter hits;
};

// The distance from the flight line to the sphere's centre decides the hit. An enemy shot reaches
// 20, so 19 hits and 30 misses; a player's shot reaches 20 + 15 = 35, so 30 hits and 36 misses.
TEST(TargetableTravelTest, ThePlayersShotsAreWiderAndAHitDeliversTheSinglePlayerDamage)
{
    struct Case
    {
        const char* what;
        bool playerShooter;
        float height;
        bool hit;
    };
    // The sphere of radius 20 is centred at height 100.
    const Case cases[] = {
        {"enemy shot 19 off", false, 119, true},
        {"enemy shot 30 off", false, 130, false},
        {"player shot 30 off: radius 15 more", true, 130, true},
        {"player shot 36 off", true, 136, false},
    };
    for (const Case& c : cases)
    {
        // The fixtures are rebuilt for each case, so counters start at zero and a bullet freed by
        // one case cannot affect the next.
        Events events;
        RecordingServices services;
        Target target;
        Shot shot(c.playerShooter);
        const EvBulletTravel step = shot.Step(c.height);
        target.component->onEvent(&step, nullptr);
        // An ASSERT, because the checks further down index the first hit.
        ASSERT_EQ(target.health->hits.size(), c.hit ? 1u : 0u) << c.what;
        EXPECT_EQ(shot.pool.freed, c.hit ? 1 : 0) << c.what;
        EXPECT_EQ(events.hits.bullets.size(), c.hit ? 1u : 0u) << c.what;
        // OnHit is reported for the player's shots only; an enemy hit delivers damage without it.
        EXPECT_EQ(services.onHit, c.hit && c.playerShooter ? 1 : 0) << c.what;
        if (!c.hit)
            continue;
        const CDamage& damage = target.health->hits[0];
        // The step's 10 damage times the single-player factor 2; the multiplayer factor 1 would
        // give 10.
        EXPECT_FLOAT_EQ(damage.m_amount, 20.0f) << c.what;
        EXPECT_EQ(damage.m_damageType, 15) << c.what;
        EXPECT_EQ(damage.m_weaponId, 0) << c.what;
        EXPECT_EQ(damage.m_hitPart, 0) << c.what;
        // For this damage type the field holds the step's direction and length, not a place: (100,
        // 0, z) - (-100, 0, z) = (200, 0, 0), whatever the height.
        EXPECT_EQ(damage.m_sourcePosition, vector3df(200, 0, 0)) << c.what;
        EXPECT_EQ(damage.m_attackerIndex, 0) << c.what;
        EXPECT_EQ(damage.m_value1, -1) << c.what;
        EXPECT_EQ(damage.m_value2, 1) << c.what;
        EXPECT_EQ(damage.m_attacker, &shot.shooter) << c.what;
        EXPECT_EQ(events.hits.bullets[0], &shot.bullet) << c.what;
    }
}

// The step runs from x = -100 to 100 at height 100, through the centres of both actors, so
// geometry alone would let both be hit. The order of the onEvent calls decides who takes the
// bullet.
TEST(TargetableTravelTest, TheFirstActorHitRemovesTheBulletSoTheSecondTakesNothing)
{
    Events events;
    RecordingServices services;
    Target first(vector3df(-50, 0, 100));
    Target second(vector3df(50, 0, 100));
    Shot shot(false);
    const EvBulletTravel step = shot.Step(100);
    first.component->onEvent(&step, nullptr);
    second.component->onEvent(&step, nullptr);
    EXPECT_EQ(first.health->hits.size(), 1u);
    EXPECT_TRUE(second.health->hits.empty());
    EXPECT_EQ(events.hits.bullets.size(), 1u);
}

TEST(TargetableTravelTest, AnEnemyBulletThatJustMissesThePlayerCountsOneDodge)
{
    RecordingServices services;
    Target player(vector3df(0, 0, 100), true);
    Shot near(false);
    // 60 off a radius-20 body: outside the shot, inside 55 more.
    const EvBulletTravel pass = near.Step(160);
    player.component->onEvent(&pass, nullptr);
    // The same step is sent again on purpose: the bullet component remembers the dodge, so the
    // count stays at 1.
    player.component->onEvent(&pass, nullptr);
    EXPECT_EQ(services.dodges, 1);
    EXPECT_TRUE(near.bulletComponent->HasDodgedThisBullet());
    EXPECT_TRUE(player.health->hits.empty());

    // A new bullet has its own unset dodge flag, so only distance can rule it out: it passes 80
    // off, beyond the limit of 20 + 55 = 75.
    Shot far(false);
    const EvBulletTravel wide = far.Step(180);
    player.component->onEvent(&wide, nullptr);
    EXPECT_EQ(services.dodges, 1);
    EXPECT_FALSE(far.bulletComponent->HasDodgedThisBullet());
}

// A team mate's round still reaches ReceiveDamage, but with amount 0, so both rows expect one
// recorded hit. What differs is the amount and whether the soldier AI is told.
TEST(TargetableTravelTest, AFriendlyHitDeliversNothingButStillEndsTheBullet)
{
    struct Case
    {
        const char* what;
        int shooterTeam;
        int damageType;
        float amount;
        size_t hitsTaken;
    };
    // The target's soldier keeps the default team 1, so shooter team 2 is an enemy and team 1 a
    // friend.
    const Case cases[] = {
        {"an enemy's explosive round", 2, 3, 20.0f, 1},
        {"a team mate's round", 1, 15, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        Events events;
        RecordingServices services;
        Target target(vector3df(0, 0, 100), false, true);
        Shot shot(false);
        auto* shooterAI = new FakeSoldier(&shot.shooter);
        // Set before Launch, which receives the shooter, so that the bullet reports the team of
        // this case.
        shooterAI->team = c.shooterTeam;
        shot.shooter.AddComponent(shooterAI);
        // The bullet reports its shooter's team.
        shot.bulletComponent->Launch(vector3df(-100, 0, 100), vector3df(100, 0, 100), true, c.damageType,
                                     &shot.shooter, vector3df(0, 0, 0), 0, 10.0f, false, 0, true);
        const EvBulletTravel step = shot.Step(100, c.damageType);
        target.component->onEvent(&step, nullptr);
        ASSERT_EQ(target.health->hits.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(target.health->hits[0].m_amount, c.amount) << c.what;
        EXPECT_EQ(target.ai->hitsTaken.size(), c.hitsTaken) << c.what;
        if (c.hitsTaken)
        {
            // The braces build a list of one element holding the flag, not a vector of that size,
            // so this also checks that the flag was set exactly once.
            EXPECT_EQ(target.ai->explosives, std::vector<bool>{c.damageType == 3}) << c.what;
        }
        EXPECT_EQ(events.hits.bullets.size(), 1u) << c.what;
        EXPECT_EQ(shot.pool.freed, 1) << c.what;
    }
}

TEST(TargetableTravelTest, ARocketHitSoundsAnExplosionAndComesFromTheBulletsLastPosition)
{
    RecordingSound sound;
    RecordingServices services;
    Target target(vector3df(0, 0, 100), false, true);
    Shot shot(false);
    // Two positions are set so that the previous one (-40) and the current one (-20) differ; the
    // damage must name the previous one as its source.
    shot.bullet.SetPosition(vector3df(-40, 0, 100));
    shot.bullet.SetPosition(vector3df(-20, 0, 100));
    const EvBulletTravel step = shot.Step(100, 13);
    target.component->onEvent(&step, nullptr);
    ASSERT_EQ(target.health->hits.size(), 1u);
    EXPECT_EQ(target.health->hits[0].m_sourcePosition, vector3df(-40, 0, 100));
    ASSERT_EQ(sound.plays.size(), 1u);
    const std::string& name = sound.plays[0].first;
    // Any of the four variants is accepted, as the test does not control which one is played.
    EXPECT_TRUE(name == "sfx_grenade_explosion_1" || name == "sfx_grenade_explosion_2" ||
                name == "sfx_grenade_explosion_3" || name == "sfx_grenade_explosion_4")
        << name;
    // The sound is placed at the target's origin, not at the bullet's position of x = -20.
    EXPECT_EQ(sound.plays[0].second, vector3df(0, 0, 100));
}

// Each setup breaks one condition for a hit while the bullet still flies through the sphere's
// centre, so a miss can only come from that condition.
TEST(TargetableTravelTest, StepsThatMustNotHitAreIgnored)
{
    enum Setup
    {
        INVALID_BULLET,
        SHOOTER_WITHOUT_ZONE,
        INACTIVE_ZONE,
        NOT_TARGETABLE,
        PLAYER_MAY_NOT_HIT,
        OWN_SHOT
    };
    const struct
    {
        const char* what;
        Setup setup;
    } cases[] = {{"a bullet back in its pool", INVALID_BULLET},
                 {"a shooter outside every zone", SHOOTER_WITHOUT_ZONE},
                 {"a shooter in an inactive zone", INACTIVE_ZONE},
                 {"a target switched off", NOT_TARGETABLE},
                 {"the player at an actor the player may not hit", PLAYER_MAY_NOT_HIT},
                 {"the actor's own shot", OWN_SHOT}};
    for (const auto& c : cases)
    {
        Events events;
        RecordingServices services;
        // This case is arranged through the constructors, because the flag is part of the loaded
        // record and the shooter must be the player; the switch below leaves it to the default
        // branch.
        Target target(vector3df(0, 0, 100), false, false, c.setup != PLAYER_MAY_NOT_HIT);
        Shot shot(c.setup == PLAYER_MAY_NOT_HIT);
        EvBulletTravel step = shot.Step(100);
        switch (c.setup)
        {
        case INVALID_BULLET:
            shot.bullet.Invalidate();
            break;
        case SHOOTER_WITHOUT_ZONE:
            shot.shooter.SetZone(nullptr);
            break;
        case INACTIVE_ZONE:
            shot.zone.m_active = 0;
            break;
        case NOT_TARGETABLE:
            target.component->SetTargetable(false);
            break;
        case OWN_SHOT:
            step.m_shooter = &target.object;
            // The target now acts as shooter, so it needs an active zone; otherwise the step would
            // be ignored for the missing zone and the own-shot rule would go untested.
            target.object.SetZone(&shot.zone);
            break;
        default:
            break;
        }
        target.component->onEvent(&step, nullptr);
        EXPECT_TRUE(target.health->hits.empty()) << c.what;
        EXPECT_TRUE(events.hits.bullets.empty()) << c.what;
        // `shot` is declared after `target` and is destroyed first, taking its zone with it, so
        // the target must let go of that zone here.
        target.object.SetZone(nullptr);
    }
}

// A dead actor takes no damage, raises no hit event and leaves the bullet in flight. Its soldier
// records the hit only if ShouldCheckHitFrom answers true.
TEST(TargetableTravelTest, ADeadActorOnlyTellsItsSoldierAboutHits)
{
    for (bool check : {false, true})
    {
        Events events;
        RecordingServices services;
        Target target(vector3df(0, 0, 100), false, true);
        // Zero is enough, as IsDead tests for health <= 0.
        target.health->health = 0.0f;
        target.ai->checkDeadHits = check;
        Shot shot(false);
        const EvBulletTravel step = shot.Step(100);
        target.component->onEvent(&step, nullptr);
        EXPECT_TRUE(target.health->hits.empty());
        EXPECT_EQ(target.ai->hitsTaken.size(), check ? 1u : 0u);
        EXPECT_TRUE(events.hits.bullets.empty());
        EXPECT_EQ(shot.pool.freed, 0);
    }
}

TEST(TargetableBloodTest, ExplosionsUseTheLargeBloodAndGoreModeTheGoreBlood)
{
    RecordingServices services;
    Target target;
    CGameObject effectObject(203);
    auto* effect = new CEffectComponent(&effectObject);
    effectObject.AddComponent(effect);
    // The rows run in order on one component, and each starts from the blood the last one left.
    // Gore mode with type 3 appears twice: after large blood alone the gore blood stays off, but
    // after the type 15 row has attached it, it stays on beside the large blood. Reordering the
    // rows would change the expected values.
    const struct
    {
        bool gore;
        int damageType;
        bool large;
        bool goreAttached;
    } steps[] = {
        {false, 15, false, false}, {false, 3, true, false}, {true, 3, true, false},
        {true, 15, false, true},   {true, 3, true, true},   {false, 3, true, false},
        {false, 15, false, false},
    };
    int index = 0;
    for (const auto& step : steps)
    {
        services.gore = step.gore;
        target.component->ModifyEffectForLargerBlood(effect, step.damageType);
        EXPECT_EQ(target.component->IsLargeBloodAttached(), step.large) << "step " << index;
        EXPECT_EQ(target.component->IsGoreBloodAttached(), step.goreAttached) << "step " << index;
        ++index;
    }
}

} // namespace
