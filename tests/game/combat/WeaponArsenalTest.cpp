// The arsenal over a written object library: premium, explosive and unlimited reloads, pick-ups in
// type order and with the old weapon dropped, the checkpoint block and its damaged forms, the
// weapons carried to the next level, the multiplayer loadout and the debug cheat.

#include "engine/io/CMemoryStream.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IShopServices.h"
#include "tools/gol/WeaponRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"
#include "tests/support/services/CNullHudServices.h"

namespace
{

// Checks how rounds move between a weapon's clip, the ten reserve counts and the shop's premium
// and explosive stocks while weapons are gained, swapped, saved and lost. SetUp writes ten weapon
// templates to bytes, loads them into a level and hands one CWeaponManager a player object, with
// FakeShop and SwitcherHud installed as the global services. The tests driven by a table of cases
// reuse that one manager for all their rows, so a row clears the weapons and sets its counts again
// before it acts; leftovers of the row before would change its result. Outcomes are read back
// through Ids, Weapon and Reserve, or from the calls the HUD recorded.
constexpr int kPistol = 9053;      // type 1, category 1, clip 12, dropped as 7053
constexpr int kUsp = 9102;         // type 1, category 1, clip 15, a secondary
constexpr int kShotgun = 5026;     // type 2, category 3, clip 8
constexpr int kSmg = 5027;         // type 3, category 7, clip 25
constexpr int kRifle = 9090;       // type 4, category 5, clip 30, premium
constexpr int kSniper = 9120;      // type 5, category 9, clip 5
constexpr int kRocket = 9121;      // type 6, category 8, clip 1
constexpr int kSideSniper = 9154;  // type 5, category 9, clip 5, a secondary by its id
constexpr int kBadCategory = 9150; // type 3, category 12
constexpr int kBeretta2 = 9118;    // type 1, category 1, clip 10, a secondary, no pickup pooled
// Has a template in the library but no weapon component, unlike id 4242, which has no template at
// all; the pick-up test needs both kinds of refusal.
constexpr int kNotAWeapon = 8000;
constexpr int kPistolPickup = 7053;

// Holds the shop state the arsenal reads and writes, as plain fields that a test sets directly.
// Item 30 is the unlock that adds the rocket. Loadout slot 0 is the primary and slot 1 the
// secondary, and the slot is used as an index unchecked, so only 0 and 1 are valid.
struct FakeShop : CNullShopServices
{
    CBulletsManager* GetBulletsManager() override { return &bullets; }
    bool IsItemUnlocked(int item, int) override { return item == 30 && rocketUnlocked; }
    bool IsInfiniteAmmo() override { return infinite; }
    int GetMpLoadoutWeapon(int slot) override { return loadout[slot]; }
    void SetMpLoadoutWeapon(int slot, int id) override { loadout[slot] = id; }

    CBulletsManager bullets;
    bool rocketUnlocked = false;
    bool infinite = false;
    int loadout[2] = {0, 0};
};

// Records the sniper and weapon switcher calls in the order they arrive, so a test can compare the
// whole sequence or look for one entry. The overrides with empty bodies leave no trace in the log.
// The log grows until a test clears it, which is why tests clear it just before the step they
// measure.
struct SwitcherHud : CNullHudServices
{
    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool enable) override { calls.push_back(enable ? "sniper on" : "sniper off"); }
    void HudSniperZoomOut() override { calls.push_back("zoom out"); }
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    void HudWeaponSwitcherInit(CWeaponManager*) override { calls.push_back("switcher init"); }
    void HudWeaponSwitcherUpdateInstantly() override { calls.push_back("switcher update"); }
    void HudWeaponSwitcherSwitchTo(int id) override { calls.push_back("switch to " + std::to_string(id)); }
    std::vector<std::string> calls;
};

class WeaponArsenalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        COMBAT_RegisterComponents();
        // The previous services are saved before anything in SetUp can fail. A failed ASSERT there
        // skips the test body but TearDown still runs, and it needs these pointers to put the
        // services back.
        m_savedShop = IShopServices::Get();
        m_savedHud = IHudServices::Get();
        IShopServices::Set(&m_shop);
        IHudServices::Set(&m_hud);
        struct Entry
        {
            int id;
            int type;
            int clip;
            int category;
            int pickup;
            int fireInterval;
        };
        // A pickup of -1 means the weapon names no pickup. The beretta names 7118, for which no
        // pool is made below, so it cannot be left on the ground. The intervals 0 and -5 on the
        // SMG and the rifle are the two non-positive values the cadence test relies on.
        const Entry entries[] = {
            {kPistol, 1, 12, 1, kPistolPickup, 100},
            {kUsp, 1, 15, 1, -1, 100},
            {kShotgun, 2, 8, 3, -1, 100},
            {kSmg, 3, 25, 7, -1, 0},
            {kRifle, 4, 30, 5, -1, -5},
            {kSniper, 5, 5, 9, -1, 100},
            {kRocket, 6, 1, 8, -1, 100},
            {kSideSniper, 5, 5, 9, -1, 100},
            {kBadCategory, 3, 20, 12, -1, 100},
            {kBeretta2, 1, 10, 1, 7118, 100},
        };
        testsupport::GolLibraryWriter writer;
        for (const Entry& e : entries)
        {
            testsupport::WeaponRecord record;
            record.weaponType = e.type;
            record.animationGroup = e.type;
            record.clipSize = e.clip;
            record.bulletCategory = e.category;
            record.weaponPickupId = e.pickup;
            record.fireInterval = e.fireInterval;
            // The icon text carries the weapon id, so a lookup that returned another weapon's icon
            // would fail the comparison.
            record.flashIcon = "icon" + std::to_string(e.id);
            testsupport::GolTemplate weapon;
            weapon.id = e.id;
            weapon.name = "weapon" + std::to_string(e.id);
            weapon.components = {testsupport::GolComponent{30, true, record.Write()}};
            writer.Add(weapon);
        }
        // These two templates get no components. The pistol's pickup still needs one, because the
        // pool below is filled by that template id.
        for (int plain : {kNotAWeapon, kPistolPickup})
        {
            testsupport::GolTemplate object;
            object.id = plain;
            object.name = "plain" + std::to_string(plain);
            writer.Add(object);
        }
        m_bytes = writer.Write();
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        ASSERT_TRUE(m_level.GetGameObjectManager()->Load(&stream));
        // The pools draw on the same manager that has just loaded the library, so this has to come
        // after Load and before InitPools.
        m_level.SetPoolObjectManager(m_level.GetGameObjectManager());
        CContainerPool pickups;
        pickups.m_templateId = kPistolPickup;
        pickups.m_initialCount = 1;
        // With one pickup made at the start and a limit of one, a single drop uses the pool up.
        // The dropping test depends on that when it expects no further pickup to be available.
        pickups.m_limit = 1;
        m_level.Load(std::vector<CContainerPool>{pickups});
        m_level.InitPools();

        m_playerObject.reset(new CGameObject(1));
        m_player = new PlayerComponent(m_playerObject.get());
        m_playerObject->AddComponent(m_player);
        // Three different coordinates, so that a dropped pickup with swapped or missing axes would
        // not compare equal.
        m_playerObject->SetPosition(vitrel::core::vector3df(10.0f, 20.0f, 30.0f));
        m_arsenal.SetPlayerObject(m_playerObject.get());
    }
    void TearDown() override
    {
        // The weapons are cleared while the fake services are still installed and the level and
        // player object still exist; the members are destroyed only after TearDown returns.
        m_arsenal.ClearAllWeapons();
        IShopServices::Set(m_savedShop);
        IHudServices::Set(m_savedHud);
    }

    // Lists the ids in slot order, not sorted, so comparisons against it also check where a weapon
    // was inserted.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < m_arsenal.GetWeaponCount(); ++i)
            ids.push_back(m_arsenal.GetWeaponComponent(i)->GetWeaponID());
        return ids;
    }
    // Gives null when the arsenal does not own the id. The tests use the result without a check,
    // so they must pick the weapon up first.
    CWeaponComponent* Weapon(int id) const
    {
        CGameObject* object = m_arsenal.GetWeaponObjectFromID(id);
        return object ? static_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType))
                      : nullptr;
    }
    // Returns the raw count of all ten categories, without loaded rounds, premium rounds or
    // explosive stock. Comparing the whole list also catches rounds that end up in the wrong
    // category.
    std::vector<int> Reserve() const
    {
        std::vector<int> counts;
        for (int c = 0; c < CWeaponManager::BULLET_CATEGORIES; ++c)
            counts.push_back(m_arsenal.GetNotLoadedAmmo(c));
        return counts;
    }
    // Writes each value as four bytes, highest first: 9053 is 0x235D and becomes 00 00 23 5D. The
    // cast to unsigned comes before the shift so that negative counts work too; -1 becomes four FF
    // bytes.
    static std::vector<std::uint8_t> BigEndian(const std::vector<int>& values)
    {
        std::vector<std::uint8_t> bytes;
        for (int v : values)
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
        return bytes;
    }

    FakeShop m_shop;
    SwitcherHud m_hud;
    IShopServices* m_savedShop = nullptr;
    IHudServices* m_savedHud = nullptr;
    // Declared before the player object and the arsenal because members are destroyed in reverse
    // order: the arsenal goes first, then the player object, and the level that holds the
    // templates and pools outlasts both.
    CLevel m_level;
    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<CGameObject> m_playerObject;
    PlayerComponent* m_player = nullptr;
    CWeaponManager m_arsenal;
};

