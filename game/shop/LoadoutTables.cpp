/*
 * Holds the fixed tables behind the loadout of primary weapons, secondary weapons and skills, with
 * the lookups into them. Rows are reached either by index, where a bad index gives null, or by a
 * scan for a weapon id or shop item, where a miss gives -1 or an empty string. The name, statistic
 * and requirement columns hold text ids rather than the values themselves. Nothing here changes at
 * run time, so the lookups need no setup and can be called in any order.
 */
#include "game/shop/LoadoutTables.h"

// Rows: big icon, small icon, notification icon, name, accuracy, damage, fire rate, capacity,
// weapon id, unlock item.
const SWeaponSelectData PrimWeaponsDataIGM[PRIM_WEAPONS_IGM_COUNT] = {
    {"big_primary_remington_igm", "small_primary_remington_igm", "mp_remington", 635, 667, 668, 669, 670,
     5026, 50},
    {"big_primary_mp5sd_igm", "small_primary_mp5sd_igm", "mp_mp5sd", 641, 691, 692, 693, 694, 9149, 48},
    {"big_primary_benelli_igm", "small_primary_benelli_igm", "mp_benelli", 637, 675, 676, 677, 678, 9105, 44},
    {"big_primary_ak47_igm", "small_primary_ak47_igm", "mp_ak47", 643, 699, 700, 701, 702, 9151, 32},
    {"big_primary_mp5k_igm", "small_primary_mp5k_igm", "mp_mp5k", 639, 683, 684, 685, 686, 9070, 47},
    {"big_primary_mp7_igm", "small_primary_mp7_igm", "mp_mp7", 642, 695, 696, 697, 698, 9150, 49},
    {"big_primary_g36_igm", "small_primary_g36_igm", "mp_g36", 644, 703, 704, 705, 706, 9152, 40},
    {"big_primary_armsel_igm", "small_primary_armsel_igm", "mp_armsel", 638, 679, 680, 681, 682, 9147, 53},
    {"big_primary_steyr_golden_igm", "small_primary_steyr_golden_igm", "mp_steyr", 640, 687, 688, 689, 690,
     9104, 52},
    {"big_primary_m4a1_igm", "small_primary_m4a1_igm", "mp_m4a1", 645, 707, 708, 709, 710, 9090, 45},
    {"big_primary_mp5k_akimbo_igm", "small_primary_mp5k_akimbo_igm", "mp_mp5k_akimbo", 917, 1326, 684, 685,
     1320, 9127, 36},
    {"big_primary_aksu47_igm", "small_primary_aksu47_igm", "mp_aksu47", 646, 711, 712, 713, 714, 9153, 41},
    {"big_primary_steyr_igm", "small_primary_steyr_igm", "mp_steyr", 647, 715, 716, 717, 718, 9148, 43},
    {"big_primary_steyr_akimbo_igm", "small_primary_steyr_akimbo_igm", "mp_steyr_akimbo", 918, 1327, 688, 689,
     1321, 9157, 38},
    {"big_primary_sniper_igm", "small_primary_sniper_igm", "mp_sniper", 650, 727, 728, 729, 730, 9120, 39},
    {"big_primary_rpg_igm", "small_primary_rpg_igm", "mp_rpg", 649, 723, 724, 725, 726, 9121, 30},
};

// Same columns as the primary table. Akimbo rows reuse the damage and fire-rate texts of the
// single weapon and have their own name, accuracy and capacity: the beretta pair takes 652 and 653
// from the beretta row. More rows than the count constant do not compile, while fewer would leave
// zeroed rows that the index lookup still hands out.
const SWeaponSelectData SecWeaponsDataIGM[SEC_WEAPONS_IGM_COUNT] = {
    {"big_secondary_beretta_igm", "small_secondary_beretta_igm", "mp_berreta", 629, 651, 652, 653, 654, 9053,
     31},
    {"big_secondary_usp_igm", "small_secondary_usp_igm", "mp_usp", 630, 655, 656, 657, 658, 9102, 46},
    {"big_secondary_beretta_akimbo_igm", "small_secondary_beretta_akimbo_igm", "mp_beretta_akimbo", 913, 1322,
     652, 653, 1316, 9118, 33},
    {"big_secondary_taurus_igm", "small_secondary_taurus_igm", "mp_taurus", 631, 659, 660, 661, 662, 9103,
     51},
    {"big_secondary_usp_akimbo_igm", "small_secondary_usp_akimbo_igm", "mp_usp_akimbo", 914, 1323, 656, 657,
     1317, 9154, 35},
    {"big_secondary_deagle_igm", "small_secondary_deagle_igm", "mp_deagle", 632, 663, 664, 665, 666, 5025,
     42},
    {"big_secondary_taurus_akimbo_igm", "small_secondary_taurus_akimbo_igm", "mp_taurus_akimbo", 915, 1324,
     660, 661, 1318, 9155, 37},
    {"big_secondary_deagle_akimbo_igm", "small_secondary_deagle_akimbo_igm", "mp_deagle_akimbo", 916, 1325,
     664, 665, 1319, 9156, 34},
};

