// The arsenal the player fires through: reloads from the reserve, the trigger's three outcomes, the
// choice of the next weapon when the ammunition runs out, the automatic reload, weapon changes
// with the player's animation called back, and the weapon's hands, shells and sounds.

#include "engine/io/CMemoryStream.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"
#include "tools/gol/WeaponRecordWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullSoundServices.h"

namespace
{

struct RecordedSounds : CNullSoundServices
{
    void SetListenerPos(const vitrel::core::vector3df&, const vitrel::core::vector3df&,
                        const vitrel::core::vector3df&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    // Returns a new handle from 1 upwards, so the first emitter of a test is the 1 in "stop
    // sfx_loop 1". The position is not recorded.
    long long Play(const char* label, const vitrel::core::vector3df&, int, bool) override
    {
        played.emplace_back(label);
        return ++lastHandle;
    }
    // The prefix keeps events apart from plain sounds in the shared list; the shells' landing
    // sounds are expected with it.
    long long PlayEvent(const char* label, const vitrel::core::vector3df&, int) override
    {
        played.emplace_back(std::string("event ") + label);
        return ++lastHandle;
    }
    // Stops share the list with the plays, so their order can be checked, and the handle goes to
    // `stopped`, which ends it for IsPlayingByHandleId.
    void StopByHandleId(const char* label, long long handle, int) override
    {
        played.push_back(std::string("stop ") + label + " " + std::to_string(handle));
        stopped.push_back(handle);
    }
    /// Every emitter plays until it is stopped.
    bool IsPlayingByHandleId(const char*, long long handle) override
    {
        return handle > 0 && handle <= lastHandle &&
               std::find(stopped.begin(), stopped.end(), handle) == stopped.end();
    }
    std::vector<std::string> played;
    std::vector<long long> stopped;
    long long lastHandle = 0;
};

struct RecordedHud : CNullHudServices
{
    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    // Each call is kept with its value, so a test sees the sequence, for instance true on taking
    // up the sniper rifle and false on leaving it.
    void HudEnableSniperMode(bool enable) override { sniperMode.push_back(enable); }
    void HudSniperZoomOut() override { ++zoomOuts; }
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    std::vector<bool> sniperMode;
    int zoomOuts = 0;
};

/// The remote player's avatar component, which makes its holder a remote wielder.
struct RemoteAvatar : IComponent
{
    using IComponent::IComponent;
    int GetType() const override { return 34; }
    void Update(int) override {}
};

class WeaponManagerTest : public ::testing::Test
{
protected:
    // The services are saved and replaced before any weapon exists, so all sounds and HUD calls of
    // a test are recorded. The player object gets its component before the arsenal is told about
    // it.
    void SetUp() override
    {
        m_savedSounds = ISoundServices::Get();
        m_savedHud = IHudServices::Get();
        ISoundServices::Set(&m_sounds);
        IHudServices::Set(&m_hud);
        m_playerObject.reset(new CGameObject(1));
        m_player = new PlayerComponent(m_playerObject.get());
        m_playerObject->AddComponent(m_player);
        m_arsenal.SetPlayerObject(m_playerObject.get());
    }
    // The weapons are cleared while the recording services are still installed and the settings
    // they point to still exist; only then do the old services return.
    void TearDown() override
    {
        m_arsenal.ClearAllWeapons();
        ISoundServices::Set(m_savedSounds);
        IHudServices::Set(m_savedHud);
    }

    // Filled by position throughout the tests: {9053, 1, 12, 1, 3} is id 9053, type 1, a clip of
    // 12, ammunition category 1 and 3 rounds loaded. The last field marks a shotgun and may be
    // left out.
    struct WeaponLayout
    {
        int id;
        int type;
        int clip;
        int category;
        int loaded;
        bool shotgun = false;
    };