// Each row fixes the stocks, the reserve and the loaded rounds, reloads once and checks where the
// rounds came from. Premium rounds are used first and the reserve fills the rest: with 10 premium,
// 20 in reserve and an empty clip, the clip ends at 30 and both sources at 0. When there is
// explosive stock, the reserve stays as it was.
TEST_F(WeaponArsenalTest, PremiumExplosiveAndUnlimitedRoundsFillTheClip)
{
    struct Case
    {
        const char* what;
        int premiumStock;
        int explosiveStock;
        bool infinite;
        int reserve;
        int loaded;
        // What the rifle could still load before the reload. It is premium stock plus reserve (50
        // + 7 = 57), or explosive stock minus the loaded rounds (40 - 10 = 30), which can be
        // negative, or 999 when ammunition is unlimited.
        int notLoaded;
        int loadedAfter;
        int reserveAfter;
        int premiumStockAfter;
        int premiumInClip;
    };
    // The rifle: premium, category 5 (explosive category 2), a 30-round clip.
    const Case cases[] = {
        {"10 premium, 20 from the reserve", 10, 0, false, 20, 0, 30, 30, 0, 0, 10},
        {"10 premium, only 5 in reserve", 10, 0, false, 5, 0, 15, 15, 0, 0, 10},
        {"premium covers the need", 50, 0, false, 7, 20, 57, 30, 7, 40, 10},
        {"explosive stock counts the loaded rounds", 0, 40, false, 100, 10, 30, 30, 100, 0, 0},
        {"explosive stock short of a full clip", 0, 25, false, 100, 10, 15, 25, 100, 0, 0},
        // 20 loaded, 8 explosive in stock: need = min(10, 8 - 20) = -12, so the clip drops to 8.
        {"a clip above the explosive stock is cut down to it", 0, 8, false, 100, 20, -12, 8, 100, 0, 0},
        {"unlimited ammunition fills without a reserve", 0, 0, true, 0, 3, 999, 30, 0, 0, 0},
        {"plain reserve", 0, 0, false, 12, 25, 12, 30, 7, 0, 0},
    };
    for (const Case& c : cases)
    {
        m_arsenal.ClearAllWeapons();
        m_shop.bullets.Reset();
        // Resetting the bullets manager does not touch this flag, which lives in FakeShop. Left on
        // from the unlimited row, it would still apply while the next row picks up its rifle.
        m_shop.infinite = false;
        ASSERT_TRUE(m_arsenal.PickUpWeapon(kRifle)) << c.what;
        CWeaponComponent* rifle = Weapon(kRifle);
        // Switching takes two steps: the request names the weapon and SwitchWeapon makes it
        // current. Both the reload and the GetNotLoadedAmmo call without an argument work on the
        // current weapon.
        m_arsenal.RequestSwitchWeapon(kRifle);
        m_arsenal.SwitchWeapon();
        // A pick-up can load rounds by itself, so the clip, the stocks and the reserve are written
        // only after it; set earlier, they could already have been spent.
        rifle->SetAmmo(c.loaded);
        rifle->SetPremiumAmmo(0);
        m_shop.bullets.SetPremiumAmmoCountForWeapon(kRifle, c.premiumStock);
        m_shop.bullets.SetExplosiveBulletCount(CBulletsManager::ExternalToInternalBulletCategory(5),
                                               c.explosiveStock);
        m_shop.infinite = c.infinite;
        m_arsenal.SetNotLoadedAmmo(5, c.reserve);

        EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(), c.notLoaded) << c.what;
        m_arsenal.ReloadCurrentWeapon(0);
        EXPECT_EQ(rifle->GetAmmo(), c.loadedAfter) << c.what;
        // With a category given, only the plain reserve is returned. Without one, the call above
        // also counts premium, explosive and unlimited rounds.
        EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(5), c.reserveAfter) << c.what;
        EXPECT_EQ(m_shop.bullets.GetPremiumAmmoCountForWeapon(kRifle), c.premiumStockAfter) << c.what;
        EXPECT_EQ(rifle->GetPremiumAmmo(), c.premiumInClip) << c.what;
    }
}

