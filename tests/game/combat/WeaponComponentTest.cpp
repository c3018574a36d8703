// One weapon firing over a small range loaded from written files: its pellets become pooled
// bullets that end where the world stops them, deviated by the weapon's accuracy (always 8° for a
// sniper rifle outside its scope), with the damage type of their rounds; its muzzle flashes and
// shells appear on the nodes of the hand that fired, thinned under reduced effects; and a looping
// fire sound outlives short bursts by the weapon's minimum time, then ends with its tail.

#include "ShootingLevelFixture.h"

#include "engine/scene/CEmptySceneNode.h"
#include "game/combat/CBulletsManager.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IShopServices.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"

#include <cmath>
#include "tests/support/services/CNullShopServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/support/services/NullHealthAndMatch.h"

namespace
{

using shooting::ShootingLevelFixture;
using vector3df = vitrel::core::vector3d<float>;

/// A scene node answering to an asset UID, as the weapon scenes' nodes do.
class NamedNode : public vitrel::scene::CEmptySceneNode
{
public:
    explicit NamedNode(const char* uid) : m_uid(uid) {}
    // The returned pointer stays valid only while the node lives, since it points into the node's
    // own string.
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

/// The special ammunition the economy would hand out.
struct Shop : CNullShopServices
{
    // Hands out the address of the member below, so a stock a test sets through `m_shop.rounds` is
    // the very one a shot draws from and the one the test reads back.
    CBulletsManager* GetBulletsManager() override { return &rounds; }
    CBulletsManager rounds;
};

/// Records every sound and keeps each emitter playing until it is stopped.
struct LoopSounds : CNullSoundServices
{
    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    // Handles count up from 1, which leaves 0 free to mean "no emitter"; the first loop of a test
    // is therefore handle 1, the number in the expected "move 1" and "stop sfx_loop 1".
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        played.emplace_back(label);
        return ++lastHandle;
    }
    // The stop goes into the same list as the plays, so a test can check their order, for example
    // that a tail starts before its loop is stopped.
    void StopByHandleId(const char* label, long long handle, int) override
    {
        played.push_back(std::string("stop ") + label + " " + std::to_string(handle));
        stopped.push_back(handle);
    }
    // A handle plays if it was handed out and is not in `stopped`: with `lastHandle` 1 and nothing
    // stopped, 1 plays while 0 and 2 do not. A sound never ends by itself here, so a test that
    // needs an ended loop puts its handle into `stopped`.
    bool IsPlayingByHandleId(const char*, long long handle) override
    {
        return handle > 0 && handle <= lastHandle &&
               std::find(stopped.begin(), stopped.end(), handle) == stopped.end();
    }
    // A move is recorded because it is the visible sign that a shot kept the running emitter
    // instead of starting another one.
    void SetSoundPositionByHandleId(const char*, long long handle, const vector3df&) override
    {
        played.push_back("move " + std::to_string(handle));
    }
    std::vector<std::string> played;
    std::vector<long long> stopped;
    long long lastHandle = 0;
};

// Global because the shell services take a plain function, which has no test object to read from.
// SetUp puts it back to true, so a test that changes it does not affect the next one.
bool g_reducedEffects = true;
bool ReducedEffects()
{
    return g_reducedEffects;
}

class WeaponComponentTest : public ShootingLevelFixture
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    // The fixture's own SetUp runs first; the shop and the effects switch are then laid over what
    // it has installed.
    void SetUp() override
    {
        ShootingLevelFixture::SetUp();
        m_savedShop = IShopServices::Get();
        IShopServices::Set(&m_shop);
        g_reducedEffects = true;
        // The current services are read, changed in one entry and installed again, so that the
        // other entries stay as they were.
        SLevelShellServices shell = LEVEL_GetShellServices();
        shell.getEffectsEnabled = &ReducedEffects;
        LEVEL_InstallShellServices(shell);
        // The same seed before each test, so that the pellets' deviations do not depend on which
        // tests ran earlier.
        g_nRandomSeed = 12345;
    }
    // Undoes SetUp in reverse: the weapons go first, while the level and the test's shop are still
    // there, then the shop is put back, and the fixture takes down the level last.
    void TearDown() override
    {
        m_weapons.clear();
        IShopServices::Set(m_savedShop);
        ShootingLevelFixture::TearDown();
    }