    /// A weapon object with its settings; the arsenal owns it once added.
    CGameObject* MakeWeapon(const WeaponLayout& layout)
    {
        auto settings = std::make_unique<CComponentWeapon>();
        settings->m_weaponType = layout.type;
        settings->m_animationGroup = layout.type;
        settings->m_clipSize = layout.clip;
        settings->m_upgradeItem = layout.category;
        // Times are in milliseconds. The tests' expected times follow from these values, so
        // changing one here shifts them.
        settings->m_fireRate = 100;
        settings->m_alternateFireRate = 200;
        settings->m_reloadTime = 1000;
        settings->m_bulletTimeReloadTime = 500;
        settings->m_name2 = "sfx_empty";
        settings->m_name3 = "sfx_reload";
        if (layout.shotgun)
            settings->m_shotgun = "sfx_pump";
        auto* object = new CGameObject(static_cast<short>(layout.id));
        auto* weapon = new CWeaponComponent(object);
        // The weapon gets a plain pointer to the settings. Moving the owner into `m_settings`
        // below leaves the settings where they are, so the pointer stays good.
        weapon->SetTemplate(settings.get());
        weapon->SetAmmo(layout.loaded);
        object->AddComponent(weapon);
        m_settings.push_back(std::move(settings));
        return object;
    }
    // Makes the weapon, hands it to the arsenal and returns its component, which the arsenal owns
    // from then on; it stays usable only as long as the arsenal keeps the weapon.
    CWeaponComponent* Add(const WeaponLayout& layout)
    {
        CGameObject* object = MakeWeapon(layout);
        EXPECT_TRUE(m_arsenal.AddWeapon(object));
        return static_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType));
    }

    RecordedSounds m_sounds;
    RecordedHud m_hud;
    ISoundServices* m_savedSounds = nullptr;
    IHudServices* m_savedHud = nullptr;
    // Declared before `m_arsenal`, so it is destroyed after it, and no weapon is left with a
    // pointer to settings that are gone.
    std::vector<std::unique_ptr<CComponentWeapon>> m_settings;
    std::unique_ptr<CGameObject> m_playerObject;
    PlayerComponent* m_player = nullptr;
    CWeaponManager m_arsenal;
};

// A count of 0 asks for a full clip, another count for that many rounds at most. The clip takes
// the least of what was asked, what fits and what the reserve holds: with 6 of 8 loaded, 4 asked
// and 20 in reserve, 2 go in and 18 remain. Above its size the clip gives back the surplus, so 10
// of 8 leaves 8 and raises the reserve from 20 to 22.
TEST_F(WeaponManagerTest, AReloadFillsTheClipFromTheReserveAsFarAsItGoes)
{
    struct Case
    {
        const char* what;
        int loaded;
        int clip;
        int reserve;
        int rounds;
        int loadedAfter;
        int reserveAfter;
    };
    const Case cases[] = {
        {"empty clip", 0, 30, 100, 0, 30, 70},
        {"part-filled clip", 10, 30, 100, 0, 30, 80},
        {"short reserve", 0, 30, 5, 0, 5, 0},
        {"four shells that fit", 2, 8, 20, 4, 6, 16},
        {"four shells that do not fit fill the clip", 6, 8, 20, 4, 8, 18},
        {"full clip", 8, 8, 20, 0, 8, 20},
        {"no reserve", 0, 8, 0, 0, 0, 0},
        {"an overfull clip keeps its size and returns the rest", 10, 8, 20, 0, 8, 22},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an empty arsenal, so the weapon added next is the first one and
        // becomes the current one.
        m_arsenal.ClearAllWeapons();
        m_arsenal.SetNotLoadedAmmo(3, c.reserve);
        CWeaponComponent* weapon = Add({9053, 1, c.clip, 3, c.loaded});
        // Taking the weapon in gave nothing back to the reserve.
        m_arsenal.SetNotLoadedAmmo(3, c.reserve);
        m_arsenal.ReloadCurrentWeapon(c.rounds);
        EXPECT_EQ(weapon->GetAmmo(), c.loadedAfter) << c.what;
        EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(3), c.reserveAfter) << c.what;
        // The reload is finished by the call itself, also when there was nothing to move.
        EXPECT_FALSE(m_arsenal.IsReloading()) << c.what;
    }
}

