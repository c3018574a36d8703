/*
 * Holds the rows of the shop's list screens and hands them out by index. Build turns each literal
 * list into a constant vector during static initialisation, while the weapon statistics are plain
 * arrays of ints that need no code to fill. The accessors share two bounds-checked lookups, Row
 * for the vectors and Description for the arrays, which log a warning and return null for a bad
 * index. A weapon unlock row and its statistics are tied by their index alone, so the two tables
 * must be reordered or extended together.
 */
#include "game/shop/ShopItemTables.h"

#include "engine/os/Printer.h"

#include <vector>

namespace
{
// The literal form of a row, in the order clip stem, name id, description id, item id. Three of
// the four are ints, so two values swapped in a list below still compile.
struct SRow
{
    const char* clipName;
    int nameStringId;
    int descStringId;
    int itemId;
};

// Copies the rows in the order they are written; that position is the index the accessors take.
// The clip stem becomes a std::string here, which is why these tables are filled at start-up and
// should not be read from another file's static initialisers.
std::vector<sShopItemInfo> Build(std::initializer_list<SRow> rows)
{
    std::vector<sShopItemInfo> table;
    table.reserve(rows.size());
    for (const SRow& r : rows)
    {
        sShopItemInfo row;
        row.clipName = r.clipName;
        row.nameStringId = r.nameStringId;
        row.descStringId = r.descStringId;
        row.itemId = r.itemId;
        table.push_back(row);
    }
    return table;
}

// Built by static initialisation, table after table in this order.
const std::vector<sShopItemInfo> AmmoItemsDataIGM = Build(
    {{"aitem1", 836, 867, 6}, {"aitem3", 838, 869, 8}, {"aitem5", 840, 871, 10}, {"aitem7", 842, 873, 12}});
// As in the ammo, protection, special and magazine tables, a description id here is the name id
// plus 31: 844 goes with 875.
const std::vector<sShopItemInfo> ExplosiveAmmoItemsDataIGM = Build({{"eaitem1", 844, 875, 16},
                                                                    {"eaitem3", 846, 877, 18},
                                                                    {"eaitem5", 848, 879, 20},
                                                                    {"eaitem7", 850, 881, 22}});
const std::vector<sShopItemInfo> ProtectionItemsDataIGM =
    Build({{"pitem1", 861, 892, 0}, {"pitem3", 863, 894, 2}, {"pitem5", 865, 896, 4}});
// Item ids do not follow the row order: row 0 sells item 30 and row 1 item 14. Take the item from
// the row's itemId and do not work it out from the index.
const std::vector<sShopItemInfo> SpecialItemsDataIGM =
    Build({{"sitem1", 858, 889, 30}, {"sitem2", 859, 890, 14}});
// Rows 4 and 5 sell item 29 before item 28.
const std::vector<sShopItemInfo> ExtendedMagItemsDataIGM = Build({{"exitem4", 852, 883, 24},
                                                                  {"exitem5", 853, 884, 25},
                                                                  {"exitem6", 854, 885, 26},
                                                                  {"exitem7", 855, 886, 27},
                                                                  {"exitem8", 857, 888, 29},
                                                                  {"exitem9", 856, 887, 28}});
// The four weapon tables together sell items 31 to 53, each once, and their clip numbers run on
// from table to table, uitem1 to uitem23. The -1 marks a row without a description text; its
// statistics come from the description table at the same index.
const std::vector<sShopItemInfo> UnlockPistolsDataIGM = Build({{"uitem1", 629, -1, 31},
                                                               {"uitem2", 913, -1, 33},
                                                               {"uitem3", 630, -1, 46},
                                                               {"uitem4", 914, -1, 35},
                                                               {"uitem5", 631, -1, 51},
                                                               {"uitem6", 915, -1, 37},
                                                               {"uitem7", 632, -1, 42},
                                                               {"uitem8", 916, -1, 34}});
const std::vector<sShopItemInfo> UnlockShotgunsDataIGM =
    Build({{"uitem9", 635, -1, 50}, {"uitem10", 637, -1, 44}, {"uitem11", 638, -1, 53}});
const std::vector<sShopItemInfo> UnlockSmgsDataIGM = Build({{"uitem12", 639, -1, 47},
                                                            {"uitem13", 917, -1, 36},
                                                            {"uitem14", 640, -1, 52},
                                                            {"uitem15", 918, -1, 38},
                                                            {"uitem16", 647, -1, 43},
                                                            {"uitem17", 641, -1, 48},
                                                            {"uitem18", 642, -1, 49}});
const std::vector<sShopItemInfo> UnlockAssaultRiflesDataIGM = Build({{"uitem19", 643, -1, 32},
                                                                     {"uitem20", 644, -1, 40},
                                                                     {"uitem21", 645, -1, 45},
                                                                     {"uitem22", 646, -1, 41},
                                                                     {"uitem23", 650, -1, 39}});
// Skill rows carry their own description, whose id is the name id plus 1, and so need no
// statistics table. The 15 rows sell items 54 to 68, each once, starting at item 63.
const std::vector<sShopItemInfo> UnlockSkillsDataIGM = Build({{"uitem24", 919, 920, 63},
                                                              {"uitem25", 921, 922, 64},
                                                              {"uitem26", 924, 925, 65},
                                                              {"uitem27", 927, 928, 60},
                                                              {"uitem28", 929, 930, 61},
                                                              {"uitem29", 932, 933, 62},
                                                              {"uitem30", 935, 936, 66},
                                                              {"uitem31", 937, 938, 67},
                                                              {"uitem32", 940, 941, 68},
                                                              {"uitem33", 943, 944, 54},
                                                              {"uitem34", 945, 946, 55},
                                                              {"uitem35", 948, 949, 56},
                                                              {"uitem36", 951, 952, 57},
                                                              {"uitem37", 953, 954, 58},
                                                              {"uitem38", 956, 957, 59}});

// Each row uses four consecutive string ids, but stringId2 takes the last of them: row 0 is 651,
// 654, 652, 653. Rows come in pairs that share their texts and differ in `dual` alone, so uitem1
// and uitem2 both read 651 to 654 and just the second is marked dual. A row left out of the list
// would be filled with zeros by the compiler, while one too many would not compile.
const sShopItemDescription UnlockPistolsDescriptions[SHOP_UNLOCK_PISTOLS_ROWS] = {
    {651, 654, 652, 653, 0}, {651, 654, 652, 653, 1}, {655, 658, 656, 657, 0}, {655, 658, 656, 657, 1},
    {659, 662, 660, 661, 0}, {659, 662, 660, 661, 1}, {663, 666, 664, 665, 0}, {663, 666, 664, 665, 1}};
const sShopItemDescription UnlockShotgunsDescriptions[SHOP_UNLOCK_SHOTGUNS_ROWS] = {
    {667, 670, 668, 669, 0}, {675, 678, 676, 677, 0}, {679, 682, 680, 681, 0}};
// Just the first two pairs repeat their texts for a dual version, at rows 1 and 3; rows 4 to 6 are
// single weapons. Row 4 belongs to uitem16, whose ids 715 to 718 lie outside the run of its
// neighbours.
const sShopItemDescription UnlockSmgsDescriptions[SHOP_UNLOCK_SMGS_ROWS] = {
    {683, 686, 684, 685, 0}, {683, 686, 684, 685, 1}, {687, 690, 688, 689, 0}, {687, 690, 688, 689, 1},
    {715, 718, 716, 717, 0}, {691, 694, 692, 693, 0}, {695, 698, 696, 697, 0}};
const sShopItemDescription UnlockAssaultRiflesDescriptions[SHOP_UNLOCK_ASSAULT_RIFLES_ROWS] = {
    {699, 702, 700, 701, 0},
    {703, 706, 704, 705, 0},
    {707, 710, 708, 709, 0},
    {711, 714, 712, 713, 0},
    {727, 730, 728, 729, 0}};

// The table's real size sets the limit, not the SHOP_..._ROWS constant, so both must change when a
// row is added. `name` serves the warning alone.
const sShopItemInfo* Row(const std::vector<sShopItemInfo>& table, int index, const char* name)
{
    // The size is cast to int so that the comparison stays signed. For the protection table,
    // indices 0 to 2 pass, while 3 and -1 give the warning and null.
    if (index < 0 || index >= static_cast<int>(table.size()))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Shop table %s has no row %d", name, index);
        return nullptr;
    }
    // The pointer stays valid until exit because the constant vector does not grow or move;
    // callers must not delete it.
    return &table[static_cast<std::size_t>(index)];
}

