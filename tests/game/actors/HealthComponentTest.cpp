/*
 * Drives a health component through hits, deaths, the death camera, checkpoints and creation by
 * the factory. An Actor wires the component to a record, an object and two listeners; a Services
 * object answers the component's questions about the game and counts what it asks for in return. A
 * test sets the answers, initialises the actor, sends damage through the object, then reads
 * health, state, events and counters. Services has to be in place before Init, because the maximum
 * health depends on the difficulty. Tests with a random outcome seed the generator just before the
 * hit.
 */
#include "game/actors/HealthComponent.h"

#include "engine/io/CMemoryStream.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHealthServices.h"
#include "tests/support/services/CNullSoundServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/services/CNullHealthServices.h"

// Declared by hand for the factory test, which has to call it before it asks for a component.
void ACTORS_RegisterComponents();

namespace
{

/// A component that only marks what kind of actor its object is (player 33, soldier 45).
class Marker : public IComponent
{
public:
    Marker(CGameObject* owner, int type) : IComponent(owner), m_type(type) {}
    int GetType() const override { return m_type; }
    void Update(int) override {}

private:
    int m_type;
};

/// Records the events it hears.
class Listener : public IComponent
{
public:
    Listener(CGameObject* owner, int type) : IComponent(owner), m_type(type) {}
    int GetType() const override { return m_type; }
    void Update(int) override {}
    void OnEvent(int id, const void* data) override
    {
        events.push_back(id);
        // The -1 stands for an event without data and keeps both vectors the same length, so
        // amounts[i] belongs to events[i]. The cast is unchecked: a listener may only hear events
        // whose data, if there is any, is a CDamage.
        amounts.push_back(data ? static_cast<const CDamage*>(data)->m_amount : -1.0f);
    }
    std::vector<int> events;
    std::vector<float> amounts;

private:
    int m_type;
};

// Scripted answers for the component's questions and counters for its requests. It installs itself
// for its own lifetime and then puts the previous services back, so nested instances have to end
// in reverse order, as locals do.
class Services : public CNullHealthServices
{
public:
    Services() : m_previous(IHealthServices::Get()) { IHealthServices::Set(this); }
    ~Services() override { IHealthServices::Set(m_previous); }
    IHealthServices* const m_previous;

    int GetDifficulty() override { return difficulty; }
    bool IsGodMode() override { return god; }
    bool IsGoreMode() override { return gore; }
    bool IsKillCameraOn() override { return killCamera; }
    bool IsMultiplayer() override { return multiplayer; }
    bool IsArmorActive() override { return armor; }
    void DecreaseArmor(float amount) override { armorTaken += amount; }
    void OnArmorHit() override { ++armorHits; }
    void OnBulletDamage() override { ++bulletDamage; }
    void OnSpKill(bool head, bool heavy, int weapon) override
    {
        // Packs the three arguments into one string that is easy to compare: both flags set with
        // weapon 4 gives "11:4".
        spKills.push_back(std::to_string(head) + std::to_string(heavy) + ":" + std::to_string(weapon));
    }
    bool IsDeathCameraEnabled() override { return levelSwitch; }
    bool IsSniperZoom() override { return sniper; }
    bool IsWatchingCinematic() override { return cinematic; }
    bool IsPlayerSpecialJump() override { return specialJump; }
    int GetTargetedByCount() override { return targeted; }
    bool IsDeathCameraArmed() override { return armed; }
    // Writes the same flag IsDeathCameraArmed reads, so what one kill sets is still there for the
    // next kill under the same Services.
    void SetDeathCameraArmed(bool on) override { armed = on; }
    void StartDeathCamera(CGameObject*) override { ++deathCameras; }
    bool IsBulletTimeActive() override { return slow; }
    int GetBulletTimeMaximumCharge() override { return maxCharge; }
    void AddBulletTimeCharge(int charge) override { charges.push_back(charge); }
    void GiveRewardKill(bool shown, bool) override { rewards.push_back(shown); }
    bool IsMeleeKill(CGameObject*) override { return melee; }
    void OnPooledSoldierDied(CGameObject*) override { ++pooledDeaths; }
    bool IsFriendly(CGameObject*) override { return friendly; }
    void DropBloodDecal(CGameObject*) override { ++decals; }
    void DropBloodStain(CGameObject*) override { ++stains; }
    void DropItems(CGameObject*) override { ++drops; }
    void PlayHurtSound(CGameObject*) override { ++hurtVoices; }
    void PlayDieSound(CGameObject*) override { ++dieVoices; }

