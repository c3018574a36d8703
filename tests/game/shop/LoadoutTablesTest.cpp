// The loadout tables: the kill-notice icons by weapon id, the skill tier requirements by economy
// item, the weapon/item pairs the economy unlocks by, and the same answers through the shop
// services that the interface below the shop reaches.

#include "game/objects/IShopServices.h"
#include "game/shop/LoadoutTables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

TEST(LoadoutTablesTest, NotificationIconByWeaponId)
{
    struct Case
    {
        int weaponId;
        const char* icon;
    };
    const Case cases[] = {
        {9104, "mp_steyr"},         // the golden steyr shares the plain steyr's icon
        {9148, "mp_steyr"},         //
        {5026, "mp_remington"},     // first primary
        {9121, "mp_rpg"},           // last primary
        {9053, "mp_berreta"},       // first secondary, spelled as the movie names it
        {9156, "mp_deagle_akimbo"}, // last secondary
        {1234, ""},                 // no loadout weapon
        {0, ""},                    //
        {-1, ""},                   //
    };
    IShopServices* shop = IShopServices::Get();
    ASSERT_NE(shop, nullptr) << "the shop library installs its services";
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetWeaponNotificationIconById(c.weaponId), c.icon) << c.weaponId;
        EXPECT_STREQ(shop->GetWeaponNotificationIconById(c.weaponId), c.icon) << c.weaponId;
    }
}

TEST(LoadoutTablesTest, SkillRequirementAndNameByShopItem)
{
    struct Case
    {
        int item;
        int requirement;
        int name;
    };
    const Case cases[] = {
        {0, -1, 861},   // the first armour skill needs nothing
        {4, -1, 865},   //
        {67, 939, 937}, // second run tier
        {68, 942, 940}, //
        {56, 950, 948}, // third health tier
        {62, 934, 932}, //
        {63, -1, 919},  // a first tier
        {-1, -1, 1159}, // matches the empty choice, which has no requirement
        {1, -1, -1},    // odd armour items unlock no skill
        {30, -1, -1},   // a weapon item
        {69, -1, -1},   //
    };
    IShopServices* shop = IShopServices::Get();
    ASSERT_NE(shop, nullptr);
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetSkillReqFromShopID(c.item), c.requirement) << c.item;
        EXPECT_EQ(shop->GetSkillReqFromShopID(c.item), c.requirement) << c.item;
        EXPECT_EQ(GetSkillNameFromShopID(c.item), c.name) << c.item;
    }
}

// The economy unlocks each loadout weapon by one item; both must name the same pairs.
TEST(LoadoutTablesTest, EveryLoadoutWeaponIsUnlockedByTheEconomysItemForIt)
{
    const std::map<int, int> weaponOfItem = {
        {30, 9121}, {31, 9053}, {32, 9151}, {33, 9118}, {34, 9156}, {35, 9154}, {36, 9127}, {37, 9155},
        {38, 9157}, {39, 9120}, {40, 9152}, {41, 9153}, {42, 5025}, {43, 9148}, {44, 9105}, {45, 9090},
        {46, 9102}, {47, 9070}, {48, 9149}, {49, 9150}, {50, 5026}, {51, 9103}, {52, 9104}, {53, 9147}};
    std::map<int, int> seen;
    for (int i = 0; i < PRIM_WEAPONS_IGM_COUNT + SEC_WEAPONS_IGM_COUNT; ++i)
    {
        const SWeaponSelectData* weapon = i < PRIM_WEAPONS_IGM_COUNT
                                              ? GetWeaponPrimWeaponInfoIGM(i)
                                              : GetWeaponSecWeaponInfoIGM(i - PRIM_WEAPONS_IGM_COUNT);
        ASSERT_NE(weapon, nullptr) << i;
        ASSERT_EQ(weaponOfItem.count(weapon->unlockItem), 1u) << weapon->bigIcon;
        EXPECT_EQ(weaponOfItem.at(weapon->unlockItem), weapon->weaponId) << weapon->bigIcon;
        ++seen[weapon->unlockItem];
    }
    EXPECT_EQ(seen.size(), weaponOfItem.size()) << "each weapon item appears once";
}

// The economy sells skills 54 to 68 in three tiers (tier = (item - 54) mod 3) and unlocks the three
// vests by armour items 0, 2 and 4: each item unlocks one skill, and only second and third tiers
// name a tier they need first.
TEST(LoadoutTablesTest, EverySkillItemUnlocksOneSkillAndOnlyHigherTiersNameARequirement)
{
    std::map<int, int> seen;
    for (int i = 0; i < SKILLS_IGM_COUNT; ++i)
    {
        const SSkillData* skill = GetSkillInfoIGM(i);
        ASSERT_NE(skill, nullptr) << i;
        ++seen[skill->unlockItem];
        if (skill->unlockItem >= 54)
        {
            EXPECT_EQ(skill->requirement == -1, (skill->unlockItem - 54) % 3 == 0) << skill->bigIcon;
        }
        else
        {
            EXPECT_EQ(skill->requirement, -1) << skill->bigIcon;
        }
    }
    std::map<int, int> expected = {{-1, 1}, {0, 1}, {2, 1}, {4, 1}};
    for (int item = 54; item <= 68; ++item)
        expected[item] = 1;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(IntToString(-42), "-42");
}

TEST(LoadoutTablesTest, EntriesOutsideTheTablesAreNull)
{
    EXPECT_EQ(GetWeaponPrimWeaponInfoIGM(-1), nullptr);
    EXPECT_EQ(GetWeaponPrimWeaponInfoIGM(PRIM_WEAPONS_IGM_COUNT), nullptr);
    EXPECT_EQ(GetWeaponSecWeaponInfoIGM(SEC_WEAPONS_IGM_COUNT), nullptr);
    EXPECT_EQ(GetSkillInfoIGM(SKILLS_IGM_COUNT), nullptr);
    ASSERT_NE(GetSkillInfoIGM(SKILLS_IGM_COUNT - 1), nullptr);
    EXPECT_STREQ(GetSkillInfoIGM(SKILLS_IGM_COUNT - 1)->bigIcon, "big_skill_walk3_fix_igm");
}

} // namespace
