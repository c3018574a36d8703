#pragma once

#include <string>

/// One row of a shop list screen: the stem of its clip names, its name and description texts and
/// the economy item that buying it buys. The row's button is "btn_" + `clipName`; its texts are
/// "txt_" + `clipName` + "_name", "_desc" and "_price"; its sold mark is `clipName` + "_sold" with
/// the text field "txt_" + `clipName` + "_sold".
struct sShopItemInfo
{
    std::string clipName;
    /// String-pack id of the display name.
    int nameStringId = 0;
    /// String-pack id of the description; -1 on every weapon unlock row.
    int descStringId = 0;
    /// Economy item id, 0 to 68.
    int itemId = 0;
};

/// Weapon statistics of one weapon unlock row (same row index as the unlock table).
struct sShopItemDescription
{
    int stringId1;
    /// Value shown after the label of string 626; "x2" follows on dual rows.
    int stringId2;
    /// Value shown after the label of string 624.
    int stringId3;
    int stringId4;
    /// 1 on two-handed (akimbo) weapons.
    int dual;
};

/// Row counts of the tables, in the order of the accessors below.
constexpr int SHOP_AMMO_ROWS = 4;
constexpr int SHOP_EXPLOSIVE_AMMO_ROWS = 4;
constexpr int SHOP_PROTECTION_ROWS = 3;
constexpr int SHOP_SPECIAL_ROWS = 2;
constexpr int SHOP_EXTENDED_MAG_ROWS = 6;
constexpr int SHOP_UNLOCK_PISTOLS_ROWS = 8;
constexpr int SHOP_UNLOCK_SHOTGUNS_ROWS = 3;
constexpr int SHOP_UNLOCK_SMGS_ROWS = 7;
constexpr int SHOP_UNLOCK_ASSAULT_RIFLES_ROWS = 5;
constexpr int SHOP_UNLOCK_SKILLS_ROWS = 15;

// Each accessor returns row `index` of its table, or null (logged) outside the table's rows. The
// tables are built before the program's main work and never change.
const sShopItemInfo* GetAmmoItemInfoIGM(int index);
const sShopItemInfo* GetExplosiveAmmoItemInfoIGM(int index);
const sShopItemInfo* GetProtectionItemInfoIGM(int index);
const sShopItemInfo* GetSpecialItemInfoIGM(int index);
const sShopItemInfo* GetExtendedMagItemInfoIGM(int index);
const sShopItemInfo* GetUnlockPistolsInfoIGM(int index);
const sShopItemInfo* GetUnlockShotgunsInfoIGM(int index);
const sShopItemInfo* GetUnlockSmgsInfoIGM(int index);
const sShopItemInfo* GetUnlockAssaultRiflesInfoIGM(int index);
const sShopItemInfo* GetUnlockSkillsInfoIGM(int index);
const sShopItemDescription* GetUnlockPistolsDescriptionsIGM(int index);
const sShopItemDescription* GetUnlockShotgunsDescriptionsIGM(int index);
const sShopItemDescription* GetUnlockSmgsDescriptionsIGM(int index);
const sShopItemDescription* GetUnlockAssaultRiflesDescriptionsIGM(int index);