// RestoreLoadedAmmo empties a clip and splits it by source. Of 30 rounds with 10 premium, 10
// return to the premium stock and 20 to reserve category 5. With explosive stock for the category,
// the clip keeps its 30 and nothing is returned. In category 12 the clip is emptied and its 20
// rounds are added to no count.
TEST_F(WeaponArsenalTest, UnloadingGivesRoundsBackExceptExplosiveOnes)
{
    struct Case
    {
        const char* what;
        int id;
        int category;
        int explosiveStock;
        int loaded;
        int premiumInClip;
        int reserveAfter;
        int premiumStockAfter;
        int loadedAfter;
    };
    const Case cases[] = {
        {"premium rounds go back to the stock", kRifle, 5, 0, 30, 10, 20, 10, 0},
        {"explosive rounds stay loaded", kRifle, 5, 40, 30, 0, 0, 0, 30},
        {"a category outside 0..9 has no reserve", kBadCategory, 12, 0, 20, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        m_arsenal.ClearAllWeapons();
        m_shop.bullets.Reset();
        ASSERT_TRUE(m_arsenal.PickUpWeapon(c.id)) << c.what;
        // Zeroed after the pick-up, so that the reserve checked below holds only what
        // RestoreLoadedAmmo returned, not starting rounds or those of the row before.
        for (int category = 0; category < CWeaponManager::BULLET_CATEGORIES; ++category)
            m_arsenal.SetNotLoadedAmmo(category, 0);
        CWeaponComponent* weapon = Weapon(c.id);
        weapon->SetAmmo(c.loaded);
        weapon->SetPremiumAmmo(c.premiumInClip);
        m_shop.bullets.SetExplosiveBulletCount(CBulletsManager::ExternalToInternalBulletCategory(c.category),
                                               c.explosiveStock);
        m_arsenal.RestoreLoadedAmmo(weapon);
        EXPECT_EQ(weapon->GetAmmo(), c.loadedAfter) << c.what;
        EXPECT_EQ(Reserve(), std::vector<int>({0, 0, 0, 0, 0, c.reserveAfter, 0, 0, 0, 0})) << c.what;
        EXPECT_EQ(m_shop.bullets.GetPremiumAmmoCountForWeapon(kRifle), c.premiumStockAfter) << c.what;
    }
}

// The ids arrive out of order (types 5, 1, 4, then 2) and must end up as 1, 2, 4, 5. Neither the
// object without a weapon component nor the unknown id 4242 may leave a slot behind.
TEST_F(WeaponArsenalTest, PickUpsKeepTypeOrderAndSkipWhatIsNotAWeapon)
{
    for (int id : {kSniper, kPistol, kRifle, kNotAWeapon, kShotgun, 4242})
        m_arsenal.PickUpWeapon(id);
    EXPECT_EQ(Ids(), std::vector<int>({kPistol, kShotgun, kRifle, kSniper}));
    EXPECT_EQ(m_arsenal.GetWeaponIDs(), std::vector<int>({kPistol, kShotgun, kRifle, kSniper}));
    EXPECT_EQ(m_arsenal.GetWeaponFlashIconFromID(kRifle), "icon9090");
    // The rocket's template does have an icon, but the lookup covers owned weapons only, so an id
    // that is not owned gives an empty string.
    EXPECT_EQ(m_arsenal.GetWeaponFlashIconFromID(kRocket), "");
    EXPECT_FALSE(m_arsenal.PickUpWeapon(kRifle)) << "owned already";

    // A weapon whose category has no reserve loads nothing and gives nothing back.
    m_arsenal.SetNotLoadedAmmo(2, 50);
    ASSERT_TRUE(m_arsenal.PickUpWeapon(kBadCategory));
    EXPECT_EQ(Weapon(kBadCategory)->GetAmmo(), 0);
    // 12 modulo the ten counts would be category 2, so the untouched 50 shows that the index is
    // not wrapped round to it.
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(2), 50);
}