// Three pulls of the trigger in three situations, in an order that matters: each part sets clip
// and reserve for the next, and the rifle is there only so that the last one has a weapon to
// change to.
TEST_F(WeaponManagerTest, TheTriggerShootsReloadsOrChangesTheWeapon)
{
    CWeaponComponent* pistol = Add({9053, 1, 12, 1, 3});
    CWeaponComponent* rifle = Add({9090, 4, 30, 5, 30});
    ASSERT_EQ(m_arsenal.GetCurrentWeaponComponent(), pistol);

    // A round loaded: a shot, and the cadence keeps what it ran past the interval.
    m_arsenal.Update(250);
    m_arsenal.ShootOnce();
    EXPECT_EQ(pistol->GetAmmo(), 2);
    EXPECT_EQ(pistol->GetTimeSinceLastShot(), 0);
    // Of the 250 ms that had passed, 200 are used up by the shot and 50 carry over to the next
    // one.
    EXPECT_EQ(m_arsenal.GetFireTimer(), 50);
    EXPECT_EQ(m_sounds.played, std::vector<std::string>{}) << "a weapon without fire sounds fires silently";

    // Empty with a reserve: a reload with its sound and the player's reload animation asked for.
    pistol->SetAmmo(0);
    // The reserve is what separates this case from the last: with rounds left the pull reloads,
    // without any it changes the weapon.
    m_arsenal.SetNotLoadedAmmo(1, 24);
    m_arsenal.ShootOnce();
    EXPECT_TRUE(m_arsenal.IsReloading());
    EXPECT_TRUE(m_player->reloadAnimRequested);
    EXPECT_EQ(m_sounds.played, std::vector<std::string>{"sfx_reload"});
    // A pull during the reload does nothing, so the list still holds the one sound.
    m_arsenal.ShootOnce();
    EXPECT_EQ(m_sounds.played.size(), 1u) << "the reload sound once per reload";

    // Empty without a reserve: the change to the rifle starts.
    m_arsenal.ReloadCurrentWeapon(0);
    // The finished reload has just filled the clip from the reserve, so both have to be emptied
    // again.
    pistol->SetAmmo(0);
    m_arsenal.SetNotLoadedAmmo(1, 0);
    // Cleared first, so that finding it set afterwards shows this pull's doing.
    m_player->weaponSwapPending = false;
    m_arsenal.ShootOnce();
    EXPECT_EQ(m_arsenal.GetNextWeaponComponent(), rifle);
    EXPECT_TRUE(m_player->weaponSwapPending);
}

