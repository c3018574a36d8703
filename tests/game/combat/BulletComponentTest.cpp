// The bullet component on pooled objects made from a written library, inside a level with a
// player and an active zone, driven step by step with the global event manager flushed by hand.
// Sounds are recorded by a sound service; hits are recorded by health stand-ins.

#include "tests/support/services/CNullDamageReceiver.h"
#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CBulletSceneNode.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IActorsCollision.h"
#include "game/objects/IComponent.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/ISoldierAI.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoldierAI.h"

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using testsupport::GolComponent;
using testsupport::GolTemplate;

constexpr int kBulletTemplate = 7000;
constexpr int kExplosion = 9050;

bool g_effectsEnabled = true;

struct SSound
{
    std::string label;
    vector3df position;
    bool event;
};

class SoundLog : public CNullSoundServices
{
public:
    long long Play(const char* label, const vector3df& position, int, bool) override
    {
        sounds.push_back({label, position, false});
        return 1;
    }
    long long PlayEvent(const char* label, const vector3df& position, int) override
    {
        sounds.push_back({label, position, true});
        return 1;
    }
    int Count(const std::string& label) const
    {
        int n = 0;
        for (const SSound& s : sounds)
            n += s.label == label ? 1 : 0;
        return n;
    }
    std::vector<SSound> sounds;
};

class TravelLog : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override
    {
        const auto& travel = *static_cast<const EvBulletTravel*>(event);
        events.push_back(travel);
        bulletValid.push_back(travel.m_bullet->IsValid());
    }
    std::vector<EvBulletTravel> events;
    std::vector<bool> bulletValid;
};

/// Marks its object as the local player (component 33).
class PlayerMark : public IComponent
{
public:
    using IComponent::IComponent;
    int GetType() const override { return 33; }
    void Update(int) override {}
};

/// An actors-collision stand-in (component 16) of a fixed height.
class Body : public IComponent, public IActorsCollision
{
public:
    Body(CGameObject* owner, float height) : IComponent(owner), m_height(height) {}
    int GetType() const override { return 16; }
    void Update(int) override {}
    float GetHeight() const override { return m_height; }
    float GetRadius() const override { return 10.0f; }

private:
    float m_height;
};

/// A health stand-in (component 17) that records the hits.
class Hits : public IComponent, public CNullDamageReceiver
{
public:
    using IComponent::IComponent;
    int GetType() const override { return 17; }
    void Update(int) override {}
    void ReceiveDamage(CDamage& damage) override { received.push_back(damage); }
    std::vector<CDamage> received;
};

/// A soldier AI stand-in (component 45) with a team and a mood.
class Soldier : public IComponent, public CNullSoldierAI
{
public:
    Soldier(CGameObject* owner, int team, int mood) : IComponent(owner), m_team(team), m_mood(mood) {}
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return m_team; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    int GetMood() const override { return m_mood; }

private:
    int m_team;
    int m_mood;
};

class TestLevel : public CLevel
{
public:
    TestLevel() { m_zonesManager = new CZonesManager; }
};

class BulletComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        COMBAT_RegisterComponents();
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.getEffectsEnabled = []() { return g_effectsEnabled; };
        LEVEL_InstallShellServices(shell);
        g_effectsEnabled = true;
        m_savedSound = ISoundServices::Get();
        ISoundServices::Set(&m_sound);
        if (GlobalEventManager::Singleton == nullptr)
            m_events = std::make_unique<GlobalEventManager>();
        GlobalEventManager::Singleton->attach(EvBulletTravel::ID, &m_travel);

        record.textureName = "tracer";
        record.speed = 10000;
        record.bulletTimeSpeed = 3000;
        record.tracerWidth = 1;
        record.tracerLength = 0;
    }
    void TearDown() override
    {
        delete m_level;
        GlobalEventManager::Singleton->detach(EvBulletTravel::ID, &m_travel);
        Flush();
        m_events.reset();
        ISoundServices::Set(m_savedSound);
        LEVEL_InstallShellServices(m_savedShell);
    }

    /// Builds the level: the library (bullets of `record`, the impact and explosion effects),
    /// a pool of four bullets and two of each effect, the player at the origin, one active zone.
    void MakeLevel()
    {
        std::vector<GolTemplate> templates;
        GolTemplate bullet;
        bullet.id = kBulletTemplate;
        bullet.name = "bullet";
        bullet.components = {GolComponent{26, true, record.Write()}};
        templates.push_back(bullet);
        for (int effect : {9033, 9035, 9036, 9037, 9038, kExplosion})
        {
            GolTemplate plain;
            plain.id = effect;
            plain.name = "effect" + std::to_string(effect);
            templates.push_back(plain);
        }
        testsupport::GolLibraryWriter writer;
        for (const GolTemplate& t : templates)
            writer.Add(t);
        m_library = writer.Write();
        CMemoryStream stream(m_library.data(), static_cast<unsigned>(m_library.size()), false);
        ASSERT_TRUE(m_objects.Load(&stream));

        m_level = new TestLevel();
        m_level->SetPoolObjectManager(&m_objects);
        std::vector<CContainerPool> pools;
        for (const GolTemplate& t : templates)
        {
            CContainerPool entry;
            entry.m_templateId = t.id;
            entry.m_initialCount = t.id == kBulletTemplate ? 4 : 2;
            entry.m_limit = entry.m_initialCount;
            pools.push_back(entry);
        }
        m_level->Load(pools);
        m_level->InitPools();

        player = new CGameObject(1);
        player->AddComponent(new PlayerMark(player));
        player->AddComponent(new Body(player, 100.0f));
        player->AddComponent(new Hits(player));
        m_level->SetPlayer(player);

        zone = new CZone();
        m_level->GetZonesManager()->AddZone(zone);
        zone->RegisterActive();
        // Subscriptions asked for so far take effect.
        Flush();
    }

    /// A plain object in the zone at `position`, taking hits; with a soldier AI when `team` ≥ 0.
    CGameObject* Actor(const vector3df& position, int team = -1, int mood = 0)
    {
        auto* actor = new CGameObject(2);
        actor->AddComponent(new Hits(actor));
        if (team >= 0)
            actor->AddComponent(new Soldier(actor, team, mood));
        actor->SetPosition(position);
        zone->AddObject(actor);
        zone->UpdateAddRemoveLists();
        return actor;
    }
    static std::vector<CDamage>& HitsOf(CGameObject* object)
    {
        return static_cast<Hits*>(object->GetComponent(17))->received;
    }

    /// A free bullet from the pool.
    CBulletComponent* TakeBullet()
    {
        CGameObject* object = m_level->GetElementById(kBulletTemplate, true, false);
        EXPECT_NE(object, nullptr);
        if (object == nullptr)
            return nullptr;
        auto* bullet = dynamic_cast<CBulletComponent*>(object->GetComponent(CBulletComponent::kType));
        EXPECT_NE(bullet, nullptr);
        return bullet;
    }
    int FreeBullets() const
    {
        return static_cast<int>(m_level->FindPool(kBulletTemplate)->GetFreeList().size());
    }
    int UsedEffects(int templateId) const
    {
        return static_cast<int>(m_level->FindPool(templateId)->GetUsedList().size());
    }
    static void Flush() { GlobalEventManager::Singleton->UpdateEvents(0); }

    /// Steps of 33 ms until the bullet is back in its pool (at most `limit` steps).
    static int FlyOut(CBulletComponent* bullet, int limit = 100)
    {
        int steps = 0;
        while (bullet->GetOwner()->IsValid() && steps < limit)
        {
            bullet->Update(33);
            ++steps;
        }
        return steps;
    }

    testsupport::BulletRecord record;
    SoundLog m_sound;
    TravelLog m_travel;
    TestLevel* m_level = nullptr;
    CGameObject* player = nullptr;
    CZone* zone = nullptr;

private:
    SLevelShellServices m_savedShell;
    ISoundServices* m_savedSound = nullptr;
    std::unique_ptr<GlobalEventManager> m_events;
    std::vector<std::uint8_t> m_library;
    CGameObjectManager m_objects{nullptr};
};

