/*
 * Checks the shop's item tables against one another through their row accessors. The tables are
 * gathered in one list, so the general tests walk them all with the same loops: which items are
 * sold, what lies outside the rows, and how weapon rows pair with their descriptions. The last
 * test pins single rows whose values break the regular pattern.
 */
#include "game/shop/ShopItemTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{

struct Table
{
    const char* name;
    const sShopItemInfo* (*row)(int);
    int rows;
    // Null for tables without a description accessor; tests must check it before calling.
    const sShopItemDescription* (*description)(int);
};

// A new shop table has to be added here, or the items it sells escape the tests that walk this
// list.
const Table kTables[] = {
    {"bullets", &GetAmmoItemInfoIGM, SHOP_AMMO_ROWS, nullptr},
    {"explosive bullets", &GetExplosiveAmmoItemInfoIGM, SHOP_EXPLOSIVE_AMMO_ROWS, nullptr},
    {"armour", &GetProtectionItemInfoIGM, SHOP_PROTECTION_ROWS, nullptr},
    {"specials", &GetSpecialItemInfoIGM, SHOP_SPECIAL_ROWS, nullptr},
    {"extended magazines", &GetExtendedMagItemInfoIGM, SHOP_EXTENDED_MAG_ROWS, nullptr},
    {"pistols", &GetUnlockPistolsInfoIGM, SHOP_UNLOCK_PISTOLS_ROWS, &GetUnlockPistolsDescriptionsIGM},
    {"shotguns", &GetUnlockShotgunsInfoIGM, SHOP_UNLOCK_SHOTGUNS_ROWS, &GetUnlockShotgunsDescriptionsIGM},
    {"smgs", &GetUnlockSmgsInfoIGM, SHOP_UNLOCK_SMGS_ROWS, &GetUnlockSmgsDescriptionsIGM},
    {"assault rifles", &GetUnlockAssaultRiflesInfoIGM, SHOP_UNLOCK_ASSAULT_RIFLES_ROWS,
     &GetUnlockAssaultRiflesDescriptionsIGM},
    {"skills", &GetUnlockSkillsInfoIGM, SHOP_UNLOCK_SKILLS_ROWS, nullptr},
};

TEST(ShopItemTablesTest, TheShopSellsEachEvenConsumableEveryMagazineAndEveryUnlockFromExactlyOneRow)
{
    // Counts how many rows sell an item across all tables, so a duplicate shows up even when its
    // two rows are in different tables.
    std::map<int, int> rowsSelling;
    for (const Table& t : kTables)
        for (int i = 0; i < t.rows; ++i)
        {
            const sShopItemInfo* row = t.row(i);
            // Fatal, because the row is dereferenced on the next line.
            ASSERT_NE(row, nullptr) << t.name << " row " << i;
            ++rowsSelling[row->itemId];
        }
    std::set<int> expected;
    // Items 0, 2, 4 and so on up to 22 make twelve; the odd ids below 24 must have no row.
    for (int item = 0; item <= 22; item += 2)
        expected.insert(item);
    // From 24 on the ids run without gaps up to 68, adding 45 items for 57 in total.
    for (int item = 24; item <= 68; ++item)
        expected.insert(item);
    std::set<int> sold;
    for (const auto& entry : rowsSelling)
    {
        EXPECT_EQ(entry.second, 1) << "item " << entry.first;
        sold.insert(entry.first);
    }
    // Comparing whole sets catches both a missing item and one that should not be sold.
    EXPECT_EQ(sold, expected);
}

TEST(ShopItemTablesTest, AccessorsGiveNullOutsideTheirRows)
{
    for (const Table& t : kTables)
    {
        SCOPED_TRACE(t.name);
        // Both edges are tried: one below the first row, and the row count itself, which is one
        // past the last valid index.
        EXPECT_EQ(t.row(-1), nullptr);
        EXPECT_EQ(t.row(t.rows), nullptr);
        if (t.description)
        {
            EXPECT_EQ(t.description(-1), nullptr);
            EXPECT_EQ(t.description(t.rows), nullptr);
        }
    }
}

