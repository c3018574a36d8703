// The economy's constant tables, the item costs read from the string pack and the level-up awards.
#include "engine/os/Printer.h"
#include "game/objects/GameText.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/UiShellServices.h"

#include <climits>

namespace
{

/// The costs read by `Init`, in item order; 0 until read.
int s_itemCost[CUpgradesManager::ITEM_COUNT] = {};
/// The awards of each level (index level - 1), built by `Init`; all -1 until then.
SLevelUpAwards s_levelUpAwards[CUpgradesManager::MAX_PLAYER_LEVEL];

constexpr int kFirstWeaponItem = 30;
constexpr int kFirstSkillItem = 54;

/// Reads a cost from the start of `text` as "%d" would (leading blanks and a sign allowed), but
/// refuses what no price may be: a negative number, or one beyond the int32 range. False leaves
/// `cost` untouched.
bool ParseCost(const char* text, int& cost)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return false;
    }
    if (negative && value != 0)
        return false;
    cost = static_cast<int>(value);
    return true;
}

} // namespace

const int CUpgradesManager::ITEM_COST_ID[ITEM_COUNT] = {
    // Armour 0 to 5.
    989, 990, 991, 992, 993, 994,
    // Premium bullets 6 to 15.
    964, 965, 966, 967, 968, 969, 970, 971, 987, 988,
    // Explosive bullets 16 to 23.
    972, 973, 974, 975, 976, 977, 978, 979,
    // Extended magazines 24 to 29.
    980, 982, 981, 983, 984, 985,
    // Weapons 30 to 53.
    986, 995, 1013, 996, 1002, 998, 1007, 1000, 1009, 1017, 1014, 1016, 1001, 1010, 1004, 1015, 997, 1006,
    1011, 1012, 1003, 999, 1008, 1005,
    // Skills 54 to 68.
    1027, 1028, 1029, 1030, 1031, 1032, 1021, 1022, 1023, 1018, 1019, 1020, 1024, 1025, 1026};

// Levels 1 to 72 in rows of nine; -1 where a level hands out nothing.
const int CUpgradesManager::LEVEL_UP_ITEMS_ONLINE[MAX_PLAYER_LEVEL] = {-1, 0,  -1, 0,  -1, 0,  -1, 0,  -1, //
                                                                       0,  -1, -1, 0,  -1, 0,  -1, 0,  -1, //
                                                                       -1, 0,  -1, 0,  -1, 0,  -1, -1, 0,  //
                                                                       2,  -1, 16, 2,  -1, 2,  16, -1, 18, //
                                                                       2,  -1, 16, 18, -1, 18, 20, 2,  16, //
                                                                       18, 20, 0,  18, 20, 2,  16, 18, 20, //
                                                                       0,  18, 20, 2,  16, 18, 20, 0,  18, //
                                                                       20, 2,  16, 18, 20, 0,  16, 18, 20};

const int CUpgradesManager::LEVEL_UP_AMOUNTS_ONLINE[MAX_PLAYER_LEVEL] = {
    -1, 2,  -1, 2,  -1, 2,  -1, 4,  -1, //
    2,  -1, -1, 2,  -1, 4,  -1, 2,  -1, //
    -1, 2,  -1, 4,  -1, 2,  -1, -1, 2,  //
    4,  -1, 12, 2,  -1, 2,  12, -1, 20, //
    4,  -1, 12, 20, -1, 20, 20, 4,  12, //
    20, 20, 6,  20, 20, 4,  12, 20, 20, //
    6,  20, 20, 4,  12, 20, 20, 6,  20, //
    20, 4,  12, 20, 20, 6,  12, 20, 20};

void CUpgradesManager::Init()
{
    for (int i = 0; i < MAX_PLAYER_LEVEL; ++i)
    {
        s_levelUpAwards[i] = SLevelUpAwards();
        s_levelUpAwards[i].awardItem = LEVEL_UP_ITEMS_ONLINE[i];
        s_levelUpAwards[i].awardAmount = LEVEL_UP_AMOUNTS_ONLINE[i];
    }
    // Ascending item order: where two items share a level the higher one is kept.
    for (int item = kFirstWeaponItem; item < ITEM_COUNT; ++item)
    {
        const int level = LEVEL_REQUIREMENTS_ONLINE[item - FIRST_UNLOCK_ITEM];
        if (level < 1 || level > MAX_PLAYER_LEVEL)
            continue;
        SLevelUpAwards& awards = s_levelUpAwards[level - 1];
        (item < kFirstSkillItem ? awards.weaponUnlock : awards.skillUnlock) = item;
    }

    const CStrings* strings = UI_GetCurrentStrings();
    if (!strings)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CUpgradesManager::Init: no string pack; the item costs stay as they are");
    for (int item = 0; item < ITEM_COUNT; ++item)
    {
        // Cost texts are short: the copy keeps at most 31 bytes, cut on a whole character.
        char text[32];
        GXCharToChar(text, sizeof text, strings ? strings->GetString(ITEM_COST_ID[item]) : "", false);
        int cost = 0;
        if (ParseCost(text, cost))
            s_itemCost[item] = cost;
        else if (strings)
            vitrel::os::Printer::logf(
                vitrel::ELL_WARNING,
                "CUpgradesManager::Init: cost text %d of item %d (\"%s\") is not a price", ITEM_COST_ID[item],
                item, text);
        if (s_itemCost[item] == 0)
            vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                      "CUpgradesManager::Init: item %d is free (cost text %d)", item,
                                      ITEM_COST_ID[item]);
    }
}

int CUpgradesManager::GetItemCost(int item)
{
    return item >= 0 && item < ITEM_COUNT ? s_itemCost[item] : 0;
}

SLevelUpAwards CUpgradesManager::GetAwardsForLevel(int level, bool)
{
    if (level < 1 || level > MAX_PLAYER_LEVEL)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CUpgradesManager::GetAwardsForLevel: level %d outside 1 to %d", level,
                                  MAX_PLAYER_LEVEL);
        return SLevelUpAwards();
    }
    return s_levelUpAwards[level - 1];
}