// The search goes upwards by type from the current weapon and takes one with rounds in the clip or
// in reserve. In the first case type 4 wins although type 1 has 5 rounds. If nothing above is
// armed, the lowest owned weapon is taken even when empty; with no other weapon the request fails.
TEST_F(WeaponManagerTest, OutOfAmmunitionTheNextHigherArmedWeaponIsChosenElseTheLowestOwned)
{
    struct Case
    {
        const char* what;
        std::vector<WeaponLayout> weapons;
        int currentIndex;
        int reserveOfCategory7;
        bool found;
        int chosenId;
    };
    const Case cases[] = {
        {"a higher weapon with rounds",
         {{1, 1, 10, 1, 5}, {3, 3, 10, 3, 0}, {4, 4, 10, 4, 9}},
         1,
         0,
         true,
         4},
        {"a higher weapon with reserve only", {{3, 3, 10, 3, 0}, {6, 6, 10, 7, 0}}, 0, 5, true, 6},
        {"higher weapons all empty: the lowest owned",
         {{1, 1, 10, 1, 0}, {3, 3, 10, 3, 0}, {4, 4, 10, 4, 0}},
         1,
         0,
         true,
         1},
        {"only lower weapons, empty", {{2, 2, 10, 2, 0}, {5, 5, 10, 9, 0}}, 1, 0, true, 2},
        {"no other weapon", {{3, 3, 10, 3, 0}}, 0, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        m_arsenal.ClearAllWeapons();
        // Clearing the weapons does not empty the reserve for the next case, so it is set to zero
        // here; otherwise leftover rounds could make an empty weapon count as armed.
        for (int& count : m_arsenal.m_reserveAmmo)
            count = 0;
        std::vector<CWeaponComponent*> owned;
        for (const WeaponLayout& layout : c.weapons)
            owned.push_back(Add(layout));
        // The index refers to the weapons as listed, so a case can start from one that is not the
        // first taken.
        m_arsenal.SetCurrentWeaponComponent(owned[static_cast<std::size_t>(c.currentIndex)]);
        m_arsenal.SetNotLoadedAmmo(7, c.reserveOfCategory7);
        // The player's state decides whether the change is carried out, as the dive below shows,
        // so each case starts in the normal one.
        m_player->state = PlayerComponent::PLAYER_STATE_NORMAL;
        EXPECT_EQ(m_arsenal.RequestWeaponChangeWhenOutOfAmmo(), c.found) << c.what;
        CWeaponComponent* next = m_arsenal.GetNextWeaponComponent();
        EXPECT_EQ(next ? next->GetWeaponID() : 0, c.chosenId) << c.what;
    }

    // In the dive the choice is made but nothing changes.
    m_arsenal.ClearAllWeapons();
    Add({1, 1, 10, 1, 5});
    Add({3, 3, 10, 3, 0});
    m_arsenal.SetCurrentWeaponComponent(m_arsenal.GetWeaponComponentFromType(3));
    // Type 3 is empty and nothing higher is owned, so the choice falls on type 1 and the result is
    // true; only the dive keeps it from becoming the next weapon.
    m_player->state = PlayerComponent::PLAYER_STATE_DIVE;
    EXPECT_TRUE(m_arsenal.RequestWeaponChangeWhenOutOfAmmo());
    EXPECT_EQ(m_arsenal.GetNextWeaponComponent(), nullptr);
    m_player->state = PlayerComponent::PLAYER_STATE_NORMAL;
}

// No trigger is pulled: time alone starts and ends the reload. A shotgun, known by its pump sound
// or by its id, waits 3000 ms instead of the 1100 that the reload time would give.
TEST_F(WeaponManagerTest, AnEmptyClipReloadsItselfAfterTheReloadTimeAndItsGrace)
{
    struct Case
    {
        const char* what;
        int id;
        bool pump;
        int filledAt;
    };
    // Reload time 1000 ms; the clip fills on the first 50 ms frame past 1100 (3000 for shotguns).
    const Case cases[] = {{"rifle", 9102, false, 1150},
                          {"shotgun by its pump sound", 9102, true, 3050},
                          {"the Benelli, a shotgun by its id", 9105, false, 3050}};
    for (const Case& c : cases)
    {
        m_arsenal.ClearAllWeapons();
        CWeaponComponent* weapon = Add({c.id, 2, 8, 3, 0, c.pump});
        m_arsenal.SetNotLoadedAmmo(3, 40);
        // Set by hand, since no animation runs here, to check that the end of the reload clears
        // it.
        m_player->reloadAnimRunning = true;
        int filledAt = -1;
        // Steps of 50 ms up to 4000, past the latest expected time, so a clip that never fills
        // ends the loop and shows up as -1.
        for (int t = 50; t <= 4000 && filledAt < 0; t += 50)
        {
            m_arsenal.Update(50);
            EXPECT_TRUE(filledAt >= 0 || weapon->GetAmmo() == 0 || t == c.filledAt) << c.what;
            if (weapon->GetAmmo() > 0)
                filledAt = t;
        }
        EXPECT_EQ(filledAt, c.filledAt) << c.what;
        EXPECT_EQ(weapon->GetAmmo(), 8) << c.what;
        // 40 in reserve less the 8 that fill the clip.
        EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(3), 32) << c.what;
        EXPECT_FALSE(m_arsenal.IsReloading()) << c.what;
        EXPECT_FALSE(m_player->reloadAnimRunning) << c.what << ": the player's reload animation ends with it";
    }
}