    /// The range without dummies: the floor at z = 0 is all there is to hit. Flash and shell
    /// effects come from the death-effect and trail pools.
    void LoadRange(int bulletPool = 10)
    {
        // Fast, thin bullets with the same speed in bullet time. The tests read where a bullet
        // will end straight after the shot and never wait for it to fly.
        testsupport::BulletRecord bullet;
        bullet.speed = 10000;
        bullet.bulletTimeSpeed = 10000;
        bullet.tracerWidth = 1;
        bullet.tracerLength = 100;
        lvc::ShootingRange range;
        range.targetable = testsupport::TargetableRecord().Write();
        range.bullet = bullet.Write();
        // Ten bullets cover the largest single shot, eight pellets, but not two such shots in a
        // row; tests that fire repeatedly have to reset the pools in between.
        range.bulletPool = bulletPool;
        range.deathEffect = "flash";
        range.trailEffect = "shell";
        // The pools searched below come with the level, so loading has to precede the loop that
        // gives their effects nodes.
        Load(range);
        // Effects built headless have no scene of their own: a plain node shows where they go.
        for (int effect : {lvc::kShootingDeathEffectTemplate, lvc::kShootingTrailTemplate})
            if (CPool* pool = m_level->FindPool(effect))
                for (CGameObject* object : pool->GetFreeList())
                    if (!object->GetSceneNode())
                        object->SetNode(new vitrel::scene::CEmptySceneNode());
    }

    /// A weapon object of library id `id` whose scene has the named nodes; owned by the test.
    CWeaponComponent* MakeWeapon(int id, CComponentWeapon settings, bool muzzle = true, bool shell = true)
    {
        // `settings` is a copy, so the template ids written here do not reach the caller's value.
        // The normal and the bullet-time flash share one pool, which lets a test look for flashes
        // in a single place.
        settings.m_bulletObject = lvc::kShootingBulletTemplate;
        settings.m_muzzleEffect = lvc::kShootingDeathEffectTemplate;
        settings.m_bulletTimeMuzzleEffect = lvc::kShootingDeathEffectTemplate;
        settings.m_shellEffect = lvc::kShootingTrailTemplate;
        // The weapon keeps a plain pointer to its settings. Each is allocated on its own, so the
        // pointer survives the growth of the vector when a test makes several weapons.
        m_settings.push_back(std::make_unique<CComponentWeapon>(settings));
        // The object's id is a short; the ids used here, around 9000, fit into it. Bullets later
        // report this id as their weapon type.
        auto object = std::make_unique<CGameObject>(static_cast<short>(id));
        auto* root = new NamedNode("weapon");
        if (muzzle)
            AddChild(root, "muzzle-node");
        if (shell)
            AddChild(root, "shell-node");
        // The object takes the node's one reference.
        object->SetNode(root);
        auto* weapon = new CWeaponComponent(object.get());
        // The settings are given before Load and Init, and the scene node was set before that, so
        // both calls find the template and the nodes named above.
        weapon->SetTemplate(m_settings.back().get());
        object->AddComponent(weapon);
        weapon->Load(nullptr);
        weapon->Init();
        // Moving the owner into the vector does not move the object, so the returned component
        // stays valid until TearDown clears `m_weapons`.
        m_weapons.push_back(std::move(object));
        return weapon;
    }

    // `drop` gives up the reference from `new`; the one taken by `addChild` remains, so the parent
    // alone keeps the child alive and releases it with itself.
    static void AddChild(vitrel::scene::ISceneNode* parent, const char* uid)
    {
        auto* node = new NamedNode(uid);
        parent->addChild(node);
        node->drop();
    }

    /// The bullets handed out (a weapon takes them locked), in the order they were taken.
    std::vector<CBulletComponent*> Bullets() const
    {
        // Gathers from the locked list first and the used list second, so a bullet counts
        // whichever of the two it is in. Bullets of earlier shots count too until the pools are
        // reset. Without a bullet pool the result is empty.
        std::vector<CBulletComponent*> out;
        if (CPool* pool = m_level->FindPool(lvc::kShootingBulletTemplate))
            for (const auto* list : {&pool->GetLockedList(), &pool->GetUsedList()})
                for (CGameObject* object : *list)
                    out.push_back(
                        dynamic_cast<CBulletComponent*>(object->GetComponent(CBulletComponent::kType)));
        return out;
    }

    /// The one effect of pool `templateId` handed out, or null; every element goes back after.
    CGameObject* TakeShownEffect(int templateId)
    {
        CPool* pool = m_level->FindPool(templateId);
        // Only a count of exactly one gives an object. None and several both return null, and the
        // check below tells them apart by failing on more than one.
        CGameObject* shown = pool && pool->GetUsedList().size() == 1 ? pool->GetUsedList().front() : nullptr;
        EXPECT_LE(pool ? pool->GetUsedList().size() : 0u, 1u);
        // Resets all of the level's pools, the bullets' too, so bullets have to be checked before
        // this call. The returned object still belongs to its pool, and the tests go on to read
        // its node's parent, so that link has to outlast the reset.
        static_cast<ILevelPool&>(*m_level).Reset();
        return shown;
    }

    Shop m_shop;
    IShopServices* m_savedShop = nullptr;
    // Declared ahead of `m_weapons` and not cleared in TearDown, so the settings outlive the
    // weapons that point to them.
    std::vector<std::unique_ptr<CComponentWeapon>> m_settings;
    std::vector<std::unique_ptr<CGameObject>> m_weapons;
};