TEST_F(BulletComponentTest, FlightRaisesOneTravelStepPerFrameAfterTheHeadStart)
{
    record.tracerLength = 100;
    record.maxSurfaces = 2;
    MakeLevel();
    CGameObject* enemy = Actor(vector3df(0, 5000, 0));
    CBulletComponent* bullet = TakeBullet();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetSurfacesLeft(), 2);
    EXPECT_EQ(bullet->GetTracer()->GetHalfWidth(), 8.0f);
    bullet->SetSurfaceType(ECT_Metal);
    // 1000 units at 10 units per ms; the head start is 100 / 10 = 10 ms.
    bullet->Launch(vector3df(0, 0, 0), vector3df(1000, 0, 0), false, 15, enemy, vector3df(0, 0, 0), 250,
                   12.0f, true, 9090, true);
    EXPECT_EQ(bullet->GetOwner()->GetPosition(), vector3df(100, 0, 0));
    EXPECT_EQ(bullet->GetTracer()->getPosition(), vector3df(100, 0, 0));
    EXPECT_EQ(bullet->GetTracer()->GetTracerVector(), vector3df(100, 0, 0));
    EXPECT_TRUE(m_level->GetEnemyShotsFired());
    bullet->Update(33);
    EXPECT_EQ(bullet->GetOwner()->GetPosition(), vector3df(430, 0, 0));
    Flush();
    ASSERT_EQ(m_travel.events.size(), 2u);
    struct Step
    {
        vector3df from;
        vector3df to;
    } steps[] = {{vector3df(0, 0, 0), vector3df(100, 0, 0)}, {vector3df(100, 0, 0), vector3df(430, 0, 0)}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const EvBulletTravel& e = m_travel.events[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.m_from, steps[i].from);
        EXPECT_EQ(e.m_to, steps[i].to);
        EXPECT_EQ(e.m_damage, 12.0f);
        EXPECT_EQ(e.m_damageType, 15);
        EXPECT_EQ(e.m_radius, 0.0f);
        EXPECT_EQ(e.m_shooter, enemy);
        EXPECT_EQ(e.m_bullet, bullet->GetOwner());
        EXPECT_EQ(e.m_timestamp, 250);
    }
    // 57 ms of flight remain after the head start and one step: two more steps move, the third
    // finds the flight over and ends it at the end point.
    EXPECT_EQ(FlyOut(bullet), 3);
    EXPECT_EQ(bullet->GetOwner()->GetPosition(), vector3df(1000, 0, 0));
    EXPECT_EQ(bullet->GetSurfacesLeft(), 2);
    EXPECT_FALSE(bullet->GetTracer()->isVisible());
    EXPECT_EQ(FreeBullets(), 4);
    Flush();
    EXPECT_EQ(m_travel.events.size(), 4u);
}

TEST_F(BulletComponentTest, AShotShorterThanTheHeadStartRaisesOneStepAndArrivesAtTheNextUpdate)
{
    record.tracerLength = 100;
    MakeLevel();
    CBulletComponent* bullet = TakeBullet();
    ASSERT_NE(bullet, nullptr);
    bullet->SetSurfaceType(ECT_Water);
    bullet->Launch(vector3df(0, 0, 0), vector3df(50, 0, 0), false, 15, nullptr, vector3df(0, 0, 0), 0, 1.0f,
                   true, 9090, true);
    Flush();
    ASSERT_EQ(m_travel.events.size(), 1u);
    EXPECT_EQ(m_travel.events[0].m_to, vector3df(50, 0, 0));
    bullet->Update(33);
    EXPECT_FALSE(bullet->GetOwner()->IsValid());
    Flush();
    EXPECT_EQ(m_travel.events.size(), 1u);

    // Without hit tests nothing is raised at all.
    CBulletComponent* silent = TakeBullet();
    ASSERT_NE(silent, nullptr);
    silent->Launch(vector3df(0, 0, 0), vector3df(500, 0, 0), true, 15, nullptr, vector3df(0, 0, 0), 0, 1.0f,
                   true, 9090, true);
    FlyOut(silent);
    Flush();
    EXPECT_EQ(m_travel.events.size(), 1u);
}