// The order decides the numbers. The USP loads the 5 reserve rounds first, and then the pistol's
// 12 come back, leaving 5 loaded and 12 in reserve. The other way round, the reserve would reach
// 17, the USP would fill its clip of 15 and only 2 would remain.
TEST_F(WeaponArsenalTest, DroppingTheOldWeaponReloadsTheNewOneFirstAndLeavesAnEmptyPickup)
{
    m_arsenal.SetNotLoadedAmmo(1, 12);
    m_arsenal.InitWeapons({kPistol});
    m_arsenal.InitAmmo({});
    ASSERT_EQ(Weapon(kPistol)->GetAmmo(), 12);
    m_arsenal.SetNotLoadedAmmo(1, 5);

    ASSERT_TRUE(m_arsenal.PickUpWeapon(kUsp, true));
    EXPECT_EQ(Ids(), std::vector<int>({kUsp}));
    EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), kUsp) << "it replaced the weapon in the hands";
    // The new clip took the 5 rounds first; then the old clip's 12 came back.
    EXPECT_EQ(Weapon(kUsp)->GetAmmo(), 5);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(1), 12);
    CGameObject* dropped = m_level.GetElementById(kPistolPickup, false, false);
    EXPECT_EQ(dropped, nullptr) << "the pool's only pickup lies on the ground";
    // It lies at the player's feet, turned by a whole number of degrees from 0 to 359.
    CPool* pool = m_level.FindPool(kPistolPickup);
    ASSERT_NE(pool, nullptr);
    // The pool keeps objects in use in two lists, locked and used. Joining them finds the dropped
    // pickup whichever list it is in, and a total of one shows that exactly one was taken.
    std::vector<CGameObject*> taken(pool->GetLockedList().begin(), pool->GetLockedList().end());
    taken.insert(taken.end(), pool->GetUsedList().begin(), pool->GetUsedList().end());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]->GetPosition(), vitrel::core::vector3df(10.0f, 20.0f, 30.0f));
    const vitrel::core::vector3df turn = taken[0]->GetRotation();
    EXPECT_EQ(turn.X, 0.0f);
    EXPECT_EQ(turn.Y, 0.0f);
    EXPECT_GE(turn.Z, 0.0f);
    EXPECT_LT(turn.Z, 360.0f);
    // Equal to its own floor means a whole number: 123.0 passes and 123.5 does not. The exact
    // angle is left open.
    EXPECT_EQ(turn.Z, std::floor(turn.Z)) << turn.Z;

    // Without a pickup to leave behind (the pool holds none for the beretta) nothing is taken.
    m_arsenal.ClearAllWeapons();
    m_arsenal.SetNotLoadedAmmo(1, 30);
    ASSERT_TRUE(m_arsenal.PickUpWeapon(kBeretta2));
    // Read once the beretta is owned, because its own pick-up draws on the same category 1. The
    // refused pistol must leave this count as it is, even if it loaded rounds before the drop
    // failed.
    const int reserve = m_arsenal.GetNotLoadedAmmo(1);
    EXPECT_FALSE(m_arsenal.PickUpWeapon(kPistol, true));
    EXPECT_EQ(Ids(), std::vector<int>({kBeretta2}));
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(1), reserve) << "the refused weapon's rounds went back";
}

// The SMG has an interval of 0 and the rifle one of -5. Update adds its 70 to the timer, and a
// shot must still set it back to 0 when the interval is not positive.
TEST_F(WeaponArsenalTest, AShotWithoutAFireIntervalRestartsTheCadence)
{
    for (int id : {kSmg, kRifle})
    {
        m_arsenal.ClearAllWeapons();
        // Category 7 feeds the SMG and category 5 the rifle, so both are filled to give either
        // weapon rounds to fire.
        m_arsenal.SetNotLoadedAmmo(7, 100);
        m_arsenal.SetNotLoadedAmmo(5, 100);
        m_arsenal.InitWeapons({id});
        m_arsenal.Update(70);
        ASSERT_EQ(m_arsenal.GetFireTimer(), 70);
        m_arsenal.Shoot();
        EXPECT_EQ(m_arsenal.GetFireTimer(), 0) << id;
    }
}

// The block is a row of four-byte values: the weapon count, an id and loaded count for each
// weapon, the type of the current weapon, then the ten reserve counts. Three weapons make 1 + 6 +
// 1 + 10 = 18 values, or 72 bytes. Changing the order or width of a value breaks this comparison.
TEST_F(WeaponArsenalTest, TheCheckpointBlockRoundTripsItsExactBytes)
{
    m_arsenal.InitWeapons({kPistol, kRifle, kSniper});
    m_shop.bullets.SetExplosiveBulletCount(CBulletsManager::ExternalToInternalBulletCategory(5), 60);
    Weapon(kPistol)->SetAmmo(7);
    Weapon(kRifle)->SetAmmo(30);
    Weapon(kSniper)->SetAmmo(3);
    m_arsenal.RequestSwitchWeapon(kSniper);
    m_arsenal.SwitchWeapon();
    const int reserve[10] = {0, 11, 0, 0, 0, 4, 0, 0, 0, 9};
    for (int c = 0; c < 10; ++c)
        m_arsenal.SetNotLoadedAmmo(c, reserve[c]);

    CMemoryStream out(256);
    m_arsenal.SaveSave(out);
    // The rifle held 30 rounds but is written with 0, because category 5 has explosive stock and
    // those rounds are not saved as the weapon's own. The 5 after the pairs is the sniper's type,
    // not its id.
    const std::vector<std::uint8_t> expected =
        BigEndian({3, kPistol, 7, kRifle, 0, kSniper, 3, 5, 0, 11, 0, 0, 0, 4, 0, 0, 0, 9});
    ASSERT_EQ(std::vector<std::uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetSize()), expected);

    for (bool rocket : {false, true})
    {
        m_shop.rocketUnlocked = rocket;
        CWeaponManager loaded;
        loaded.SetPlayerObject(m_playerObject.get());
        // The manager starts with a shotgun that the block does not name. Its absence from the ids
        // below shows that loading replaces the arsenal and does not add to it.
        loaded.InitWeapons({kShotgun});
        CMemoryStream in(const_cast<std::uint8_t*>(expected.data()), static_cast<unsigned>(expected.size()),
                         false);
        ASSERT_TRUE(loaded.SaveLoad(in));
        std::vector<int> ids;
        for (int i = 0; i < loaded.GetWeaponCount(); ++i)
            ids.push_back(loaded.GetWeaponComponent(i)->GetWeaponID());
        // The unlocked rocket is added though the block does not list it, and the sniper stays
        // current. Reserve 8 must still be the saved 0, so adding the rocket brings no extra
        // rounds.
        EXPECT_EQ(ids, rocket ? std::vector<int>({kPistol, kRifle, kSniper, kRocket})
                              : std::vector<int>({kPistol, kRifle, kSniper}));
        EXPECT_EQ(loaded.GetWeaponComponent(0)->GetAmmo(), 7);
        EXPECT_EQ(loaded.GetWeaponComponent(2)->GetAmmo(), 3);
        EXPECT_EQ(loaded.GetCurrentWeaponID(), kSniper);
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(loaded.GetNotLoadedAmmo(c), reserve[c]) << c;
        loaded.ClearAllWeapons();
    }
}