// Settings for one weapon, by default of type 4. Minimum and maximum damage are both 10, so a
// bullet's damage is exact and a tripled one is 30. `m_upgradeItem` serves as the ammunition
// category, which is why the tests below look up category 5.
CComponentWeapon Rifle(int pellets, int accuracy, float spread, int type = 4)
{
    CComponentWeapon settings;
    settings.m_weaponType = type;
    settings.m_pellets = pellets;
    settings.m_accuracy = accuracy;
    settings.m_spread = spread;
    settings.m_damageMin = 10.0f;
    settings.m_damageMax = 10.0f;
    settings.m_clipSize = 30;
    settings.m_upgradeItem = 5;
    return settings;
}

// Accuracy 0 makes every pellet deviate, so all eight have to end apart from each other, within 10
// degrees of the aim, and together cost a single round.
TEST_F(WeaponComponentTest, EveryPelletLaunchesABulletDeviatedWithinTheSpread)
{
    LoadRange();
    // A 1000-long shot 1000 above the floor meets nothing: each bullet ends where its ray ends.
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    CWeaponComponent* shotgun = MakeWeapon(9105, Rifle(8, 0, 10.0f, 2));
    shotgun->SetAmmo(8);
    shotgun->Shoot(ray, m_zone);

    const std::vector<CBulletComponent*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 8u);
    // sin 10° × 1000 = 173.648 is the farthest a pellet may land from the aim.
    const float farthest = std::sin(10.0f * 3.14159265f / 180.0f) * 1000.0f;
    std::vector<vector3df> ends;
    for (CBulletComponent* bullet : bullets)
    {
        ASSERT_NE(bullet, nullptr);
        // The 0.01 covers float rounding at distances of about 1000.
        EXPECT_LE(bullet->GetEnd().getDistanceFrom(ray.end), farthest + 0.01f);
        EXPECT_EQ(bullet->GetDamageType(), 15);
        // A bullet's weapon type is the library id of the weapon object, 9105, not the type 2 from
        // its settings.
        EXPECT_EQ(bullet->GetWeaponType(), 9105);
        EXPECT_FLOAT_EQ(bullet->damage, 10.0f);
        ends.push_back(bullet->GetEnd());
    }
    // `std::unique` compares only neighbours, so the ends are first sorted on X, which brings
    // coinciding ones together. It returns `end()` exactly when it found nothing to remove.
    std::sort(ends.begin(), ends.end(), [](const vector3df& a, const vector3df& b) { return a.X < b.X; });
    EXPECT_EQ(std::unique(ends.begin(), ends.end()), ends.end()) << "each pellet deviates on its own";
    EXPECT_EQ(shotgun->GetAmmo(), 7) << "one round for the eight pellets";
}

// The fixed 8 degrees replace both accuracy and spread: the first case has accuracy 100 and spread
// 0 and still lands sin 8° × 1000 = 139.173 from the aim. The other cases show the two separate
// ways to an exact shot, full accuracy in spite of a 30° spread, and no spread in spite of
// accuracy 0.
TEST_F(WeaponComponentTest, ASniperRifleOutsideItsScopeAlwaysMissesTheAimByEightDegrees)
{
    struct Case
    {
        const char* what;
        int type;
        int accuracy;
        float spread;
        bool zoomed;
        /// How far each bullet ends from the aim point: sin a × 1000.
        float off;
    };
    const Case cases[] = {
        {"unzoomed sniper, however accurate", 5, 100, 0.0f, false, 139.173f},
        {"zoomed sniper follows its accuracy", 5, 100, 30.0f, true, 0.0f},
        {"accurate rifle", 4, 100, 30.0f, false, 0.0f},
        {"inaccurate rifle without spread", 4, 0, 0.0f, false, 0.0f},
    };
    LoadRange();
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    for (const Case& c : cases)
    {
        // The zoom belongs to the level, not to the weapon, so each case sets it, also when it is
        // off.
        m_level->SetSniperZoom(c.zoomed);
        CWeaponComponent* weapon = MakeWeapon(9120, Rifle(3, c.accuracy, c.spread, c.type));
        weapon->SetAmmo(5);
        weapon->Shoot(ray, m_zone);
        const std::vector<CBulletComponent*> bullets = Bullets();
        // Three pellets, each checked for the same distance, show that the deviation is a fixed
        // angle and not an upper limit.
        ASSERT_EQ(bullets.size(), 3u) << c.what;
        for (CBulletComponent* bullet : bullets)
            EXPECT_NEAR(bullet->GetEnd().getDistanceFrom(ray.end), c.off, 0.01f) << c.what;
        // Takes the three bullets back. Otherwise the next case would count six, and the fourth
        // would need twelve from a pool of ten.
        static_cast<ILevelPool&>(*m_level).Reset();
    }
}