// Taking the array by reference lets the compiler deduce N, so the limit follows the declared
// length: 8 for pistols, 3 for shotguns.
template <int N>
const sShopItemDescription* Description(const sShopItemDescription (&table)[N], int index, const char* name)
{
    if (index < 0 || index >= N)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Shop table %s has no row %d", name, index);
        return nullptr;
    }
    return &table[index];
}
} // namespace

// This and the nine accessors after it only pick a table and the name to log. Callers must test
// for null before they use the row.
const sShopItemInfo* GetAmmoItemInfoIGM(int index)
{
    return Row(AmmoItemsDataIGM, index, "AmmoItemsDataIGM");
}
const sShopItemInfo* GetExplosiveAmmoItemInfoIGM(int index)
{
    return Row(ExplosiveAmmoItemsDataIGM, index, "ExplosiveAmmoItemsDataIGM");
}
const sShopItemInfo* GetProtectionItemInfoIGM(int index)
{
    return Row(ProtectionItemsDataIGM, index, "ProtectionItemsDataIGM");
}
const sShopItemInfo* GetSpecialItemInfoIGM(int index)
{
    return Row(SpecialItemsDataIGM, index, "SpecialItemsDataIGM");
}
const sShopItemInfo* GetExtendedMagItemInfoIGM(int index)
{
    return Row(ExtendedMagItemsDataIGM, index, "ExtendedMagItemsDataIGM");
}
const sShopItemInfo* GetUnlockPistolsInfoIGM(int index)
{
    return Row(UnlockPistolsDataIGM, index, "UnlockPistolsDataIGM");
}
const sShopItemInfo* GetUnlockShotgunsInfoIGM(int index)
{
    return Row(UnlockShotgunsDataIGM, index, "UnlockShotgunsDataIGM");
}
const sShopItemInfo* GetUnlockSmgsInfoIGM(int index)
{
    return Row(UnlockSmgsDataIGM, index, "UnlockSmgsDataIGM");
}
const sShopItemInfo* GetUnlockAssaultRiflesInfoIGM(int index)
{
    return Row(UnlockAssaultRiflesDataIGM, index, "UnlockAssaultRiflesDataIGM");
}
const sShopItemInfo* GetUnlockSkillsInfoIGM(int index)
{
    return Row(UnlockSkillsDataIGM, index, "UnlockSkillsDataIGM");
}
// Pass the index used with GetUnlockPistolsInfoIGM to get the statistics of the same weapon.
const sShopItemDescription* GetUnlockPistolsDescriptionsIGM(int index)
{
    return Description(UnlockPistolsDescriptions, index, "UnlockPistolsDescriptions");
}
const sShopItemDescription* GetUnlockShotgunsDescriptionsIGM(int index)
{
    return Description(UnlockShotgunsDescriptions, index, "UnlockShotgunsDescriptions");
}
const sShopItemDescription* GetUnlockSmgsDescriptionsIGM(int index)
{
    return Description(UnlockSmgsDescriptions, index, "UnlockSmgsDescriptions");
}
const sShopItemDescription* GetUnlockAssaultRiflesDescriptionsIGM(int index)
{
    return Description(UnlockAssaultRiflesDescriptions, index, "UnlockAssaultRiflesDescriptions");
}
