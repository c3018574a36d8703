/*
 * Checks, by tables of cases, how armour is worn and used up and how stocks of special ammunition
 * are counted. The armour test installs a recording HUD, plays the steps of a row on a new armour
 * manager and compares the end state and the sequence of notices. The ammunition tests first check
 * how a bullet category or weapon id maps to a stock, then change that stock and verify that the
 * others stay as they were. Managers are made anew for each row, so no count carries over.
 */
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/objects/IHudServices.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"

namespace
{

/// Records the HUD's armour notices.
class ArmorNotices : public CNullHudServices
{
public:
    // The initialiser saves the service in place before the body replaces it. Objects of this
    // class must therefore be destroyed in reverse order of creation, or an older pointer is put
    // back.
    ArmorNotices() : m_previous(IHudServices::Get()) { IHudServices::Set(this); }
    ~ArmorNotices() override { IHudServices::Set(m_previous); }

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    // Repeats are kept, because the rows compare the whole sequence and not just the last notice.
    void OnArmorEquipped(int type) override { notices.push_back(type); }

    std::vector<int> notices;

private:
    IHudServices* m_previous;
};

// One call on the armour manager with its argument and expected result.
struct ArmorStep
{
    enum Op
    {
        WEAR_BEST,   // ActivateArmor(true)
        TAKE_OFF,    // ActivateArmor(false)
        WEAR,        // ActivateSpecificArmor(type, true)
        WEAR_ANYWAY, // ActivateSpecificArmor(type, false)
        HIT,         // DecreaseArmor(value)
        DESTROY      // DestroyArmor()
    };
    Op op;
    // An armour type for WEAR and WEAR_ANYWAY, the damage for HIT, and not read by the other
    // steps.
    float value;
    /// What the last step returns: true/false as 1/0 for the activations, the amount left for a hit.
    float result;
};

// A row of the armour test: the starting counts, the steps, and the state expected after the last
// of them. Counts are indexed by armour type, and a worn type of 4 means none.
struct ArmorCase
{
    const char* name;
    std::array<int, 3> owned;
    std::vector<ArmorStep> steps;
    int worn;
    float amount;
    std::array<int, 3> counts;
    bool destroyed;
    std::vector<int> notices;
};

// The notices follow from how a type is tried: each attempt first reports 4, then the type itself
// if it is worn and owned. WEAR_BEST tries 2, 1, 0 until one succeeds, so owning only type 1 gives
// 4, 4, 1 and owning nothing gives 4, 4, 4. Taking armour off, hits and destruction report
// nothing.
TEST(ArmorAndAmmunitionTest, ArmourIsWornBestFirstUsedUpAndToldToTheHud)
{
    using S = ArmorStep;
    const ArmorCase cases[] = {
        {"owning types 0 and 2, the best is worn",
         {1, 0, 1},
         {{S::WEAR_BEST, 0, 1}},
         2,
         45.0f,
         {1, 0, 1},
         false,
         {4, 2}},
        {"a hit takes from the protection",
         {1, 0, 1},
         {{S::WEAR_BEST, 0, 1}, {S::HIT, 10, 35}},
         2,
         35.0f,
         {1, 0, 1},
         false,
         {4, 2}},
        {"a hit of exactly the protection uses the armour up",
         {1, 0, 1},
         {{S::WEAR_BEST, 0, 1}, {S::HIT, 45, 0}},
         4,
         0.0f,
         {1, 0, 0},
         true,
         {4, 2}},
        {"a larger hit too, and nothing is carried over",
         {0, 2, 0},
         {{S::WEAR_BEST, 0, 1}, {S::HIT, 50, -20}},
         4,
         0.0f,
         {0, 1, 0},
         true,
         {4, 4, 1}},
        {"nothing owned, nothing worn",
         {0, 0, 0},
         {{S::WEAR_BEST, 0, 0}},
         4,
         0.0f,
         {0, 0, 0},
         false,
         {4, 4, 4}},
        {"the next activation wears the next best and clears the used-up flag",
         {1, 0, 1},
         {{S::WEAR_BEST, 0, 1}, {S::HIT, 45, 0}, {S::WEAR_BEST, 0, 1}},
         0,
         15.0f,
         {1, 0, 0},
         false,
         {4, 2, 4, 4, 4, 0}},
        {"taking armour off keeps the counts",
         {0, 1, 0},
         {{S::WEAR_BEST, 0, 1}, {S::TAKE_OFF, 0, 0}},
         4,
         0.0f,
         {0, 1, 0},
         false,
         {4, 4, 1}},
        {"a type not owned is refused", {0, 0, 0}, {{S::WEAR, 1, 0}}, 4, 0.0f, {0, 0, 0}, false, {4}},
        {"without the ownership check it is worn and the HUD hears only none",
         {0, 0, 0},
         {{S::WEAR_ANYWAY, 1, 1}},
         1,
         30.0f,
         {0, 0, 0},
         false,
         {4}},
        {"a type outside 0 to 2 is refused",
         {1, 1, 1},
         {{S::WEAR_ANYWAY, 3, 0}, {S::WEAR, -1, 0}},
         4,
         0.0f,
         {1, 1, 1},
         false,
         {4, 4}},
        {"destroying with none worn changes no count",
         {1, 1, 1},
         {{S::DESTROY, 0, 0}},
         4,
         0.0f,
         {1, 1, 1},
         true,
         {}},
        {"a hit with none worn changes no count", {1, 1, 1}, {{S::HIT, 5, -5}}, 4, 0.0f, {1, 1, 1}, true, {}},
    };
    for (const ArmorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made before the manager and destroyed after it, so a HUD is in place for the manager's
        // whole life.
        ArmorNotices hud;
        CArmorManager armour;
        // Setting a count wears nothing; rows without an activation still expect type 4.
        for (int type = 0; type < 3; ++type)
            armour.SetArmorCount(type, c.owned[type]);
        float result = 0.0f;
        for (const ArmorStep& step : c.steps)
        {
            switch (step.op)
            {
            case ArmorStep::WEAR_BEST:
                // Success becomes 1 or 0 so that one float column can also hold the result of a
                // hit.
                result = armour.ActivateArmor(true) ? 1.0f : 0.0f;
                break;
            case ArmorStep::TAKE_OFF:
                result = armour.ActivateArmor(false) ? 1.0f : 0.0f;
                break;
            case ArmorStep::WEAR:
                result = armour.ActivateSpecificArmor(static_cast<int>(step.value), true) ? 1.0f : 0.0f;
                break;
            case ArmorStep::WEAR_ANYWAY:
                result = armour.ActivateSpecificArmor(static_cast<int>(step.value), false) ? 1.0f : 0.0f;
                break;
            case ArmorStep::HIT:
                // The returned remainder may be negative although the stored amount stops at 0: a
                // hit of 50 on 30 points returns -20, and with no armour a hit of 5 returns -5.
                result = armour.DecreaseArmor(step.value);
                break;
            case ArmorStep::DESTROY:
                armour.DestroyArmor();
                // DestroyArmor gives no result to compare, so the row's 0 is matched by hand.
                result = 0.0f;
                break;
            }
            // Checked after each step. Exact comparison works because the amounts are whole
            // numbers, which a float holds exactly.
            EXPECT_EQ(result, step.result);
        }
        EXPECT_EQ(armour.GetActiveArmorType(), c.worn);
        EXPECT_EQ(armour.IsArmorActive(), c.worn != CArmorManager::ARMOR_NONE);
        EXPECT_EQ(armour.GetArmorAmount(), c.amount);
        for (int type = 0; type < 3; ++type)
            EXPECT_EQ(armour.GetArmorCount(type), c.counts[type]) << "type " << type;
        EXPECT_EQ(armour.IsArmorDestroyed(), c.destroyed);
        EXPECT_EQ(hud.notices, c.notices);
    }
    // These are also the amounts a newly worn armour starts with; 4, for none, gives 0.
    EXPECT_EQ(CArmorManager::GetArmorResistance(0), 15.0f);
    EXPECT_EQ(CArmorManager::GetArmorResistance(1), 30.0f);
    EXPECT_EQ(CArmorManager::GetArmorResistance(2), 45.0f);
    EXPECT_EQ(CArmorManager::GetArmorResistance(4), 0.0f);
}

// Several bullet categories draw on one of four explosive stocks, and the rest, including values
// out of range, map to 4 and must neither hold nor use a round.
TEST(ArmorAndAmmunitionTest, ExplosiveRoundsAreReachedThroughTheBulletCategoryAndCategoryFourHoldsNothing)
{
    struct Case
    {
        int bulletCategory;
        int internal;
    };
    // Bullet category -> explosive category (4: none).
    const Case cases[] = {{0, 4}, {1, 0}, {2, 0}, {3, 2},  {4, 2},  {5, 2},   {6, 2},
                          {7, 1}, {8, 4}, {9, 3}, {10, 4}, {-1, 4}, {1000, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bulletCategory);
        EXPECT_EQ(CBulletsManager::ExternalToInternalBulletCategory(c.bulletCategory), c.internal);
        CBulletsManager bullets;
        // The stocks become 10, 20, 30 and 40, all different, so reading the wrong one shows.
        for (int e = 0; e < 4; ++e)
            bullets.SetExplosiveBulletCount(e, 10 * (e + 1));
        // The "none" category is never stored to.
        bullets.SetExplosiveBulletCount(4, 99);
        // Bullet category 9 maps to 3 and expects 40; category 8 maps to 4 and expects 0.
        const int stock = c.internal < 4 ? 10 * (c.internal + 1) : 0;
        EXPECT_EQ(bullets.GetExplosiveBulletCount(c.bulletCategory), stock);
        EXPECT_EQ(bullets.HasExplosiveBullets(c.bulletCategory), stock > 0);
        bullets.UseExplosiveBullet(c.bulletCategory);
        // Only the mapped stock may lose a round: for bullet category 7 the stocks end as 10, 19,
        // 30, 40. Index 4 is read too and must be 0 despite the 99 offered to it.
        for (int e = 0; e < 5; ++e)
            EXPECT_EQ(bullets.GetExplosiveBulletCountInternal(e),
                      e == 4 ? 0 : 10 * (e + 1) - (e == c.internal ? 1 : 0))
                << "explosive category " << e;
        // The multiplier is the same for each category in the table, even those without explosive
        // rounds.
        EXPECT_EQ(CBulletsManager::GetExplosiveDamageMultiplier(c.bulletCategory), 3.0f);
    }
    // The last round goes, and then there are none.
    CBulletsManager bullets;
    // The setter takes the explosive category 3, while the calls below take the bullet category 9
    // that maps to it.
    bullets.SetExplosiveBulletCount(3, 1);
    EXPECT_TRUE(bullets.HasExplosiveBullets(9));
    bullets.UseExplosiveBullet(9);
    EXPECT_FALSE(bullets.HasExplosiveBullets(9));
}

// A stock set through a weapon id must be readable through its category and through another weapon
// of that category. Ids without a category of their own fall into 0, which is an ordinary stock
// here and not a "none" as for explosives.
TEST(ArmorAndAmmunitionTest, PremiumWeaponsOfOneCategoryShareOneStock)
{
    struct Case
    {
        int weaponId;
        int category;
    };
    const Case cases[] = {{5025, 2}, {9103, 2}, {9155, 2}, {9156, 2}, {9090, 6}, {9153, 6}, {9147, 4},
                          {9149, 4}, {9121, 8}, {9120, 9}, {0, 0},    {9091, 0}, {-1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weaponId);
        EXPECT_EQ(CBulletsManager::WeaponIdToCategory(c.weaponId), c.category);
        CBulletsManager bullets;
        bullets.SetPremiumAmmoCountForWeapon(c.weaponId, 20);
        EXPECT_EQ(bullets.GetPremiumAmmoCount(c.category), 20);
        bullets.UsePremiumAmmoForWeapon(c.weaponId, 5);
        EXPECT_EQ(bullets.GetPremiumAmmoCountForWeapon(c.weaponId), 15);
        // Unloading gives unfired rounds back.
        bullets.UsePremiumAmmoForWeapon(c.weaponId, -3);
        // 20 less 5 is 15, and using -3 adds 3 back.
        EXPECT_EQ(bullets.GetPremiumAmmoCount(c.category), 18);
        // The manager is new in this row, so a nonzero count elsewhere could only come from a call
        // that reached the wrong category.
        for (int other = 0; other < 10; ++other)
        {
            if (other == c.category)
                continue;
            EXPECT_EQ(bullets.GetPremiumAmmoCount(other), 0) << "category " << other;
        }
    }

    CBulletsManager bullets;
    // Weapons 9090 and 9153 are both in category 6, so the two rounds set for one are seen by the
    // other and are gone after two single uses.
    bullets.SetPremiumAmmoCountForWeapon(9090, 2);
    EXPECT_EQ(bullets.GetPremiumAmmoCountForWeapon(9153), 2);
    bullets.UsePremiumBullet(6);
    EXPECT_TRUE(bullets.HasPremiumAmmo(6));
    bullets.UsePremiumBullet(6);
    EXPECT_FALSE(bullets.HasPremiumAmmo(6));
    // Categories outside 0 to 9 hold nothing and take nothing.
    bullets.SetRegularBullets(10, 5);
    bullets.UsePremiumBullet(-1);
    // 10 is one past the last category and -1 one before the first, so both ends of the range are
    // tried.
    EXPECT_EQ(bullets.GetPremiumAmmoCount(10), 0);
    EXPECT_FALSE(bullets.HasPremiumAmmo(-1));
}

} // namespace