// A shot draws on one special stock at most. With 2 explosive rounds one is used and the 3 premium
// rounds stay; with none, premium falls to 2. An explosive round triples the damage from 10 to 30
// and sets type 3, except on weapon type 6, which keeps 13.
TEST_F(WeaponComponentTest, ABulletEndsOnTheSurfaceItMeetsWithItsRoundsDamageType)
{
    struct Case
    {
        const char* what;
        int type;
        int explosiveStock;
        int damageType;
        float damage;
        int stockAfter;
        int premiumAfter;
    };
    const Case cases[] = {
        {"plain round uses a premium one", 4, 0, 15, 10.0f, 0, 2},
        {"explosive round instead of premium", 4, 2, 3, 30.0f, 1, 3},
        {"rocket", 6, 0, 13, 10.0f, 0, 2},
        {"explosive rocket stays a rocket", 6, 2, 13, 30.0f, 1, 3},
    };
    LoadRange();
    // The player stands at y = -200, away from the ray along x = y = 0, so the floor is what the
    // bullet meets.
    CGameObject* player = AddPlayer(vector3df(0, -200, 0), testsupport::TargetableRecord().Write());
    // The explosive stock is indexed by an internal category, so the weapon's category 5 is
    // converted first. The check below makes sure that it has explosive rounds at all; otherwise
    // the index would be past the valid ones.
    const int explosive = CBulletsManager::ExternalToInternalBulletCategory(5);
    ASSERT_LT(explosive, CBulletsManager::EXPLOSIVE_NONE);
    // Straight down from 100 above the floor: the floor (surface 1) stops it at z = 0.
    const vitrel::core::line3df ray(vector3df(0, 0, 100), vector3df(0, 0, -100));
    for (const Case& c : cases)
    {
        // Set anew for each case, so that the rounds left by the previous one do not count.
        m_shop.rounds.SetExplosiveBulletCount(explosive, c.explosiveStock);
        CWeaponComponent* weapon = MakeWeapon(9090, Rifle(1, 100, 0.0f, c.type));
        weapon->wielder = player;
        weapon->SetAmmo(5);
        weapon->SetPremiumAmmo(3);
        weapon->Shoot(ray, m_zone);
        const std::vector<CBulletComponent*> bullets = Bullets();
        ASSERT_EQ(bullets.size(), 1u) << c.what;
        EXPECT_EQ(bullets[0]->GetEnd(), vector3df(0, 0, 0)) << c.what;
        EXPECT_EQ(bullets[0]->GetSurfaceType(), static_cast<ECollisionTypes>(1)) << c.what;
        EXPECT_EQ(bullets[0]->GetShooter(), player) << c.what;
        EXPECT_EQ(bullets[0]->GetDamageType(), c.damageType) << c.what;
        EXPECT_FLOAT_EQ(bullets[0]->damage, c.damage) << c.what;
        EXPECT_EQ(m_shop.rounds.GetExplosiveBulletCountInternal(explosive), c.stockAfter) << c.what;
        EXPECT_EQ(weapon->GetPremiumAmmo(), c.premiumAfter) << c.what;
        // The clip loses one round in each case, whichever special stock was drawn on as well.
        EXPECT_EQ(weapon->GetAmmo(), 4) << c.what;
        static_cast<ILevelPool&>(*m_level).Reset();
    }
}

