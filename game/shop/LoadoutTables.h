#pragma once

#include <string>

// The constant tables of what a multiplayer loadout can hold: 16 primary weapons, 8 secondary
// weapons and 19 skills (entry 0 is the empty choice). Each entry names the clips that show it on
// the loadout screen, its string ids, its game id and the economy item that unlocks it. The tables
// are constant data; the icon texts are static and live until exit.

/// One loadout weapon.
struct SWeaponSelectData
{
    /// The clip shown in the selected slot.
    const char* bigIcon;
    /// The clip used in the slider strip.
    const char* smallIcon;
    /// The icon name used by the kill notices.
    const char* notificationIcon;
    /// String ids: the name and the four rating texts.
    int name;
    int accuracy;
    int damage;
    int fireRate;
    int capacity;
    int weaponId;
    /// Economy item that unlocks the weapon.
    int unlockItem;
};

/// One loadout skill.
struct SSkillData
{
    const char* bigIcon;
    const char* smallIcon;
    /// String ids of the name and the description.
    int name;
    int description;
    /// 0 = no skill.
    int skillId;
    /// Economy item that unlocks the skill; -1 = always available.
    int unlockItem;
    /// String id of the text naming the tier needed first; -1 = none.
    int requirement;
};

constexpr int PRIM_WEAPONS_IGM_COUNT = 16;
constexpr int SEC_WEAPONS_IGM_COUNT = 8;
constexpr int SKILLS_IGM_COUNT = 19;

extern const SWeaponSelectData PrimWeaponsDataIGM[PRIM_WEAPONS_IGM_COUNT];
extern const SWeaponSelectData SecWeaponsDataIGM[SEC_WEAPONS_IGM_COUNT];
extern const SSkillData SkillDataIGM[SKILLS_IGM_COUNT];

/// The entry at `index` (0 to 15, 0 to 7, 0 to 18); null outside.
const SWeaponSelectData* GetWeaponPrimWeaponInfoIGM(int index);
const SWeaponSelectData* GetWeaponSecWeaponInfoIGM(int index);
const SSkillData* GetSkillInfoIGM(int index);

/// The requirement text of the first skill unlocked by economy item `item`; -1 when none matches.
int GetSkillReqFromShopID(int item);
/// The name string id of the first skill unlocked by economy item `item`; -1 when none matches.
int GetSkillNameFromShopID(int item);
/// The notification icon of the first primary weapon with id `weaponId`, else of the first
/// secondary one; "" when neither table holds it.
const char* GetWeaponNotificationIconById(int weaponId);
/// `n` in decimal.
std::string IntToString(int n);