// The change has three steps: the request names the next weapon, the following Update starts the
// player's animation and the sound, and SwitchWeapon makes the swap. The test calls the last one
// itself, as the animation would at its swap point.
TEST_F(WeaponManagerTest, AWeaponChangeStartsThePlayersAnimationAndSwapsAtItsSwapPoint)
{
    CWeaponComponent* pistol = Add({9053, 1, 12, 1, 12});
    CWeaponComponent* sniper = Add({9120, 5, 5, 9, 5});
    // Shown by hand, so that the swap has a visible weapon to hide.
    pistol->SetVisible(true);
    m_arsenal.RequestSwitchWeaponToType(5);
    EXPECT_EQ(m_arsenal.GetNextWeaponComponent(), sniper);
    m_arsenal.Update(33);
    EXPECT_TRUE(m_player->weaponSwapPending);
    EXPECT_EQ(m_sounds.played, std::vector<std::string>{"sfx_switch_weapon"});

    m_arsenal.SwitchWeapon();
    EXPECT_EQ(m_arsenal.GetCurrentWeaponComponent(), sniper);
    EXPECT_FALSE(pistol->IsVisible());
    EXPECT_TRUE(sniper->IsVisible());
    // One entry, so the scope mode was switched by the swap and not already by the request.
    EXPECT_EQ(m_hud.sniperMode, std::vector<bool>{true});

    // Leaving the sniper rifle leaves the scope view.
    m_arsenal.RequestSwitchWeaponToType(1);
    // Called without an Update in between: the swap needs only the request, not a started
    // animation.
    m_arsenal.SwitchWeapon();
    EXPECT_EQ(m_hud.zoomOuts, 1);
    EXPECT_EQ(m_hud.sniperMode, (std::vector<bool>{true, false}));

    // A request for a type not owned asks for nothing.
    m_arsenal.RequestSwitchWeaponToType(6);
    // The next weapon still names the pistol after its swap, and the refused request leaves that
    // as it was.
    EXPECT_EQ(m_arsenal.GetNextWeaponComponent(), pistol);
}

// The weapons are added as types 4, 1, 2, 3, out of order on purpose. Their position follows the
// type, but the first one taken stays current wherever it ends up.
TEST_F(WeaponManagerTest, WeaponsStayInTypeOrderAndASecondOfATypeReplacesTheFirst)
{
    Add({9090, 4, 30, 5, 0});
    Add({9053, 1, 12, 1, 0});
    CWeaponComponent* oldShotgun = Add({9102, 2, 8, 3, 6});
    Add({9070, 3, 30, 7, 0});
    ASSERT_EQ(m_arsenal.GetWeaponCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_arsenal.GetWeaponComponent(i)->GetWeaponType(), i + 1);
    EXPECT_EQ(m_arsenal.GetCurrentWeaponComponent()->GetWeaponID(), 9090) << "the first taken is current";

    m_arsenal.SetCurrentWeaponComponent(oldShotgun);
    // Also of type 2, so it takes over the old shotgun's place at index 1 and its role as current
    // weapon. It comes empty, so the 6 rounds found in reserve below can only be the old one's.
    CWeaponComponent* newShotgun = Add({9105, 2, 8, 3, 0});
    EXPECT_EQ(m_arsenal.GetWeaponCount(), 4);
    EXPECT_EQ(m_arsenal.GetWeaponComponent(1), newShotgun);
    EXPECT_EQ(m_arsenal.GetCurrentWeaponComponent(), newShotgun);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(3), 6) << "the old one's rounds went back to the reserve";

    // May live on the stack because the arsenal refuses it and does not become its owner.
    CGameObject notAWeapon(5);
    EXPECT_FALSE(m_arsenal.AddWeapon(&notAWeapon)) << "no weapon component";
}