// Six shots make two full rounds of the pattern: shots 3 and 6 show no flash, the others do. With
// full effects all six flash.
TEST_F(WeaponComponentTest, ReducedEffectsLeaveOutEveryThirdMuzzleFlash)
{
    struct Case
    {
        const char* what;
        bool reduced;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"reduced", true, {true, true, false, true, true, false}},
        {"full", false, {true, true, true, true, true, true}},
    };
    LoadRange();
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    for (const Case& c : cases)
    {
        g_reducedEffects = c.reduced;
        CWeaponComponent* weapon = MakeWeapon(9090, Rifle(1, 100, 0.0f));
        // Ten rounds outlast the six shots, so a missing flash cannot come from an empty clip.
        weapon->SetAmmo(10);
        std::vector<bool> shown;
        for (std::size_t shot = 0; shot < c.shown.size(); ++shot)
        {
            weapon->Shoot(ray, m_zone);
            // This also returns the flash and the bullet to their pools, so each pass of the loop
            // sees the effects of its own shot only.
            CGameObject* flash = TakeShownEffect(lvc::kShootingDeathEffectTemplate);
            shown.push_back(flash != nullptr);
            if (flash)
            {
                ASSERT_NE(flash->GetSceneNode(), nullptr);
                // The flash hangs on the muzzle node itself, so it follows the weapon as that
                // moves.
                EXPECT_EQ(flash->GetSceneNode()->getParent(), weapon->muzzleNode) << c.what;
            }
        }
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

// A missing node costs only the effect that would hang on it: the bullet, the round taken from the
// clip and the other effect stay the same.
TEST_F(WeaponComponentTest, AnEffectWithoutItsNodeIsLeftOutAndTheShotStillCounts)
{
    struct Case
    {
        const char* what;
        bool muzzle;
        bool shell;
    };
    const Case cases[] = {
        {"no muzzle node", false, true}, {"no shell node", true, false}, {"neither", false, false}};
    LoadRange();
    // Full effects rule out the thinning, so an absent flash or shell can only come from the
    // absent node.
    g_reducedEffects = false;
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    for (const Case& c : cases)
    {
        CWeaponComponent* weapon = MakeWeapon(9090, Rifle(1, 100, 0.0f), c.muzzle, c.shell);
        weapon->SetAmmo(3);
        weapon->Shoot(ray, m_zone);
        EXPECT_EQ(Bullets().size(), 1u) << c.what;
        EXPECT_EQ(HandedOut(lvc::kShootingDeathEffectTemplate), c.muzzle ? 1u : 0u) << c.what;
        EXPECT_EQ(HandedOut(lvc::kShootingTrailTemplate), c.shell ? 1u : 0u) << c.what;
        EXPECT_EQ(weapon->GetAmmo(), 2) << c.what;
        // The shell's timer is started even if no shell can be shown, so the timer does not depend
        // on the shell node.
        EXPECT_EQ(weapon->shellTimers.size(), 1u) << c.what;
        static_cast<ILevelPool&>(*m_level).Reset();
    }
}

// A stop only asks for the end: the loop runs on until 110 ms have passed since the last shot, and
// a new shot within that time takes over the running emitter. Update does the counting, so the
// test moves time by hand.
TEST_F(WeaponComponentTest, ALoopingFireSoundOutlivesShortBurstsAndEndsWithItsTail)
{
    LoadRange();
    LoopSounds sounds;
    // `sounds` is a local, so the fixture's own service has to be back in place before this test
    // returns; the last line sees to that.
    ISoundServices::Set(&sounds);
    CGameObject* player = AddPlayer(vector3df(0, -200, 0), testsupport::TargetableRecord().Write());
    CComponentWeapon settings = Rifle(1, 100, 0.0f, 3);
    settings.m_fireSounds.resize(1);
    settings.m_fireSounds[0].m_outdoor = "sfx_loop";
    settings.m_fireSounds[0].m_indoor = "sfx_loop_in";
    settings.m_outdoorTailSound = "sfx_tail_out";
    settings.m_indoorTailSound = "sfx_tail_in";
    CWeaponComponent* minigun = MakeWeapon(9090, settings);
    // The times below are built around this value, which the weapon has after MakeWeapon has run
    // Load and Init.
    ASSERT_EQ(minigun->loopMinTime, 110);
    minigun->wielder = player;
    minigun->SetAmmo(10);
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));

    // A burst, a stop 30 ms later, and a second burst 60 ms after it: one emitter, moved along.
    minigun->Shoot(ray, m_zone);
    minigun->Update(30);
    // With false the stop waits for the minimum time: 30 ms after the shot it is only noted.
    minigun->StopPlayingShootSound(false);
    minigun->Update(30);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"sfx_loop"}) << "60 ms after the shot: still playing";
    minigun->Shoot(ray, m_zone);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"sfx_loop", "move 1"}));
    // Asked for again because the second shot put the loop back into use; the wait runs from that
    // shot.
    minigun->StopPlayingShootSound(false);
    // 109 ms after the last shot the loop still plays; at 110 it stops with the exterior tail.
    minigun->Update(50);
    // 50 + 59 = 109, one millisecond short: no new sound is recorded and the weapon still counts
    // as shooting.
    minigun->Update(59);
    EXPECT_EQ(sounds.played.size(), 2u);
    EXPECT_TRUE(minigun->IsShooting());
    // The 110th millisecond. The tail starts before the loop is stopped, so no gap is heard
    // between them.
    minigun->Update(1);
    EXPECT_EQ(sounds.played,
              (std::vector<std::string>{"sfx_loop", "move 1", "sfx_tail_out", "stop sfx_loop 1"}));
    EXPECT_FALSE(minigun->IsShooting());
    EXPECT_FALSE(minigun->loopStopPending);

    // A stop of a loop that has already ended only clears the flag.
    minigun->Shoot(ray, m_zone);
    // Makes the emitter look ended without a stop from the weapon, as if the sound had run out.
    sounds.stopped.push_back(sounds.lastHandle);
    // Emptied after the shot, so that whatever is found afterwards comes from the stop alone.
    sounds.played.clear();
    minigun->StopPlayingShootSound(true);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_FALSE(minigun->IsShooting());
    ISoundServices::Set(&m_sounds);
}