// A block that cannot be read whole is refused without any change: the shotgun and its reserve
// stay. A whole block with an unusable current type is accepted, and the first weapon is held
// instead, which gives the pistol for type 9 and the sniper for the rifle's type 4.
TEST_F(WeaponArsenalTest, ADamagedCheckpointBlockLeavesTheStartingArsenal)
{
    struct Case
    {
        const char* what;
        std::vector<int> block;
        bool accepted;
        int current;
    };
    const std::vector<int> reserve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Appends the ten reserve values 0 to 9, all different, so that an accepted block also shows
    // that each count reached its own category.
    auto with = [&](std::vector<int> head)
    {
        head.insert(head.end(), reserve.begin(), reserve.end());
        return head;
    };
    // In the third row, two weapons need 1 + 4 + 1 + 10 = 16 values and the block has 14, so
    // reading the second pair eats into the reserve. The fourth row reaches the reserve but holds
    // only three of its ten counts.
    const Case cases[] = {
        {"negative count", with({-1, 1}), false, kShotgun},
        {"count beyond the block", with({1000, kPistol, 5, 1}), false, kShotgun},
        {"pairs running into the tail", with({2, kPistol, 5, 1}), false, kShotgun},
        {"cut off in the reserve", {1, kPistol, 5, 1, 0, 1, 2}, false, kShotgun},
        {"current type outside 0..6", with({2, kPistol, 5, kSniper, 2, 9}), true, kPistol},
        {"current type not owned", with({1, kSniper, 2, 4}), true, kSniper},
    };
    for (const Case& c : cases)
    {
        m_arsenal.ClearAllWeapons();
        // A reserve above zero lets the test notice a refused load that cleared the counts. The
        // copy is taken after InitWeapons, so rounds the shotgun loads are already accounted for.
        m_arsenal.SetNotLoadedAmmo(3, 40);
        m_arsenal.InitWeapons({kShotgun});
        const std::vector<int> before = Reserve();
        const std::vector<std::uint8_t> bytes = BigEndian(c.block);
        CMemoryStream in(const_cast<std::uint8_t*>(bytes.data()), static_cast<unsigned>(bytes.size()), false);
        EXPECT_EQ(m_arsenal.SaveLoad(in), c.accepted) << c.what;
        EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), c.current) << c.what;
        EXPECT_EQ(Reserve(), c.accepted ? reserve : before) << c.what;
    }
}