TEST_F(WeaponManagerTest, AnAkimboPairAlternatesHandsAndEveryShotDropsAShell)
{
    CWeaponComponent* pair = Add({9103, 1, 12, 1, 12});
    // The weapon gives out its settings as const, but the object behind them was made non-const in
    // MakeWeapon, so it may be changed this way.
    const_cast<CComponentWeapon*>(pair->GetWeaponTemplate())->m_dual = true;
    std::vector<bool> hands;
    for (int shot = 0; shot < 4; ++shot)
    {
        m_arsenal.Shoot();
        // Read after the shot, so it names the hand for the following one: the right hand comes
        // first, and the first entry is already false.
        hands.push_back(pair->IsRightHandNext());
    }
    EXPECT_EQ(hands, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(pair->GetAmmo(), 8);

    // The shells land 500 ms after their shots, one sound a frame.
    m_sounds.played.clear();
    // At exactly 500 ms no shell has landed yet; it takes one millisecond more.
    pair->Update(500);
    EXPECT_TRUE(m_sounds.played.empty());
    pair->Update(1);
    // All four shells are due at 501 ms, but each Update plays one: two updates give two sounds
    // and leave two timers.
    pair->Update(1);
    EXPECT_EQ(m_sounds.played,
              (std::vector<std::string>{"event env_bullet_shells", "event env_bullet_shells"}));
    EXPECT_EQ(pair->shellTimers.size(), 2u);

    // Nothing is fired from an empty clip.
    pair->SetAmmo(0);
    m_arsenal.Shoot();
    EXPECT_EQ(pair->GetAmmo(), 0);
}

TEST_F(WeaponManagerTest, ARemoteWieldersSoundsTakeTheDistantVariant)
{
    struct Case
    {
        const char* name;
        const char* played;
    };
    const Case cases[] = {
        {"sfx_st_reload_st", "sfx_st_reload_m"}, {"sfx_reload", "sfx_reload"}, {"sfx_st", "sfx_m"}};
    // Declared before the weapon's owner, so it is destroyed after the weapon that points to it.
    CGameObject remote(2);
    remote.AddComponent(new RemoteAvatar(&remote));
    CGameObject* object = MakeWeapon({9090, 4, 30, 5, 30});
    // This weapon does not go to the arsenal, so the test has to own it.
    std::unique_ptr<CGameObject> owner(object);
    auto* weapon = static_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType));
    weapon->wielder = &remote;
    for (const Case& c : cases)
    {
        // `m_name3` holds the reload sound, the one PlayReloadSound is expected to play in its
        // distant form.
        const_cast<CComponentWeapon*>(weapon->GetWeaponTemplate())->m_name3 = c.name;
        m_sounds.played.clear();
        weapon->PlayReloadSound();
        EXPECT_EQ(m_sounds.played, std::vector<std::string>{c.played}) << c.name;
    }
}

TEST_F(WeaponManagerTest, ALoopingFireSoundLastsTheWholeBurstAndStopsWithItsTail)
{
    CWeaponComponent* minigun = Add({9090, 3, 100, 7, 100});
    auto* settings = const_cast<CComponentWeapon*>(minigun->GetWeaponTemplate());
    settings->m_fireSounds.resize(1);
    settings->m_fireSounds[0].m_outdoor = "sfx_loop";
    settings->m_outdoorTailSound = "sfx_tail_out";
    settings->m_indoorTailSound = "sfx_tail_in";
    // The fire sounds were added after the weapon was made, so Init has to run now for the loop
    // and its minimum time to be set up.
    minigun->Init();
    ASSERT_TRUE(minigun->ShootSoundLoops());
    EXPECT_EQ(minigun->loopMinTime, 110);

    for (int shot = 0; shot < 3; ++shot)
    {
        // The shots come 30 ms apart, well inside the 110 ms, so the same emitter carries the
        // whole burst.
        m_arsenal.Shoot();
        m_arsenal.Update(30);
    }
    EXPECT_EQ(m_sounds.played, std::vector<std::string>{"sfx_loop"}) << "one emitter for the burst";
    EXPECT_TRUE(m_arsenal.IsShooting());
    // With true the loop stops at once, although only 30 ms have passed since the last shot.
    m_arsenal.StopShooting(true);
    EXPECT_FALSE(m_arsenal.IsShooting());
    ASSERT_EQ(m_sounds.played.size(), 2u) << "no zone: no tail";
    EXPECT_EQ(m_sounds.played[1], "stop sfx_loop 1");
}

} // namespace