// Both conditions have to hold for the shell to be left out, a soldier as wielder and reduced
// effects; each of the other two cases lifts one of them.
TEST_F(WeaponComponentTest, SoldiersEjectNoShellsUnderReducedEffects)
{
    struct Case
    {
        const char* what;
        bool reduced;
        bool soldier;
        bool shell;
    };
    const Case cases[] = {
        {"soldier, reduced", true, true, false},
        {"other wielder, reduced", true, false, true},
        {"soldier, full effects", false, true, true},
    };
    LoadRange();
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    for (const Case& c : cases)
    {
        g_reducedEffects = c.reduced;
        // Lives for one case only, while the weapon stays in `m_weapons` until TearDown. That is
        // why the loop ends by clearing `wielder`; otherwise the weapon would keep a pointer to a
        // destroyed object.
        CGameObject wielder(300);
        if (c.soldier)
            wielder.AddComponent(new shooting::SoldierStandIn(&wielder, 0));
        CWeaponComponent* weapon = MakeWeapon(9090, Rifle(1, 100, 0.0f));
        weapon->wielder = &wielder;
        weapon->SetAmmo(3);
        weapon->Shoot(ray, m_zone);
        CGameObject* shell = TakeShownEffect(lvc::kShootingTrailTemplate);
        EXPECT_EQ(shell != nullptr, c.shell) << c.what;
        if (shell)
        {
            ASSERT_NE(shell->GetSceneNode(), nullptr);
            EXPECT_EQ(shell->GetSceneNode()->getParent(), weapon->shellNode) << c.what;
        }
        weapon->wielder = nullptr;
    }
}

/// Every scene of "gun.vdae" has a muzzle and a shell node.
vitrel::scene::ISceneNode* BuildGun(const char* file)
{
    // Stands in for loading a scene file: any other name gives null, and each call for this one
    // builds a new tree, so a weapon that asks twice gets two separate instances.
    if (std::string(file) != "gun.vdae")
        return nullptr;
    auto* root = new NamedNode("gun");
    for (const char* uid : {"muzzle-node", "shell-node"})
    {
        auto* node = new NamedNode(uid);
        root->addChild(node);
        node->drop();
    }
    // Handed out with the reference from `new`, which passes to the caller; the children are held
    // by the root alone.
    return root;
}

// Built by hand instead of with MakeWeapon because the scene has to come from a mesh component:
// only then can the weapon have a second instance made for the left hand.
TEST_F(WeaponComponentTest, AnAkimboPairFlashesFromAlternateHandsUnlessTheLeftOneIsHidden)
{
    LoadRange();
    g_reducedEffects = false;
    // The scene constructor is shared by all game objects, so the old one is kept and put back as
    // soon as the weapon is initialised.
    const CGameObject::SceneConstructor saved = CGameObject::GetSceneConstructor();
    CGameObject::SetSceneConstructor(&BuildGun);
    CComponentMesh mesh;
    mesh.m_meshFile = "gun.vdae";
    CComponentWeapon settings = Rifle(1, 100, 0.0f, 1);
    settings.m_dual = true;
    // The settings are stored before the effect and bullet ids are filled in, so the two lines
    // below write to the stored copy, the one the weapon will use.
    m_settings.push_back(std::make_unique<CComponentWeapon>(settings));
    m_settings.back()->m_muzzleEffect = lvc::kShootingDeathEffectTemplate;
    m_settings.back()->m_bulletObject = lvc::kShootingBulletTemplate;
    auto object = std::make_unique<CGameObject>(static_cast<short>(9103));
    // The mesh comes before the weapon's Load and Init, which look for the nodes in its scene.
    object->InitComponentMesh(&mesh);
    auto* pair = new CWeaponComponent(object.get());
    pair->SetTemplate(m_settings.back().get());
    object->AddComponent(pair);
    pair->Load(nullptr);
    pair->Init();
    CGameObject::SetSceneConstructor(saved);

    ASSERT_NE(pair->leftWeaponNode, nullptr) << "a second instance of the scene";
    ASSERT_NE(pair->leftWeaponNode, pair->weaponNode);
    ASSERT_NE(pair->muzzleNode, nullptr);
    ASSERT_NE(pair->leftMuzzleNode, nullptr);
    // Different nodes for the two hands are what lets the test tell later which hand fired.
    ASSERT_NE(pair->leftMuzzleNode, pair->muzzleNode);
    EXPECT_FALSE(pair->leftWeaponNode->isVisible()) << "hidden with the weapon by Init";
    pair->SetVisible(true);
    EXPECT_TRUE(pair->weaponNode->isVisible());
    EXPECT_TRUE(pair->leftWeaponNode->isVisible());

    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    pair->SetAmmo(12);
    std::vector<vitrel::scene::ISceneNode*> hands;
    // Each entry is one shot. The first three alternate left, right, left. The fourth would be the
    // right hand's anyway; the fifth, due on the left again, is the one that shows a hidden left
    // weapon being passed over.
    for (bool hideLeft : {false, false, false, true, true})
    {
        if (hideLeft)
            pair->ShowLeftWeapon(false);
        pair->Shoot(ray, m_zone);
        CGameObject* flash = TakeShownEffect(lvc::kShootingDeathEffectTemplate);
        ASSERT_NE(flash, nullptr);
        ASSERT_NE(flash->GetSceneNode(), nullptr);
        hands.push_back(flash->GetSceneNode()->getParent());
    }
    // The first shot turns the right hand over to the left.
    EXPECT_EQ(hands, (std::vector<vitrel::scene::ISceneNode*>{pair->leftMuzzleNode, pair->muzzleNode,
                                                              pair->leftMuzzleNode, pair->muzzleNode,
                                                              pair->muzzleNode}));
    EXPECT_FALSE(pair->leftWeaponNode->isVisible());
    EXPECT_TRUE(pair->weaponNode->isVisible()) << "only the left copy hides";
}