    // The defaults describe a single-player game on difficulty 0 with the death camera permitted
    // and armed, so a test names just what differs.
    int difficulty = 0;
    bool god = false, gore = false, killCamera = true, multiplayer = false, armor = false;
    bool levelSwitch = true, sniper = false, cinematic = false, specialJump = false, slow = false;
    bool armed = true, melee = false, friendly = false;
    int targeted = 0, maxCharge = 100;
    float armorTaken = 0;
    int armorHits = 0, bulletDamage = 0, deathCameras = 0, pooledDeaths = 0, decals = 0, stains = 0,
        drops = 0, hurtVoices = 0, dieVoices = 0;
    std::vector<std::string> spKills;
    std::vector<int> charges;
    std::vector<bool> rewards;
};

// Records played events while it exists. Unlike Services it leaves null behind instead of the
// previous instance, so two of these should not be nested.
class Sounds : public CNullSoundServices
{
public:
    Sounds() { ISoundServices::Set(this); }
    ~Sounds() override { ISoundServices::Set(nullptr); }
    long long PlayEvent(const char* label, const vitrel::core::vector3d<float>& position, int fade) override
    {
        // Only X is kept, cut to a whole number. Actors stand at X = 7, so a flesh hit reads
        // "env_bi_flesh@7,0", the last number being the fade.
        events.push_back(std::string(label) + "@" + std::to_string(int(position.X)) + "," +
                         std::to_string(fade));
        return 1;
    }
    std::vector<std::string> events;
};

// Chooses the marker an Actor gets. A plain actor gets none, so the component finds neither a
// player nor a soldier on its object.
enum Kind
{
    kPlain,
    kPlayer,
    kSoldier
};

/// The object under test with its health component on a template of 100 points.
struct Actor
{
    // Leaves Init to the test, which may first change the record or the services. Until then the
    // actor can still serve as an attacker, as the players in the kill tests do.
    explicit Actor(Kind kind, float maximum = 100.0f) : object(5)
    {
        record.m_health = maximum;
        health = new CHealthComponent(&object);
        health->SetTemplate(&record);
        health->Load(nullptr);
        object.AddComponent(health);
        if (kind == kPlayer)
            object.AddComponent(new Marker(&object, 33));
        if (kind == kSoldier)
            object.AddComponent(new Marker(&object, 45));
        hurt = new Listener(&object, 40);
        death = new Listener(&object, 41);
        object.AddComponent(hurt);
        object.AddComponent(death);
        // The listeners are on the object as well, but the separate lists are what let the tests
        // tell hurt events (7 and 8) from death events (10 and 11).
        health->GetHurtListeners().AddComponent(hurt);
        health->GetDeathListeners().AddComponent(death);
        object.SetPosition(vitrel::core::vector3d<float>(7, 0, 0));
    }
    // Declared before the object so that it is destroyed after it: the component on the object
    // holds a pointer to this record.
    CComponentHealth record;
    CGameObject object;
    CHealthComponent* health;
    Listener* hurt;
    Listener* death;
};

// Builds a hit that is plain by default: no attacker, type 7, part 0. The weapon is fixed at 4,
// which is the number the kill record is checked for.
CDamage Hit(float amount, CGameObject* attacker = nullptr, int type = 7, int part = 0)
{
    CDamage damage;
    damage.m_amount = amount;
    damage.m_damageType = type;
    damage.m_hitPart = part;
    damage.m_weaponId = 4;
    damage.m_attacker = attacker;
    return damage;
}

/// A seed from which the next `random(100)` gives `roll`.
std::uint32_t SeedFor(int roll)
{
    // Tries seeds in turn until the first draw matches. Each try overwrites the global seed and
    // the draw moves it on, so the caller has to assign the returned seed again before the code
    // under test draws.
    for (std::uint32_t seed = 1; seed < 1000000; ++seed)
    {
        g_nRandomSeed = seed;
        if (random(100) == roll)
            return seed;
    }
    ADD_FAILURE() << "no seed gives " << roll;
    return 0;
}

TEST(HealthComponentTest, MaximumFollowsTheDifficultyFactorOfTheOwner)
{
    struct Case
    {
        Kind kind;
        int difficulty;
        bool multiplayer;
        float maximum;
    };
    // With a template of 100 the maximum reads as a percentage: difficulty 3 leaves a player 60
    // and gives a soldier 180. Difficulties outside 0..3, multiplayer and plain objects keep the
    // template's value. The large and negative values check that an out-of-range difficulty does
    // not pick a factor.
    const Case cases[] = {
        {kPlayer, 0, false, 100},   {kPlayer, 1, false, 93},        {kPlayer, 2, false, 89},
        {kPlayer, 3, false, 60},    {kSoldier, 0, false, 100},      {kSoldier, 1, false, 103},
        {kSoldier, 2, false, 106},  {kSoldier, 3, false, 180},      {kPlain, 3, false, 100},
        {kPlayer, 3, true, 100},    {kSoldier, 3, true, 100},       {kPlayer, 4, false, 100},
        {kSoldier, -1, false, 100}, {kPlayer, 1000000, false, 100},
    };
    for (const Case& c : cases)
    {
        Services services;
        services.difficulty = c.difficulty;
        services.multiplayer = c.multiplayer;
        // Built anew for each case, after the services are set, because Init works out the maximum
        // from the difficulty at that moment.
        Actor actor(c.kind);
        actor.health->Init();
        EXPECT_NEAR(actor.health->GetMaxHealth(), c.maximum, 1e-4f) << c.kind << " " << c.difficulty;
        EXPECT_NEAR(actor.object.GetHealth(), c.maximum, 1e-4f);
        EXPECT_NEAR(actor.object.GetMaxHealth(), c.maximum, 1e-4f);
    }
}

TEST(HealthComponentTest, HitsOnThePlayerShrinkWithTheDifficulty)
{
    struct Case
    {
        Kind kind;
        int difficulty;
        bool multiplayer;
        float removed;
    };
    // A 10-point hit: the single-player player takes 90 % .. 94 %; everyone else all of it.
    const Case cases[] = {
        {kPlayer, 0, false, 9.0f}, {kPlayer, 1, false, 9.2f},   {kPlayer, 2, false, 9.3f},
        {kPlayer, 3, false, 9.4f}, {kPlayer, 9, false, 10.0f},  {kPlayer, -2, false, 10.0f},
        {kPlayer, 3, true, 10.0f}, {kSoldier, 3, false, 10.0f}, {kPlain, 0, false, 10.0f},
    };
    for (const Case& c : cases)
    {
        Services services;
        services.difficulty = c.difficulty;
        services.multiplayer = c.multiplayer;
        Actor actor(c.kind);
        actor.health->Init();
        // The starting health differs by case, so the loss is measured and not the remainder: a
        // player on difficulty 3 starts at 60, loses 9.4 and ends at 50.6.
        const float before = actor.health->GetHealth();
        CDamage hit = Hit(10);
        actor.object.ReceiveDamage(hit);
        EXPECT_NEAR(before - actor.health->GetHealth(), c.removed, 1e-4f) << c.kind << " " << c.difficulty;
        EXPECT_NEAR(actor.health->GetTotalDamage(), c.removed, 1e-4f);
        ASSERT_EQ(actor.hurt->events, std::vector<int>{7});
        EXPECT_NEAR(actor.hurt->amounts[0], c.removed, 1e-4f) << "listeners see the applied amount";
        EXPECT_NEAR(hit.m_amount, c.removed, 1e-4f) << "the caller's own record carries the scaled amount";
        EXPECT_EQ(actor.health->GetState(), HEALTH_STATE_HURT);
    }
}

TEST(HealthComponentTest, ThePlayerShootingAFriendDoesNothingAtAll)
{
    Services services;
    Sounds sounds;
    // Friendliness alone is not enough to stop the hit: the attacker also has to be the player,
    // and the game single-player. The rest of the test lifts these conditions one at a time.
    services.friendly = true;
    Actor player(kPlayer);
    Actor civilian(kPlain);
    civilian.health->Init();
    CDamage hit = Hit(30, &player.object, 3);
    civilian.object.ReceiveDamage(hit);
    EXPECT_EQ(civilian.health->GetHealth(), 100.0f);
    EXPECT_TRUE(civilian.hurt->events.empty());
    EXPECT_TRUE(sounds.events.empty());
    EXPECT_EQ(civilian.health->GetState(), HEALTH_STATE_NORMAL);

    // Someone else's shot hurts the friend; in multiplayer friendliness is not asked.
    CDamage other = Hit(30, nullptr);
    civilian.object.ReceiveDamage(other);
    EXPECT_EQ(civilian.health->GetHealth(), 70.0f);
    services.multiplayer = true;
    // Reuses the first record. Health falls from 70 to 40, so the refused hit left its amount at
    // 30.
    civilian.object.ReceiveDamage(hit);
    EXPECT_EQ(civilian.health->GetHealth(), 40.0f);
}

TEST(HealthComponentTest, GodModeKeepsThePlayerAboveThirtyPercentOfTheTemplate)
{
    struct Case
    {
        int difficulty;
        float start;
        float hit;
        bool multiplayer;
        float left;
    };
    // 20 × 0.9 = 18, capped at 35 − 30 = 5; on hardcore the cap stays 30 % of the template's
    // 100 even though the maximum is 60; in multiplayer the cheat does not apply.
    const Case cases[] = {
        {0, 35, 20, false, 30}, {0, 25, 20, false, 25}, {0, 80, 20, false, 62},
        {3, 35, 20, false, 30}, {0, 35, 20, true, 15},
    };
    for (const Case& c : cases)
    {
        Services services;
        services.god = true;
        services.difficulty = c.difficulty;
        services.multiplayer = c.multiplayer;
        Actor player(kPlayer);
        player.health->Init();
        // Set after Init, which would otherwise fill the health up again. A start of 25 is already
        // under the floor of 30, so the hit is capped at 0 and does not lift the player to 30.
        // From 80 the scaled 18 fits and 62 remain.
        player.object.SetHealth(c.start);
        CDamage hit = Hit(c.hit);
        player.object.ReceiveDamage(hit);
        EXPECT_NEAR(player.health->GetHealth(), c.left, 1e-4f) << c.start;
        EXPECT_NEAR(hit.m_amount, c.start - c.left, 1e-4f) << "the caller reads back the capped amount";
        // The bullet damage call goes with the single-player hit, and it still comes when the cap
        // has reduced the amount to 0.
        EXPECT_EQ(services.bulletDamage, c.multiplayer ? 0 : 1);
        EXPECT_EQ(player.health->GetState(), HEALTH_STATE_HURT) << "a capped hit still hurts";
    }

    // The cheat covers only the player.
    Services services;
    // Each Services of the loop has ended by now, so this one does not overlap them.
    services.god = true;
    Actor soldier(kSoldier);
    soldier.health->Init();
    CDamage hit = Hit(100);
    soldier.object.ReceiveDamage(hit);
    EXPECT_TRUE(soldier.object.IsDead());
}

TEST(HealthComponentTest, WornArmourTakesTheWholeHit)
{
    Services services;
    Sounds sounds;
    services.armor = true;
    // Difficulty 1 shows the order of the steps: the maximum becomes 93 and the hit of 50 is
    // scaled to 46 before the armour takes it. The health stays at 93 and the damage total at 0,
    // yet the hurt event, state and sound follow as for an ordinary hit.
    services.difficulty = 1;
    Actor player(kPlayer);
    player.health->Init();
    CDamage hit = Hit(50);
    player.object.ReceiveDamage(hit);
    EXPECT_NEAR(player.health->GetHealth(), 93.0f, 1e-4f);
    EXPECT_NEAR(services.armorTaken, 46.0f, 1e-4f);
    EXPECT_EQ(services.armorHits, 1);
    EXPECT_EQ(player.health->GetTotalDamage(), 0.0f);
    EXPECT_EQ(player.hurt->events, std::vector<int>{7});
    EXPECT_EQ(player.health->GetState(), HEALTH_STATE_HURT);
    EXPECT_EQ(sounds.events, std::vector<std::string>{"env_bi_flesh@7,0"});

    EXPECT_NEAR(hit.m_amount, 46.0f, 1e-4f) << "the record the armour took";

    // A soldier wears no player armour: medium gives it 103, a new hit of 50 takes 50.
    Actor soldier(kSoldier);
    soldier.health->Init();
    CDamage second = Hit(50);
    soldier.object.ReceiveDamage(second);
    EXPECT_NEAR(soldier.health->GetHealth(), 53.0f, 1e-4f);
}

TEST(HealthComponentTest, AnImmortalObjectIsHurtButNeverDies)
{
    Services services;
    Actor actor(kPlain);
    actor.record.m_immortal = true;
    actor.health->Init();
    EXPECT_TRUE(actor.health->IsImmortal());
    // Repeated hits show that a hit during the hurt state sends event 7 again, though no health is
    // lost.
    for (int k = 0; k < 3; ++k)
    {
        CDamage hit = Hit(1000);
        actor.object.ReceiveDamage(hit);
    }
    EXPECT_EQ(actor.health->GetHealth(), 100.0f);
    EXPECT_EQ(actor.health->GetTotalDamage(), 0.0f);
    EXPECT_EQ(actor.hurt->events, (std::vector<int>{7, 7, 7}));
    EXPECT_TRUE(actor.death->events.empty());
    EXPECT_FALSE(actor.object.IsDead());

    // Changes the component's own flag and not the record, which is why the later Init can bring
    // immortality back.
    actor.health->SetImmortal(false);
    CDamage hit = Hit(1000);
    actor.object.ReceiveDamage(hit);
    EXPECT_TRUE(actor.object.IsDead());
    actor.health->Init();
    EXPECT_TRUE(actor.health->IsImmortal()) << "Init restores the template's immortality";
}

TEST(HealthComponentTest, TheKillingHitIsProcessedOnceAndTheStatesEndOnAnimationFinished)
{
    Services services;
    Sounds sounds;
    Actor player(kPlayer);
    Actor soldier(kSoldier);
    soldier.health->Init();

    // On difficulty 0 a soldier has 100 points: 40 leaves 60, and the later hit of 60 lands
    // exactly on 0, which already counts as dead.
    CDamage graze = Hit(40, &player.object);
    soldier.object.ReceiveDamage(graze);
    EXPECT_EQ(soldier.health->GetState(), HEALTH_STATE_HURT);
    soldier.health->OnEvent(5, nullptr);
    EXPECT_EQ(soldier.health->GetState(), HEALTH_STATE_HURT) << "only event 0 ends a state";
    // Event 0 works like OnAnimationFinished: it ends the hurt state, returns to normal and sends
    // event 8 to the hurt listeners.
    soldier.health->OnEvent(0, nullptr);
    EXPECT_EQ(soldier.health->GetState(), HEALTH_STATE_NORMAL);
    EXPECT_EQ(soldier.hurt->events, (std::vector<int>{7, 8}));

    CDamage kill = Hit(60, &player.object, 6, 1);
    soldier.object.ReceiveDamage(kill);
    EXPECT_EQ(soldier.health->GetHealth(), 0.0f);
    EXPECT_EQ(soldier.health->GetState(), HEALTH_STATE_DYING);
    EXPECT_EQ(soldier.death->events, std::vector<int>{10});
    EXPECT_EQ(soldier.death->amounts, std::vector<float>{60.0f});
    EXPECT_EQ(soldier.hurt->events, (std::vector<int>{7, 8})) << "the killing hit is no hurt";
    EXPECT_EQ(services.spKills, std::vector<std::string>{"11:4"});
    EXPECT_EQ(services.drops, 1);
    EXPECT_EQ(services.stains, 1);
    EXPECT_EQ(services.dieVoices, 1);
    EXPECT_EQ(services.pooledDeaths, 1);
    // This one is from the first hit; the killing hit uses the death voice instead.
    EXPECT_EQ(services.hurtVoices, 1);
    EXPECT_TRUE(soldier.object.IsDead());
    EXPECT_TRUE(CHealthComponent::IsObjectDead(soldier.health));
    EXPECT_TRUE(CHealthComponent::IsObjectDead(nullptr));

    // The same hit on a dying soldier has no effect: no second death event and no second kill
    // record.
    soldier.object.ReceiveDamage(kill);
    EXPECT_EQ(soldier.death->events, std::vector<int>{10});
    EXPECT_EQ(services.spKills.size(), 1u);

    // Dying lasts until the animation ends. This call moves the state to dead and sends event 11;
    // a further call finds nothing left to end.
    soldier.health->OnAnimationFinished();
    EXPECT_EQ(soldier.health->GetState(), HEALTH_STATE_DEAD);
    EXPECT_EQ(soldier.death->events, (std::vector<int>{10, 11}));
    soldier.health->OnAnimationFinished();
    EXPECT_EQ(soldier.death->events, (std::vector<int>{10, 11})) << "dead stays dead";

    // Kills not by the player's hand, or of non-soldiers, are no trophy kills.
    Actor civilian(kPlain);
    civilian.health->Init();
    CDamage shot = Hit(100, &player.object, 15, 0);
    civilian.object.ReceiveDamage(shot);
    Actor other(kSoldier);
    other.health->Init();
    CDamage stray = Hit(100, &civilian.object, 15, 1);
    other.object.ReceiveDamage(stray);
    EXPECT_EQ(services.spKills.size(), 1u);
    // Both soldiers count here whoever killed them, while the civilian does not. The kill record
    // is stricter and needs a soldier victim and the player as attacker.
    EXPECT_EQ(services.pooledDeaths, 2);
}

TEST(HealthComponentTest, FleshSoundAndBloodDecalsOnHurts)
{
    struct Case
    {
        int type;
        bool gore;
        int roll;
        bool silent;
        int decals;
        std::size_t sounds;
    };
    // A decal needs a roll below 80, so 79 drops one and 80 does not. Type 3 passes without gore
    // mode, type 7 needs it. In the last case the silent flag removes the flesh sound and the hurt
    // voice together.
    const Case cases[] = {
        {3, false, 79, false, 1, 1}, {3, false, 80, false, 0, 1}, {7, true, 0, false, 1, 1},
        {7, true, 80, false, 0, 1},  {7, false, 0, false, 0, 1},  {7, false, 0, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        Services services;
        Sounds sounds;
        services.gore = c.gore;
        Actor actor(kPlain);
        actor.health->Init();
        CDamage hit = Hit(10, nullptr, c.type);
        hit.m_flags[1] = c.silent;
        // Seeded directly before the hit, so that the decal's roll is the first draw.
        g_nRandomSeed = SeedFor(c.roll);
        actor.object.ReceiveDamage(hit);
        EXPECT_EQ(services.decals, c.decals) << c.type << " " << c.roll;
        ASSERT_EQ(sounds.events.size(), c.sounds);
        EXPECT_EQ(services.hurtVoices, int(c.sounds));
        if (c.sounds)
        {
            EXPECT_EQ(sounds.events[0], "env_bi_flesh@7,0");
        }
    }
}

TEST(HealthComponentTest, DeathCameraRoll)
{
    struct Case
    {
        int roll;
        int targeted;
        bool slow;
        int part;
        bool killCamera;
        bool levelSwitch;
        bool shown;
    };
    // The cases sit on both sides of each limit. The camera shows below 2 normally, below 20 when
    // exactly one is targeting, below 5 in bullet time and below 10 for hit part 1. Two targeting
    // gives no such bonus: 19 fails. The last two cases have every bonus and roll 0, yet either
    // switch being off prevents the camera.
    const Case cases[] = {
        {1, 0, false, 0, true, true, true},   {2, 0, false, 0, true, true, false},
        {19, 1, false, 0, true, true, true},  {20, 1, false, 0, true, true, false},
        {19, 2, false, 0, true, true, false}, {4, 0, true, 0, true, true, true},
        {5, 0, true, 0, true, true, false},   {9, 0, false, 1, true, true, true},
        {10, 0, false, 1, true, true, false}, {0, 1, true, 1, false, true, false},
        {0, 1, true, 1, true, false, false},
    };
    for (const Case& c : cases)
    {
        Services services;
        services.targeted = c.targeted;
        services.slow = c.slow;
        services.killCamera = c.killCamera;
        services.levelSwitch = c.levelSwitch;
        services.maxCharge = 100;
        Actor player(kPlayer);
        Actor soldier(kSoldier);
        soldier.health->Init();
        g_nRandomSeed = SeedFor(c.roll);
        CDamage kill = Hit(100, &player.object, 15, c.part);
        soldier.object.ReceiveDamage(kill);
        EXPECT_EQ(services.deathCameras, c.shown ? 1 : 0) << "roll " << c.roll;
        // The reward comes whether or not the camera is shown; its first argument carries that
        // outcome.
        EXPECT_EQ(services.rewards, std::vector<bool>{c.shown});
        EXPECT_EQ(services.charges, std::vector<int>{12}) << "100 / 8 rounds toward zero";
        // Showing the camera disarms it, while a failed roll leaves it armed.
        EXPECT_EQ(services.armed, !c.shown);
    }
}

TEST(HealthComponentTest, DeathCamerasDoNotFollowEachOtherExceptForMeleeKills)
{
    struct Case
    {
        bool melee;
        bool sniper;
        bool cinematic;
        bool specialJump;
        bool multiplayer;
        int cameras;
        bool armedAfter;
    };
    // Two kills that would both show the camera (roll 0).
    const Case cases[] = {
        {false, false, false, false, false, 1, false}, {true, false, false, false, false, 2, true},
        {false, true, false, false, false, 0, true},   {false, false, true, false, false, 0, true},
        {false, false, false, true, false, 0, true},   {false, false, false, false, true, 0, true},
    };
    for (const Case& c : cases)
    {
        Services services;
        services.melee = c.melee;
        services.sniper = c.sniper;
        services.cinematic = c.cinematic;
        services.specialJump = c.specialJump;
        services.multiplayer = c.multiplayer;
        services.maxCharge = 7;
        Actor player(kPlayer);
        for (int k = 0; k < 2; ++k)
        {
            Actor soldier(kSoldier);
            soldier.health->Init();
            // Needed for each kill, as the first one has already drawn from the generator.
            g_nRandomSeed = SeedFor(0);
            CDamage kill = Hit(1000, &player.object, 15, 0);
            soldier.object.ReceiveDamage(kill);
        }
        EXPECT_EQ(services.deathCameras, c.cameras) << c.melee << c.sniper << c.cinematic << c.specialJump;
        EXPECT_EQ(services.armed, c.armedAfter);
        if (c.multiplayer)
        {
            EXPECT_TRUE(services.rewards.empty());
        }
        else
        {
            // Two entries are expected: the charge is handed over for each kill even when the
            // division leaves nothing.
            EXPECT_EQ(services.charges, (std::vector<int>{0, 0})) << "7 / 8 is 0";
        }
    }
}

TEST(HealthComponentTest, CheckpointBlockBytesAndRoundTrips)
{
    struct Case
    {
        Kind kind;
        float health;
        bool immortal;
        std::vector<unsigned char> bytes;
        float restored;
        int state;
    };
    // Dead byte, immortal byte, big-endian float: 42.5 = 0x422A0000, 0 = 0, −3 = 0xC0400000.
    const Case cases[] = {
        {kPlain, 42.5f, true, {0, 1, 0x42, 0x2A, 0, 0}, 42.5f, HEALTH_STATE_NORMAL},
        {kPlain, 0.0f, false, {1, 0, 0, 0, 0, 0}, 0.0f, HEALTH_STATE_DEAD},
        {kPlain, -3.0f, false, {1, 0, 0xC0, 0x40, 0, 0}, 0.0f, HEALTH_STATE_DEAD},
        // The player resumes at full health (hardcore maximum 60).
        {kPlayer, 12.0f, false, {0, 0, 0x41, 0x40, 0, 0}, 60.0f, HEALTH_STATE_NORMAL},
    };
    for (const Case& c : cases)
    {
        Services services;
        services.difficulty = 3;
        Actor saved(c.kind);
        saved.health->Init();
        // Bypasses damage, so the saved actor can hold values such as −3 that are written out
        // unchanged.
        saved.object.SetHealth(c.health);
        saved.health->SetImmortal(c.immortal);
        CMemoryStream out(16);
        saved.health->SaveSave(&out);
        ASSERT_EQ(out.GetSize(), 6);
        EXPECT_EQ(std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + 6), c.bytes) << c.health;

        Actor loaded(c.kind);
        loaded.health->Init();
        // Loads from the expected bytes and not from the stream just written, so an error shared
        // by saving and loading cannot cancel itself out.
        CMemoryStream in(c.bytes.data(), 6, false);
        loaded.health->SaveLoad(&in);
        EXPECT_NEAR(loaded.health->GetHealth(), c.restored, 1e-4f) << c.health;
        EXPECT_EQ(loaded.health->GetState(), c.state);
        EXPECT_EQ(loaded.health->IsImmortal(), c.immortal);
    }

    // A cut block changes nothing.
    Services services;
    Actor actor(kPlain);
    actor.health->Init();
    // Five of the six bytes. The first two say dead and immortal, so applying fields before the
    // whole block is known to be there would show in the checks below.
    const unsigned char cut[] = {1, 1, 0x42, 0x2A, 0};
    CMemoryStream in(cut, sizeof cut, false);
    actor.health->SaveLoad(&in);
    EXPECT_EQ(actor.health->GetHealth(), 100.0f);
    EXPECT_EQ(actor.health->GetState(), HEALTH_STATE_NORMAL);
    EXPECT_FALSE(actor.health->IsImmortal());
}

TEST(HealthComponentTest, TheFactoryMakesItOnTheLibraryRecord)
{
    Services services;
    ACTORS_RegisterComponents();
    // Declared before the object, so it is still alive when the object is destroyed.
    CComponentHealth record;
    record.m_health = 250.0f;
    CGameObject object(9);
    // The record is passed in here, so no SetTemplate call is needed before Load and Init.
    IComponent* made = CComponentFactory::CreateComponent(17, &object, &record);
    auto* health = dynamic_cast<CHealthComponent*>(made);
    ASSERT_NE(health, nullptr);
    EXPECT_FALSE(made->CanBeParalyzed());
    object.AddComponent(made);
    made->Load(nullptr);
    made->Init();
    // The object has no marker and the difficulty is 0, so 250 arrives unscaled.
    EXPECT_EQ(object.GetHealth(), 250.0f);
    EXPECT_EQ(record.m_health, 250.0f);
}

} // namespace