// Unlike the checkpoint block, the carried state has no loaded counts and no current type. Loaded
// rounds are added to their category: 30 + 9 gives 39 for the pistol and 4 + 2 gives 6 for the
// sniper.
TEST_F(WeaponArsenalTest, TheWeaponsStateCarriesTheArsenalToTheNextLevel)
{
    m_arsenal.InitWeapons({kPistol, kSniper});
    Weapon(kPistol)->SetAmmo(9);
    Weapon(kSniper)->SetAmmo(2);
    m_arsenal.SetNotLoadedAmmo(1, 30);
    m_arsenal.SetNotLoadedAmmo(9, 4);
    const CWeaponManager::WeaponsState state = m_arsenal.GetCurrentWeaponsState();
    EXPECT_EQ(state.m_weaponIds, std::vector<int>({kPistol, kSniper}));
    EXPECT_EQ(std::vector<int>(state.m_ammo, state.m_ammo + 10),
              std::vector<int>({0, 39, 0, 0, 0, 0, 0, 0, 0, 6}));

    CMemoryStream out(256);
    ASSERT_TRUE(state.Save(out));
    const std::vector<std::uint8_t> bytes(out.GetBuffer(), out.GetBuffer() + out.GetSize());
    EXPECT_EQ(bytes, BigEndian({2, kPistol, kSniper, 0, 39, 0, 0, 0, 0, 0, 0, 0, 6}));
    CMemoryStream in(const_cast<std::uint8_t*>(bytes.data()), static_cast<unsigned>(bytes.size()), false);
    CWeaponManager::WeaponsState read;
    ASSERT_TRUE(read.Load(in));
    EXPECT_TRUE(read == state);

    // The state being read into still holds the good weapons and counts from the load above, so
    // the refusal has to empty it and not merely leave it alone.
    const std::vector<std::uint8_t> hostile = BigEndian({-3, 1, 2});
    CMemoryStream bad(const_cast<std::uint8_t*>(hostile.data()), static_cast<unsigned>(hostile.size()),
                      false);
    EXPECT_FALSE(read.Load(bad));
    EXPECT_TRUE(read == CWeaponManager::WeaponsState()) << "a refused state is left empty";

    // The next level: its own start, then the carried weapons (loaded from what it had) and counts.
    CWeaponManager next;
    next.SetPlayerObject(m_playerObject.get());
    next.InitWeapons({kShotgun});
    next.SetNotLoadedAmmo(1, 3);
    next.AddWeaponsAndAmmoFromWeaponsState(state);
    std::vector<int> ids;
    for (int i = 0; i < next.GetWeaponCount(); ++i)
        ids.push_back(next.GetWeaponComponent(i)->GetWeaponID());
    EXPECT_EQ(ids, std::vector<int>({kPistol, kShotgun, kSniper}));
    EXPECT_EQ(next.GetWeaponComponent(0)->GetAmmo(), 3) << "the pistol loaded the 3 rounds the level had";
    // The carried count replaces the level's own. The pistol has just used up the 3 rounds, and
    // the reserve becomes 39 in full, without taking off the loaded rounds.
    EXPECT_EQ(next.GetNotLoadedAmmo(1), 39);
    EXPECT_EQ(next.GetNotLoadedAmmo(9), 6);
    next.ClearAllWeapons();
}

// One clip is loaded and the others go to the reserve: four pistol clips are 48 rounds, 12 loaded
// and 36 left. The premium rifle adds no reserve. A stock of 10 is raised to one clip of 30 and
// loaded, leaving 0, while a stock of 40 loads 30 and leaves 10.
TEST_F(WeaponArsenalTest, TheMultiplayerLoadoutGetsTwoOrFourClips)
{
    struct Case
    {
        const char* what;
        int primary;
        int secondary;
        bool fourClips;
        int premiumStock;
        std::vector<int> ids;
        std::vector<int> loaded;
        std::vector<int> reserve;
        int premiumStockAfter;
    };
    const Case cases[] = {
        {"an empty profile gets the defaults",
         0,
         -4,
         false,
         0,
         {kPistol, kShotgun},
         {12, 8},
         {0, 12, 0, 8, 0, 0, 0, 0, 0, 0},
         0},
        {"four clips",
         kShotgun,
         kPistol,
         true,
         0,
         {kPistol, kShotgun},
         {12, 8},
         {0, 36, 0, 24, 0, 0, 0, 0, 0, 0},
         0},
        {"premium rounds topped up to a clip",
         kRifle,
         kPistol,
         true,
         10,
         {kPistol, kRifle},
         {12, 30},
         {0, 36, 0, 0, 0, 0, 0, 0, 0, 0},
         0},
        {"premium stock above a clip",
         kRifle,
         kPistol,
         false,
         40,
         {kPistol, kRifle},
         {12, 30},
         {0, 12, 0, 0, 0, 0, 0, 0, 0, 0},
         10},
    };
    for (const Case& c : cases)
    {
        m_arsenal.ClearAllWeapons();
        m_shop.bullets.Reset();
        m_shop.bullets.SetPremiumAmmoCountForWeapon(kRifle, c.premiumStock);
        m_shop.loadout[0] = c.primary;
        m_shop.loadout[1] = c.secondary;
        // A leftover the match start must overwrite: the first row expects exactly 12 in category
        // 1, not 77 plus something.
        m_arsenal.SetNotLoadedAmmo(1, 77);
        m_hud.calls.clear();
        m_arsenal.InitMPWeapons(c.fourClips);
        EXPECT_EQ(Ids(), c.ids) << c.what;
        EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), c.ids.back()) << c.what << ": the highest type is held";
        EXPECT_EQ(std::vector<int>({m_arsenal.GetWeaponComponent(0)->GetAmmo(),
                                    m_arsenal.GetWeaponComponent(1)->GetAmmo()}),
                  c.loaded)
            << c.what;
        EXPECT_EQ(Reserve(), c.reserve) << c.what;
        EXPECT_EQ(m_shop.bullets.GetPremiumAmmoCountForWeapon(kRifle), c.premiumStockAfter) << c.what;
        // Slots holding 0 or -4 must have been replaced by real ids in the shop as well, not just
        // in the arsenal.
        EXPECT_GT(m_shop.loadout[0], 0) << c.what;
        EXPECT_GT(m_shop.loadout[1], 0) << c.what;
    }
    // A valid choice is kept: the last row's rifle is still in slot 0. Clearing both slots then
    // shows which defaults are written back, the shotgun as primary and the pistol as secondary.
    EXPECT_EQ(m_shop.loadout[0], kRifle);
    m_shop.loadout[0] = 0;
    m_shop.loadout[1] = 0;
    m_arsenal.InitMPWeapons(false);
    EXPECT_EQ(m_shop.loadout[0], kShotgun);
    EXPECT_EQ(m_shop.loadout[1], kPistol);
}