// Both counts are checked in each case, so exactly one round is spent and it comes from the right
// place: 10 and 20 become 9 and 20 normally, 10 and 19 in the special jump.
TEST_F(WeaponComponentTest, InTheSpecialJumpThePlayersShotComesFromTheReserveNotTheClip)
{
    LoadRange();
    // The range brings no arsenal of its own, so null is the value to put back at the end.
    ASSERT_EQ(m_level->GetWeaponManager(), nullptr);
    CWeaponManager owned;
    CWeaponManager* arsenal = &owned;
    m_level->SetWeaponManager(arsenal);
    CGameObject playerObject(13580);
    auto* player = new PlayerComponent(&playerObject);
    playerObject.AddComponent(player);
    m_level->SetPlayer(&playerObject);
    m_level->SetPlayerComponent(player);
    // One exact pellet of category 5 per shot, fired by the player from 10 loaded and 20 in reserve.
    CWeaponComponent* rifle = MakeWeapon(9300, Rifle(1, 100, 0.0f));
    rifle->wielder = &playerObject;
    const vitrel::core::line3df ray(vector3df(0, 0, 1000), vector3df(0, 1000, 1000));
    struct Case
    {
        const char* what;
        int state;
        int clip;
        int reserve;
    };
    const Case cases[] = {
        {"normal state: from the clip", PlayerComponent::PLAYER_STATE_NORMAL, 9, 20},
        {"special jump: from the reserve", PlayerComponent::PLAYER_STATE_SPECIAL_JUMP, 10, 19},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        player->state = c.state;
        // Clip and reserve are filled again for each case, so the second starts from 10 and 20 and
        // not from what the first left.
        rifle->SetAmmo(10);
        arsenal->SetNotLoadedAmmo(5, 20);
        rifle->Shoot(ray, m_zone);
        EXPECT_EQ(rifle->GetAmmo(), c.clip);
        EXPECT_EQ(arsenal->GetNotLoadedAmmo(5), c.reserve);
        static_cast<ILevelPool&>(*m_level).Reset();
    }
    // The level was given pointers to locals of this test, and it outlives them, since the fixture
    // takes it down only in TearDown. They are cleared before the locals go.
    m_level->SetPlayerComponent(nullptr);
    m_level->SetPlayer(nullptr);
    m_level->SetWeaponManager(nullptr);
}

// Only an ending "_st" turns into "_m": "sfx_st_gun_st" keeps its first "_st", and a name without
// the part comes back unchanged.
TEST_F(WeaponComponentTest, ARemoteWieldersSoundsChangeOnlyTheirLastStPart)
{
    struct Case
    {
        const char* name;
        const char* distant;
    };
    const Case cases[] = {{"sfx_st_gun_st", "sfx_st_gun_m"}, {"sfx_gun", "sfx_gun"}, {"_st", "_m"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CWeaponComponent::DistantSoundName(c.name), c.distant) << c.name;
}

} // namespace