TEST(ShopItemTablesTest, WeaponRowsHaveADescriptionRowAndDualRowsRepeatTheSingleWeaponBefore)
{
    for (const Table& t : kTables)
    {
        if (!t.description)
            continue;
        SCOPED_TRACE(t.name);
        for (int i = 0; i < t.rows; ++i)
        {
            // Weapon rows carry no description id of their own, as their texts come from the
            // separate description table at the same index.
            EXPECT_EQ(t.row(i)->descStringId, -1) << i;
            const sShopItemDescription* d = t.description(i);
            ASSERT_NE(d, nullptr) << i;
            if (d->dual)
            {
                // A dual row needs its single weapon directly before it, so row 0 can't be dual
                // and reading row i - 1 is valid.
                ASSERT_GT(i, 0);
                const sShopItemDescription* single = t.description(i - 1);
                EXPECT_EQ(single->dual, 0);
                // The pair shares all four texts, so the item id checked next is what keeps the
                // two purchases distinct.
                EXPECT_EQ(std::vector<int>({d->stringId1, d->stringId2, d->stringId3, d->stringId4}),
                          std::vector<int>(
                              {single->stringId1, single->stringId2, single->stringId3, single->stringId4}));
                EXPECT_NE(t.row(i)->itemId, t.row(i - 1)->itemId);
            }
        }
    }
    // The dual rows: pistols 1, 3, 5, 7 and smgs 1, 3.
    std::vector<int> dualPistols;
    // Collects the dual rows by index, because the loop above would also pass if no row were
    // marked dual.
    for (int i = 0; i < SHOP_UNLOCK_PISTOLS_ROWS; ++i)
        if (GetUnlockPistolsDescriptionsIGM(i)->dual)
            dualPistols.push_back(i);
    EXPECT_EQ(dualPistols, std::vector<int>({1, 3, 5, 7}));
    std::vector<int> dualSmgs;
    for (int i = 0; i < SHOP_UNLOCK_SMGS_ROWS; ++i)
        if (GetUnlockSmgsDescriptionsIGM(i)->dual)
            dualSmgs.push_back(i);
    EXPECT_EQ(dualSmgs, std::vector<int>({1, 3}));
}

TEST(ShopItemTablesTest, RowsNamedApartFromTheirRunsKeepTheirOwnValues)
{
    // The steyr and the sniper rifle use string ids outside the consecutive runs.
    EXPECT_EQ(GetUnlockSmgsInfoIGM(4)->clipName, "uitem16");
    EXPECT_EQ(GetUnlockSmgsDescriptionsIGM(4)->stringId1, 715);
    EXPECT_EQ(GetUnlockSmgsDescriptionsIGM(4)->stringId2, 718);
    EXPECT_EQ(GetUnlockAssaultRiflesInfoIGM(4)->clipName, "uitem23");
    EXPECT_EQ(GetUnlockAssaultRiflesDescriptionsIGM(4)->stringId1, 727);
    // The last two magazines sell item 29 before item 28, each with its own texts.
    EXPECT_EQ(GetExtendedMagItemInfoIGM(4)->itemId, 29);
    // The swap covers item and name together: row 4 has item 29 with text 857, row 5 item 28 with
    // text 856. Sorting just one of the columns would label the wrong magazine.
    EXPECT_EQ(GetExtendedMagItemInfoIGM(4)->nameStringId, 857);
    EXPECT_EQ(GetExtendedMagItemInfoIGM(5)->itemId, 28);
    EXPECT_EQ(GetExtendedMagItemInfoIGM(5)->nameStringId, 856);
    // Skills carry their own descriptions.
    EXPECT_EQ(GetUnlockSkillsInfoIGM(0)->descStringId, 920);
    // Item ids are not derivable from the row number, so the skill in row 14 is pinned by its id.
    EXPECT_EQ(GetUnlockSkillsInfoIGM(14)->itemId, 59);
}

} // namespace