TEST_F(BulletComponentTest, SpeedDependsOnBulletTimeTheShooterAndTheWeapon)
{
    MakeLevel();
    CGameObject* enemy = Actor(vector3df(0, 0, 0));
    struct Case
    {
        const char* name;
        bool bulletTime;
        bool byPlayer;
        int weapon;
        float perMs;
    } cases[] = {
        {"normal", false, true, 9090, 10.0f},
        {"enemy in bullet time", true, false, 9090, 3.0f},
        {"player in bullet time", true, true, 9090, 103.0f},
        {"player's fireball in bullet time", true, true, 9121, 3.0f},
        {"fast weapon", false, false, 9120, 100.0f},
        {"fast weapon in bullet time", true, true, 9120, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBulletTime> bulletTime;
        if (c.bulletTime)
        {
            bulletTime = std::make_unique<CBulletTime>();
            bulletTime->Activate(false);
            ASSERT_TRUE(bulletTime->IsActive());
        }
        CBulletComponent* bullet = TakeBullet();
        ASSERT_NE(bullet, nullptr);
        bullet->Launch(vector3df(0, 0, 0), vector3df(100000, 0, 0), true, 15, c.byPlayer ? player : enemy,
                       vector3df(0, 0, 0), 0, 1.0f, true, c.weapon, true);
        EXPECT_NEAR(bullet->speedPerMs, c.perMs, 1e-3f);
        bullet->Remove();
        bulletTime.reset();
        CBulletTime::Singleton = nullptr;
    }
}

TEST_F(BulletComponentTest, TheBulletFacesItsFlightAndShowsTracerOrModel)
{
    MakeLevel();
    CGameObject* enemy = Actor(vector3df(0, 0, 0));
    const vector3df directions[] = {vector3df(1, 0, 0), vector3df(0, -1, 0), vector3df(0, 1, 0),
                                    vector3df(0, 0.6f, 0.8f)};
    for (const vector3df& d : directions)
    {
        SCOPED_TRACE(testing::Message() << d.X << ", " << d.Y << ", " << d.Z);
        CBulletComponent* bullet = TakeBullet();
        ASSERT_NE(bullet, nullptr);
        bullet->Launch(vector3df(10, 10, 10), vector3df(10, 10, 10) + d * 500.0f, true, 15, enemy,
                       vector3df(0, 0, 0), 0, 1.0f, true, 9090, true);
        const vector3df front = bullet->GetOwner()->GetFront();
        EXPECT_NEAR(front.X, d.X, 1e-4f);
        EXPECT_NEAR(front.Y, d.Y, 1e-4f);
        EXPECT_NEAR(front.Z, d.Z, 1e-4f);
        bullet->Remove();
    }

    struct Case
    {
        const char* name;
        bool byPlayer;
        int weapon;
        bool show;
        bool tracer;
        bool model;
    } cases[] = {
        {"enemy rifle", false, 9090, true, true, false},
        {"enemy rifle, not shown", false, 9090, false, false, false},
        {"enemy model weapon", false, 9088, true, false, true},
        {"enemy other model weapon", false, 9075, true, false, true},
        {"player", true, 9090, true, false, true},
        {"player, not shown", true, 9090, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBulletComponent* bullet = TakeBullet();
        ASSERT_NE(bullet, nullptr);
        bullet->Launch(vector3df(0, 0, 0), vector3df(5000, 0, 0), true, 15, c.byPlayer ? player : enemy,
                       vector3df(0, 0, 0), 0, 1.0f, c.show, c.weapon, true);
        for (int step = 0; step < 2; ++step)
        {
            EXPECT_EQ(bullet->GetTracer()->isVisible(), c.tracer) << step;
            EXPECT_EQ(bullet->GetOwner()->IsVisible(), c.model) << step;
            bullet->Update(33);
        }
        bullet->Remove();
    }
}

TEST_F(BulletComponentTest, EnemyBulletsWhizOncePastThePlayersHeadAndThePlayersNever)
{
    MakeLevel();
    CGameObject* enemy = Actor(vector3df(0, 0, 0));
    // The player stands at the origin, 100 high: the whiz point is (0, 0, 80). Steps of 330 units
    // along X pass it between x = −10 and x = 320.
    struct Case
    {
        const char* name;
        bool byPlayer;
        float offset;
        int whizzes;
    } cases[] = {
        {"enemy, 50 away", false, 50.0f, 1},
        {"enemy, 99 away", false, 99.0f, 1},
        {"enemy, 101 away", false, 101.0f, 0},
        {"player, 50 away", true, 50.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_sound.sounds.clear();
        CBulletComponent* bullet = TakeBullet();
        ASSERT_NE(bullet, nullptr);
        bullet->SetSurfaceType(ECT_Water);
        bullet->Launch(vector3df(-1000, c.offset, 80), vector3df(1300, c.offset, 80), true, 15,
                       c.byPlayer ? player : enemy, vector3df(0, 0, 0), 0, 1.0f, true, 9090, true);
        FlyOut(bullet);
        EXPECT_EQ(m_sound.Count("env_bi_whiz"), c.whizzes);
        if (c.whizzes == 1)
        {
            const SSound& whiz = m_sound.sounds[0];
            EXPECT_TRUE(whiz.event);
            // Played where the bullet is after the step that passed the player.
            EXPECT_EQ(whiz.position, vector3df(320, c.offset, 80));
        }
    }
}

TEST_F(BulletComponentTest, ArrivalPlaysTheSurfacesImpactAndEffect)
{
    MakeLevel();
    struct Case
    {
        const char* name;
        ECollisionTypes surface;
        bool effectsEnabled;
        bool impactSound;
        vector3df end;
        const char* sound;
        int effect;
    } cases[] = {
        {"glass", ECT_Glass, false, true, vector3df(500, 0, 0), "env_bi_ceramic", 9036},
        {"rock", ECT_Rock, false, true, vector3df(500, 0, 0), "env_bi_gravel", 9033},
        {"cushion", ECT_Cushion, false, true, vector3df(500, 0, 0), "env_imp_obj_couch", 9035},
        {"plastic: a sound, no effect", ECT_Plastic, false, true, vector3df(500, 0, 0), "env_bi_plastic", 0},
        {"water: nothing", ECT_Water, false, true, vector3df(500, 0, 0), nullptr, 0},
        {"not set: the generic sound", ECT_NotSet, false, true, vector3df(500, 0, 0), "env_bi_generic", 0},
        {"reduced effects", ECT_Glass, true, true, vector3df(500, 0, 0), nullptr, 0},
        {"a later pellet", ECT_Wood, false, false, vector3df(500, 0, 0), nullptr, 9037},
        {"3000 from the player", ECT_Metal, false, true, vector3df(3000, 0, 0), nullptr, 9038},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_effectsEnabled = c.effectsEnabled;
        m_sound.sounds.clear();
        CBulletComponent* bullet = TakeBullet();
        ASSERT_NE(bullet, nullptr);
        bullet->SetSurfaceType(c.surface);
        bullet->Launch(vector3df(0, 0, 0), c.end, true, 15, nullptr, vector3df(0, 0, 0), 0, 1.0f, true, 9090,
                       c.impactSound);
        const int before = c.effect != 0 ? UsedEffects(c.effect) : 0;
        FlyOut(bullet);
        EXPECT_FALSE(bullet->GetOwner()->IsValid());
        if (c.sound != nullptr)
        {
            ASSERT_EQ(m_sound.sounds.size(), 1u);
            EXPECT_EQ(m_sound.sounds[0].label, c.sound);
            EXPECT_TRUE(m_sound.sounds[0].event);
            EXPECT_EQ(m_sound.sounds[0].position, c.end);
        }
        else
        {
            EXPECT_TRUE(m_sound.sounds.empty());
        }
        if (c.effect != 0)
        {
            EXPECT_EQ(UsedEffects(c.effect), before + 1);
        }
        for (int effect : {9033, 9035, 9036, 9037, 9038})
        {
            if (effect != c.effect)
            {
                EXPECT_EQ(UsedEffects(effect), 0) << effect;
            }
        }
        const std::list<CGameObject*> used =
            m_level->FindPool(c.effect != 0 ? c.effect : 9033)->GetUsedList();
        for (CGameObject* object : used)
            object->ReqInvalidate();
    }
}

TEST_F(BulletComponentTest, APassableSurfaceIsCrossedAsOftenAsTheTemplateAllows)
{
    record.maxSurfaces = 1;
    record.passableTypes = {ECT_Glass};
    MakeLevel();
    g_effectsEnabled = false;
    CGameObject* enemy = Actor(vector3df(0, 0, 0));
    CBulletComponent* bullet = TakeBullet();
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->CanMoveTroughType(ECT_Glass));
    EXPECT_FALSE(bullet->CanMoveTroughType(ECT_Wood));
    EXPECT_FALSE(bullet->CanMoveTroughType(ECT_NotSet));
    EXPECT_FALSE(bullet->CanMoveTroughType(ECT_NoMaterial));
    bullet->SetSurfaceType(ECT_Glass);
    bullet->Launch(vector3df(0, 0, 0), vector3df(0, 330, 0), false, 15, enemy, vector3df(0, 0, 0), 40, 5.0f,
                   true, 9090, true);
    bullet->Update(33);
    // Arrives: passes through and flies on from the glass for 10000 more, as weapon 0.
    bullet->Update(33);
    EXPECT_TRUE(bullet->GetOwner()->IsValid());
    EXPECT_EQ(bullet->GetSurfacesLeft(), 0);
    EXPECT_EQ(bullet->GetWeaponType(), 0);
    EXPECT_EQ(bullet->GetStart(), vector3df(0, 330, 0));
    EXPECT_EQ(bullet->GetEnd(), vector3df(0, 10330, 0));
    EXPECT_EQ(bullet->GetShooter(), enemy);
    EXPECT_EQ(bullet->GetSurfaceType(), ECT_Glass);
    bullet->Update(33);
    Flush();
    // The launch, one step, the relaunch at the glass, one step beyond it.
    ASSERT_EQ(m_travel.events.size(), 4u);
    EXPECT_EQ(m_travel.events[2].m_from, vector3df(0, 330, 0));
    EXPECT_EQ(m_travel.events[2].m_to, vector3df(0, 330, 0));
    EXPECT_EQ(m_travel.events[3].m_from, vector3df(0, 330, 0));
    EXPECT_EQ(m_travel.events[3].m_to, vector3df(0, 660, 0));
    EXPECT_EQ(m_travel.events[3].m_timestamp, 40);
    // At the new end the same surface is met with nothing left to pass: the bullet ends there.
    FlyOut(bullet, 400);
    EXPECT_FALSE(bullet->GetOwner()->IsValid());
    EXPECT_EQ(bullet->GetOwner()->GetPosition(), vector3df(0, 10330, 0));
    // The glass near the player sounds; the far end, beyond 3000, does not.
    EXPECT_EQ(m_sound.Count("env_bi_ceramic"), 1);
    // Back in the pool with its surfaces restored.
    EXPECT_EQ(bullet->GetSurfacesLeft(), 1);
}

TEST_F(BulletComponentTest, SplashFallsFromTheCentreToTheEdgeAndSparesNobodyButTheBullet)
{
    record.explosionObject = kExplosion;
    record.splashRadius = 100;
    record.splashCenterDamage = 50.0f;
    record.splashEdgeDamage = 10.0f;
    MakeLevel();
    player->SetPosition(vector3df(1000, 1000, 0));
    CGameObject* shooter = Actor(vector3df(-900, 0, 0));
    struct Target
    {
        const char* name;
        vector3df position;
        int mood;
        float expected;
    } targets[] = {
        {"at the centre", vector3df(0, 0, 0), 0, 50.0f},
        {"half way", vector3df(0, 50, 0), 0, 30.0f},
        {"at the radius", vector3df(0, 0, 100), 0, 10.0f},
        {"beyond", vector3df(0, 100.5f, 0), 0, -1.0f},
        {"elDiablo far in", vector3df(90, 0, 0), 9, 20.0f},
        {"miniboss at the centre", vector3df(0, 0, 0), 4, 20.0f},
        {"calm soldier", vector3df(0, 0, 0), 2, 50.0f},
    };
    std::vector<CGameObject*> actors;
    for (const Target& t : targets)
        actors.push_back(Actor(t.position, t.mood != 0 ? 1 : -1, t.mood));
    CGameObject* disabled = Actor(vector3df(0, 0, 0));
    disabled->Enable(false);

    CBulletComponent* bullet = TakeBullet();
    ASSERT_NE(bullet, nullptr);
    bullet->SetSurfaceType(ECT_Rock);
    bullet->Launch(vector3df(-330, 0, 0), vector3df(0, 0, 0), true, 3, shooter, vector3df(0, 0, 0), 0, 1.0f,
                   true, 9090, true);
    FlyOut(bullet);
    for (std::size_t i = 0; i < actors.size(); ++i)
    {
        SCOPED_TRACE(targets[i].name);
        const std::vector<CDamage>& hits = HitsOf(actors[i]);
        if (targets[i].expected < 0.0f)
        {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].m_amount, targets[i].expected, 1e-4f);
        EXPECT_EQ(hits[0].m_damageType, 13);
        EXPECT_EQ(hits[0].m_weaponId, -1);
        EXPECT_EQ(hits[0].m_hitPart, 0);
        EXPECT_EQ(hits[0].m_sourcePosition, vector3df(0, 0, 0));
        EXPECT_EQ(hits[0].m_attacker, shooter);
    }
    EXPECT_TRUE(HitsOf(disabled).empty());
    EXPECT_TRUE(HitsOf(shooter).empty());
    EXPECT_TRUE(HitsOf(player).empty());
    // One of the four explosion sounds at the bullet, and the explosion effect.
    int explosions = 0;
    for (const SSound& s : m_sound.sounds)
        if (s.label.rfind("sfx_grenade_explosion_", 0) == 0)
        {
            ++explosions;
            EXPECT_FALSE(s.event);
            const char n = s.label.back();
            EXPECT_TRUE(n >= '1' && n <= '4') << s.label;
        }
    EXPECT_EQ(explosions, 1);
    EXPECT_EQ(UsedEffects(kExplosion), 1);

    // The player is damaged like anyone else in single player.
    player->SetPosition(vector3df(0, 0, 60));
    CBulletComponent* second = TakeBullet();
    ASSERT_NE(second, nullptr);
    second->SetSurfaceType(ECT_Rock);
    second->Launch(vector3df(-330, 0, 0), vector3df(0, 0, 0), true, 3, shooter, vector3df(0, 0, 0), 0, 1.0f,
                   true, 9090, true);
    FlyOut(second);
    ASSERT_EQ(HitsOf(player).size(), 1u);
    EXPECT_NEAR(HitsOf(player)[0].m_amount, 26.0f, 1e-4f);
}

TEST_F(BulletComponentTest, DeletingTheShooterRemovesItsBulletsAndTheirQueuedStepsNameARemovedBullet)
{
    MakeLevel();
    CGameObject* shooter = Actor(vector3df(0, 0, 0), 2, 0);
    CGameObject* other = Actor(vector3df(0, 0, 0));
    // The other shooter lives outside the zone so that the unload does not take it too.
    zone->RemoveObject(other);
    zone->UpdateAddRemoveLists();
    CBulletComponent* first = TakeBullet();
    CBulletComponent* second = TakeBullet();
    CBulletComponent* third = TakeBullet();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->GetSenderTeam(), -1);
    first->Launch(vector3df(0, 0, 0), vector3df(5000, 0, 0), false, 15, shooter, vector3df(0, 0, 0), 0, 1.0f,
                  true, 9090, true);
    second->Launch(vector3df(0, 0, 0), vector3df(0, 5000, 0), false, 15, shooter, vector3df(0, 0, 0), 0, 1.0f,
                   true, 9090, true);
    third->Launch(vector3df(0, 0, 0), vector3df(0, 0, 5000), false, 15, other, vector3df(0, 0, 0), 0, 1.0f,
                  true, 9090, true);
    EXPECT_EQ(first->GetSenderTeam(), 2);
    EXPECT_EQ(third->GetSenderTeam(), 0);
    first->Update(33);
    second->Update(33);
    third->Update(33);

    // The zone unloads: its objects are announced as deleted (event 36) and deleted.
    zone->Unload(false);
    EXPECT_FALSE(first->GetOwner()->IsValid());
    EXPECT_FALSE(second->GetOwner()->IsValid());
    EXPECT_FALSE(first->GetTracer()->isVisible());
    EXPECT_EQ(first->GetShooter(), nullptr);
    EXPECT_TRUE(third->GetOwner()->IsValid());
    EXPECT_EQ(FreeBullets(), 3);

    // The steps queued before the unload still reach the receivers, which find the bullet
    // handed back and ignore them.
    Flush();
    ASSERT_EQ(m_travel.events.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(m_travel.bulletValid[i], m_travel.events[i].m_bullet == third->GetOwner()) << i;
    delete other;
}

} // namespace