// A replayed shot takes its facts from the call: end, surface and explosive flag are used as
// given, and no ammunition is spent. The weapons here are all of type 4, so the rocket type 13
// comes from id 9121 alone, and the flag overrides it with 3, unlike a live shot from weapon type
// 6, which keeps 13.
TEST_F(WeaponComponentTest, AReplayedSingleShotFliesToTheSentEndWithItsDamageRule)
{
    struct Case
    {
        const char* what;
        int weaponId;
        bool explosive;
        int damageType;
        float damage;
    };
    // Category 5's explosive rounds triple the damage (30 from 10, as above).
    const Case cases[] = {
        {"plain round", 9090, false, 15, 10.0f},
        {"weapon 9121 carries the rocket type", 9121, false, 13, 10.0f},
        {"explosive round", 9090, true, 3, 30.0f},
        {"explosive wins over weapon 9121", 9121, true, 3, 30.0f},
    };
    LoadRange();
    CGameObject* shooter = AddPlayer(vector3df(0, -200, 0), testsupport::TargetableRecord().Write());
    // The sent end lies below the floor: a single shot is not cast again, it flies where it was told.
    const vector3df start(0, 0, 100);
    const vector3df end(0, 0, -100);
    for (const Case& c : cases)
    {
        CWeaponComponent* weapon = MakeWeapon(c.weaponId, Rifle(1, 100, 0.0f));
        weapon->wielder = shooter;
        weapon->SetAmmo(5);
        weapon->SetPremiumAmmo(3);
        // The return value is the number of bullets launched. The 7 is the sent surface, found
        // again on the bullet below although the floor's own surface is 1.
        EXPECT_EQ(weapon->LaunchReplayedShot(start, end, c.explosive, 7, 4321), 1) << c.what;
        const std::vector<CBulletComponent*> bullets = Bullets();
        ASSERT_EQ(bullets.size(), 1u) << c.what;
        EXPECT_EQ(bullets[0]->GetStart(), start) << c.what;
        // The end at z = -100 is kept; a shot cast against the level would have stopped on the
        // floor at z = 0.
        EXPECT_EQ(bullets[0]->GetEnd(), end) << c.what;
        EXPECT_EQ(bullets[0]->GetSurfaceType(), static_cast<ECollisionTypes>(7)) << c.what;
        EXPECT_EQ(bullets[0]->GetShooter(), shooter) << c.what;
        EXPECT_EQ(bullets[0]->GetDamageType(), c.damageType) << c.what;
        EXPECT_EQ(bullets[0]->GetWeaponType(), c.weaponId) << c.what;
        EXPECT_FLOAT_EQ(bullets[0]->damage, c.damage) << c.what;
        EXPECT_EQ(weapon->GetAmmo(), 5) << c.what << ": a replayed shot takes no round";
        EXPECT_EQ(weapon->GetPremiumAmmo(), 3) << c.what;
        static_cast<ILevelPool&>(*m_level).Reset();
    }
}

// With more than one pellet the sent end gives only the direction: each pellet is deviated and
// cast by itself, so its end and surface come from the level, and the sent surface 9 appears on
// none of them.
TEST_F(WeaponComponentTest, AReplayedMultiPelletShotCastsEveryPelletAgainstTheLevel)
{
    LoadRange();
    CGameObject* shooter = AddPlayer(vector3df(0, -200, 0), testsupport::TargetableRecord().Write());

    // Accuracy 100: a draw of 0..99 is never at least 100, so no pellet leaves the line; the
    // line goes straight down through the floor, which every pellet meets at z = 0 (surface 1).
    CWeaponComponent* exact = MakeWeapon(9105, Rifle(6, 100, 10.0f, 2));
    exact->wielder = shooter;
    EXPECT_EQ(exact->LaunchReplayedShot(vector3df(0, 0, 100), vector3df(0, 0, -100), false, 9, 0), 6);
    std::vector<CBulletComponent*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 6u);
    for (CBulletComponent* bullet : bullets)
    {
        EXPECT_EQ(bullet->GetEnd(), vector3df(0, 0, 0));
        EXPECT_EQ(bullet->GetSurfaceType(), static_cast<ECollisionTypes>(1))
            << "the hit's surface, not the sent one";
        EXPECT_EQ(bullet->GetDamageType(), 15);
    }
    // Needed before the second weapon fires: 6 + 8 = 14 bullets would be more than the pool's ten,
    // and `Bullets()` would count both shots.
    static_cast<ILevelPool&>(*m_level).Reset();

    // Accuracy 0: every pellet deviates, at most sin 10° x 1000 (the distance's integer part)
    // = 173.648 from the aim; 1000 above the floor nothing is met and the surface is not set.
    CWeaponComponent* spread = MakeWeapon(9105, Rifle(8, 0, 10.0f, 2));
    spread->wielder = shooter;
    const vector3df aim(0, 1000, 1000);
    EXPECT_EQ(spread->LaunchReplayedShot(vector3df(0, 0, 1000), aim, false, 9, 0), 8);
    bullets = Bullets();
    ASSERT_EQ(bullets.size(), 8u);
    std::vector<vector3df> ends;
    for (CBulletComponent* bullet : bullets)
    {
        EXPECT_LE(bullet->GetEnd().getDistanceFrom(aim), 173.648f + 0.01f);
        // A pellet that meets nothing keeps the unset surface; the sent 9 is not used in its
        // place.
        EXPECT_EQ(bullet->GetSurfaceType(), ECT_NotSet);
        ends.push_back(bullet->GetEnd());
    }
    std::sort(ends.begin(), ends.end(), [](const vector3df& a, const vector3df& b) { return a.X < b.X; });
    EXPECT_EQ(std::unique(ends.begin(), ends.end()), ends.end()) << "each pellet deviates on its own";
}
