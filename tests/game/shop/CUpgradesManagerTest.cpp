// What the economy lets the player use: extended magazines by bullet category, and items usable by
// purchase, owned armour or the multiplayer level of the player's experience; and the same answers
// as the combat code reaches them through the shop services.

#include "game/combat/CArmorManager.h"
#include "game/mp/MpManager.h"
#include "game/objects/IShopServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// Each case buys a single magazine item in a fresh economy and then asks about categories -1 to
// 10, so it checks the categories the item must refuse as well as those it serves, including
// values just outside 1 to 9.
TEST(CUpgradesManagerTest, AnExtendedMagazineServesItsBulletCategories)
{
    struct Case
    {
        int item;
        std::vector<int> categories;
    };
    const Case cases[] = {{24, {1, 2}}, {25, {3, 4}}, {26, {7}}, {27, {5, 6}}, {28, {8}}, {29, {9}}};
    for (const Case& c : cases)
    {
        CUpgradesManager economy;
        // The purchase array starts at FIRST_UNLOCK_ITEM, so an item id has to be shifted by it
        // before indexing.
        economy.m_bought[c.item - CUpgradesManager::FIRST_UNLOCK_ITEM] = 1;
        for (int category = -1; category <= 10; ++category)
        {
            const bool served =
                std::find(c.categories.begin(), c.categories.end(), category) != c.categories.end();
            EXPECT_EQ(economy.IsXMagUnlocked(category), served)
                << "item " << c.item << " category " << category;
        }
    }
}

TEST(CUpgradesManagerTest, AnItemIsUsableBoughtOwnedOrReachedByLevel)
{
    // The economy is never handed this profile, yet its level 0 answers depend on it, so the
    // profile has to outlive those calls.
    MpProfile profile;
    CUpgradesManager economy;
    struct Case
    {
        const char* what;
        int item;
        int level;
        bool usable;
    };
    // The cases at level 72 are above the 70 that the rocket launcher needs, so a refusal there
    // shows that level alone does not open the item.
    const Case cases[] = {
        {"the default primary at level 1", 50, 1, true},
        {"the rocket launcher below its level", 30, 69, false},
        {"the rocket launcher at its level", 30, 70, true},
        {"an extended magazine is never reached by level", 24, 72, false},
        {"a consumable is never usable", 10, 72, false},
        {"a skill tier at its level", 57, 14, true},
        {"a skill tier below it", 57, 13, false},
        {"no armour owned", 2, 72, false},
        {"past the last item", 69, 72, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(economy.IsItemUnlocked(c.item, c.level), c.usable) << c.what;

    // Level 0 asks the profile's experience: level 1 without any, level 70 at its threshold.
    EXPECT_TRUE(economy.IsItemUnlocked(50, 0));
    EXPECT_FALSE(economy.IsItemUnlocked(30, 0));
    // The requirement table begins at level 2, because level 1 needs no experience; level 70 is
    // therefore at index 68.
    profile.m_iExperience = MpManager::PLAYER_LEVEL_REQUIREMENT[70 - 2];
    EXPECT_TRUE(economy.IsItemUnlocked(30, 0));

    economy.m_bought[24 - CUpgradesManager::FIRST_UNLOCK_ITEM] = 1;
    EXPECT_TRUE(economy.IsItemUnlocked(24, 1)) << "bought";
    // Armour index n covers items 2n and 2n + 1: owning index 1 opens items 2 and 3, while item 4
    // belongs to index 2 and stays locked.
    economy.GetArmorManager()->SetArmorCount(1, 3);
    EXPECT_TRUE(economy.IsItemUnlocked(2, 0));
    EXPECT_TRUE(economy.IsItemUnlocked(3, 0));
    EXPECT_FALSE(economy.IsItemUnlocked(4, 0));
}

TEST(CUpgradesManagerTest, TheShopServicesAnswerFromTheProgressEconomy)
{
    IShopServices* shop = IShopServices::Get();
    ASSERT_NE(shop, nullptr) << "the shop library installs its services";
    EXPECT_EQ(shop->GetBulletsManager(), nullptr) << "no progress record yet";
    EXPECT_FALSE(shop->IsXMagUnlocked(9));
    {
        // Constructing the progress record is enough for the services to find it; the same query
        // for category 9 was false just before.
        CGameProgress progress;
        progress.GetUpgradesManager()->m_bought[29 - CUpgradesManager::FIRST_UNLOCK_ITEM] = 1;
        EXPECT_TRUE(shop->IsXMagUnlocked(9));
        EXPECT_EQ(shop->GetBulletsManager(), progress.GetUpgradesManager()->GetBulletsManager());
        MpProfile profile;
        // Cleared first, so the 5026 read back below can only come from the setter. Slot 0 is the
        // primary weapon and slot 1 the secondary.
        profile.m_iPrimaryWeapon = 0;
        shop->SetMpLoadoutWeapon(0, 5026);
        shop->SetMpLoadoutWeapon(1, 9053);
        EXPECT_EQ(shop->GetMpLoadoutWeapon(0), 5026);
        EXPECT_EQ(profile.m_iSecondaryWeapon, 9053);
    }
}

} // namespace