TEST_F(WeaponArsenalTest, AMatchPickUpReplacesTheFirstWeaponOnItsSide)
{
    m_arsenal.InitMPWeapons(false); // the pistol (secondary) and the shotgun (primary, held)
    ASSERT_EQ(m_arsenal.GetCurrentWeaponID(), kShotgun);

    // A sniper-type weapon with a secondary id gives way to the first secondary, not the held one.
    ASSERT_TRUE(m_arsenal.PickUpWeaponMP(kSideSniper));
    // The new weapon takes over the slot of the one it replaces. The side sniper, type 5,
    // therefore stands before the shotgun, type 2, and type order does not hold after a match
    // pick-up.
    EXPECT_EQ(Ids(), std::vector<int>({kSideSniper, kShotgun}));
    EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), kShotgun);

    // A primary replaces the held shotgun and sets the sniper mode by its type.
    m_hud.calls.clear();
    ASSERT_TRUE(m_arsenal.PickUpWeaponMP(kSniper));
    EXPECT_EQ(Ids(), std::vector<int>({kSideSniper, kSniper}));
    EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), kSniper);
    // Searched for and not compared with the full log, because the replacement may make other HUD
    // calls as well.
    EXPECT_NE(std::find(m_hud.calls.begin(), m_hud.calls.end(), "sniper on"), m_hud.calls.end());
    EXPECT_FALSE(m_arsenal.PickUpWeaponMP(kSniper)) << "owned already";
}

// The locked pass comes first, so the unlocked one starts with a pistol and must end with the
// rocket alone. It also leaves the rocket loaded with one round in reserve, which the count for
// category 8 below builds on.
TEST_F(WeaponArsenalTest, TheLevelStartAddsTheShopRocketAndTheCheatRefreshesTheSwitcherOnce)
{
    for (bool rocket : {false, true})
    {
        m_shop.rocketUnlocked = rocket;
        m_hud.calls.clear();
        m_arsenal.OnLevelStart();
        EXPECT_EQ(Ids(), rocket ? std::vector<int>({kRocket}) : std::vector<int>({kPistol})) << rocket;
        ASSERT_FALSE(m_hud.calls.empty());
        EXPECT_EQ(m_hud.calls.front(), "switcher init");
    }

    m_arsenal.SetNotLoadedAmmo(1, 5);
    m_arsenal.WeaponsCheat();
    // The cheat leaves one weapon each of types 1, 3, 4, 5 and 6 and none of type 2, and it moves
    // the hands from the rocket to the pistol.
    EXPECT_EQ(Ids(), std::vector<int>({kPistol, kSmg, kRifle, kSniper, kRocket}));
    EXPECT_EQ(m_arsenal.GetCurrentWeaponID(), kPistol);
    // The rocket's loaded round went back to its 1 in reserve before every count grew by 100; then
    // every clip loaded.
    EXPECT_EQ(Weapon(kPistol)->GetAmmo(), 12);
    // The 5 in reserve grow to 105 and the pistol's clip takes 12, leaving 93. For the rocket, 1 +
    // 1 + 100 - 1 leaves 101.
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(1), 5 + 100 - 12);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(8), 2 + 100 - 1);
    // Cleared after the cheat, so the log holds only what Update does. The first Update passes the
    // pending switch to the HUD and the second must add nothing, which is why two calls leave a
    // single pair of entries.
    m_hud.calls.clear();
    m_arsenal.Update(10);
    m_arsenal.Update(10);
    EXPECT_EQ(m_hud.calls, std::vector<std::string>({"switch to 9053", "switcher update"}));
}

} // namespace