// Rows: big icon, small icon, name, description, skill id, unlock item, requirement text.
const SSkillData SkillDataIGM[SKILLS_IGM_COUNT] = {
    {"big_skill_noskill_igm", "small_noskill_igm", 1159, 1160, 0, -1, -1},
    {"big_skill_vest1_igm", "small_skill_vest1_igm", 861, 892, 16, 0, -1},
    {"big_skill_vest2_igm", "small_skill_vest2_igm", 863, 894, 17, 2, -1},
    {"big_skill_vest3_igm", "small_skill_vest3_igm", 865, 896, 18, 4, -1},
    {"big_skill_run1_igm", "small_skill_run1_igm", 935, 936, 13, 66, -1},
    {"big_skill_run2_igm", "small_skill_run2_igm", 937, 938, 14, 67, 939},
    {"big_skill_run3_igm", "small_skill_run3_igm", 940, 941, 15, 68, 942},
    {"big_skill_shoot1_igm", "small_skill_shoot1_igm", 919, 920, 10, 63, -1},
    {"big_skill_shoot2_igm", "small_skill_shoot2_igm", 921, 922, 11, 64, 923},
    {"big_skill_shoot3_igm", "small_skill_shoot3_igm", 924, 925, 12, 65, 926},
    {"big_skill_clip1_igm", "small_skill_clip1_igm", 951, 952, 4, 57, -1},
    {"big_skill_clip2_igm", "small_skill_clip2_igm", 953, 954, 5, 58, 955},
    {"big_skill_clip3_igm", "small_skill_clip3_igm", 956, 957, 6, 59, 958},
    {"big_skill_health1_igm", "small_skill_health1_igm", 943, 944, 1, 54, -1},
    {"big_skill_health2_igm", "small_skill_health2_igm", 945, 946, 2, 55, 947},
    {"big_skill_health3_igm", "small_skill_health3_igm", 948, 949, 3, 56, 950},
    {"big_skill_walk1_igm", "small_skill_walk1_igm", 927, 928, 7, 60, -1},
    {"big_skill_walk2_igm", "small_skill_walk2_igm", 929, 930, 8, 61, 931},
    {"big_skill_walk3_fix_igm", "small_skill_walk3_fix_igm", 932, 933, 9, 62, 934},
};

// The pointer refers to the static table, so it stays valid for the whole run and must not be
// freed. Callers can walk the rows from 0 until they get null.
const SWeaponSelectData* GetWeaponPrimWeaponInfoIGM(int index)
{
    return index >= 0 && index < PRIM_WEAPONS_IGM_COUNT ? &PrimWeaponsDataIGM[index] : nullptr;
}

// Indexes count from 0 within this table alone; they do not continue from the primary weapons.
const SWeaponSelectData* GetWeaponSecWeaponInfoIGM(int index)
{
    return index >= 0 && index < SEC_WEAPONS_IGM_COUNT ? &SecWeaponsDataIGM[index] : nullptr;
}

// Index 0 is the "no skill" entry, so the first real skill sits at index 1.
const SSkillData* GetSkillInfoIGM(int index)
{
    return index >= 0 && index < SKILLS_IGM_COUNT ? &SkillDataIGM[index] : nullptr;
}

namespace
{

// Searches by the unlock item, not the skill id: item 67 finds the second run skill, whose skill
// id is 14. The "no skill" row carries -1 as its item, so a search for -1 returns that row instead
// of null.
const SSkillData* FindSkillByShopID(int item)
{
    for (const SSkillData& skill : SkillDataIGM)
        if (skill.unlockItem == item)
            return &skill;
    return nullptr;
}

} // namespace

// Item 67 gives 939 and item 66 gives -1. The value -1 covers both a skill without a requirement
// text and an item that is no skill, so it cannot be used to tell the two apart.
int GetSkillReqFromShopID(int item)
{
    const SSkillData* skill = FindSkillByShopID(item);
    return skill ? skill->requirement : -1;
}

// Every row has a name, so here -1 does mean that no skill is unlocked by the item. For item 67
// the result is 937.
int GetSkillNameFromShopID(int item)
{
    const SSkillData* skill = FindSkillByShopID(item);
    return skill ? skill->name : -1;
}

// Weapon ids differ across both tables, so the order of the two scans does not affect the result.
// Id 9118 is missing from the primaries and is found among the secondaries as "mp_beretta_akimbo".
// Different weapons may share an icon: 9104 and 9148 both give "mp_steyr".
const char* GetWeaponNotificationIconById(int weaponId)
{
    for (const SWeaponSelectData& weapon : PrimWeaponsDataIGM)
        if (weapon.weaponId == weaponId)
            return weapon.notificationIcon;
    for (const SWeaponSelectData& weapon : SecWeaponsDataIGM)
        if (weapon.weaponId == weaponId)
            return weapon.notificationIcon;
    // An unknown id gives an empty string, never null, so the result can be used as a string
    // without a check.
    return "";
}

std::string IntToString(int n)
{
    // Plain decimal digits without grouping, with a leading minus for negative numbers: -12
    // becomes "-12".
    return std::to_string(n);
}