namespace
{

/// A level whose object library holds three weapons written by the weapon record writer.
class ArsenalFromLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the library is loaded and used, so that the weapon components in its
        // records can be created.
        COMBAT_RegisterComponents();
        struct Entry
        {
            int id;
            int type;
            int clip;
            int category;
        };
        testsupport::GolLibraryWriter writer;
        for (const Entry& e : {Entry{9053, 1, 12, 1}, Entry{9090, 3, 30, 7}, Entry{9120, 5, 5, 9}})
        {
            testsupport::WeaponRecord record;
            record.weaponType = e.type;
            record.animationGroup = e.type;
            record.clipSize = e.clip;
            record.bulletCategory = e.category;
            record.shootSounds = {{"sfx_shot_st", "sfx_shot_in"}};
            testsupport::GolTemplate weapon;
            weapon.id = e.id;
            weapon.name = "weapon" + std::to_string(e.id);
            weapon.components = {testsupport::GolComponent{30, true, record.Write()}};
            writer.Add(weapon);
        }
        // Kept in a member so that the bytes outlive the stream, which reads straight from them.
        m_bytes = writer.Write();
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        ASSERT_TRUE(m_level.GetGameObjectManager()->Load(&stream));
    }

    // Declared first and so destroyed last, after the arsenal with the weapons made from its
    // library.
    CLevel m_level;
    std::vector<std::uint8_t> m_bytes;
    CWeaponManager m_arsenal;
};

TEST_F(ArsenalFromLibraryTest, StartingWeaponsComeFromTheLibraryLoadedWithAtLeastTwoClipsInReserve)
{
    // The list has the sniper rifle first, an id the library lacks and the pistol twice. Two
    // weapons remain, ordered by type, so the pistol, type 1, is first and current although 9120
    // was named before it.
    m_arsenal.InitWeapons({9120, 9053, 9999, 9053});
    ASSERT_EQ(m_arsenal.GetWeaponCount(), 2) << "an unknown id is skipped, a second copy ignored";
    EXPECT_EQ(m_arsenal.GetWeaponComponent(0)->GetWeaponID(), 9053);
    EXPECT_EQ(m_arsenal.GetWeaponComponent(1)->GetWeaponID(), 9120);
    EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), 9053) << "the first of the list, by type";
    EXPECT_EQ(m_arsenal.GetWeaponComponent(0)->GetWeaponTemplate()->m_fireSounds.size(), 1u);

    // Pairs of category and rounds. The reserve is raised to at least two clips and a full clip is
    // then loaded from it: category 1 goes from 5 to 24, of which 12 are loaded and 12 remain.
    // Category 9 has 30, more than two clips of 5, and keeps 25 after loading.
    m_arsenal.InitAmmo({{1, 5}, {9, 30}});
    // Category 1 is raised to two 12-round clips and one of them loaded; category 9 keeps its 30.
    EXPECT_EQ(m_arsenal.GetWeaponComponent(0)->GetAmmo(), 12);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(1), 12);
    EXPECT_EQ(m_arsenal.GetWeaponComponent(1)->GetAmmo(), 5);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(9), 25);
}

TEST_F(ArsenalFromLibraryTest, WithoutStartingWeaponsThePlayerGetsTheFallbackPistol)
{
    // An empty list still leaves the player armed: the pistol 9053 is taken from the library, made
    // current and visible, and gets 20 rounds in reserve without a call to InitAmmo.
    m_arsenal.InitWeapons({});
    ASSERT_EQ(m_arsenal.GetWeaponCount(), 1);
    EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), 9053);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(1), 20);
    EXPECT_TRUE(m_arsenal.GetCurrentWeaponComponent()->GetOwner()->IsVisible());
}

} // namespace
