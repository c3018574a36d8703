/*
 * Picks a random object id from a weighted table chosen by level index. The tables are
 * compile-time arrays; Init copies one of them into the manager and adds up its weights, and the
 * pick then draws a number up to that sum and walks the entries until their running sum reaches
 * it. Init has to run before a pick can give anything but 0, and each later Init replaces the
 * earlier table completely.
 */
#include "game/level/DroppableItemsManager.h"

#include "game/objects/GameRandom.h"

#include <iterator>

namespace
{

struct SDrop
{
    std::int32_t id;
    // Relative to the sum of its own table, not a percentage: the weights of kLevel0 add up to 93.
    std::int32_t weight;
};

// Pairs an array with its length, so that tables of different sizes fit into one array. The
// pointer refers to constant data that lives as long as the program, so nothing has to be freed.
struct STable
{
    const SDrop* entries;
    int count;
};

// The drop tables of the twelve single-player levels, in level order. The same id may appear
// twice; its weights then add up.
constexpr SDrop kLevel0[] = {{-3, 5},   {-2, 25},  {9138, 20}, {9079, 10}, {9107, 5},
                             {9139, 5}, {9061, 8}, {9140, 7},  {5028, 8}};
constexpr SDrop kLevel1[] = {{-3, 5},   {-2, 18},  {9138, 17}, {9079, 3},  {9107, 2}, {9134, 2},  {9181, 7},
                             {9139, 4}, {9108, 5}, {9061, 2},  {9140, 12}, {9063, 6}, {9144, 12}, {9071, 5}};
constexpr SDrop kLevel2[] = {{-3, 5},   {-2, 25},  {9138, 11}, {9079, 2},  {9107, 3}, {9134, 2},
                             {9181, 2}, {9139, 4}, {9108, 2},  {9061, 2},  {9182, 5}, {9140, 5},
                             {9063, 2}, {5028, 2}, {9110, 10}, {9144, 10}, {9071, 2}, {9109, 6}};
// With a single entry every draw from 0 to 100 ends at -3, so this level's pick has no other
// result.
constexpr SDrop kLevel3[] = {{-3, 100}};
constexpr SDrop kLevel4[] = {{-3, 2},   {-2, 10},   {9138, 10}, {9079, 3}, {9107, 2},  {9134, 8}, {9181, 2},
                             {9139, 2}, {9108, 4},  {9061, 2},  {9182, 4}, {9140, 12}, {9063, 2}, {5028, 2},
                             {9110, 6}, {9144, 10}, {9071, 2},  {9109, 2}, {9184, 7},  {9141, 1}, {9174, 7}};
// The only table without a -3 entry, so a pick on this level does not come out as "nothing".
constexpr SDrop kLevel5[] = {{-2, 10},  {9138, 7}, {9079, 3}, {9107, 2}, {9134, 3}, {9181, 3}, {9139, 1},
                             {9108, 2}, {9061, 1}, {9182, 2}, {9183, 5}, {9140, 5}, {9063, 1}, {5028, 4},
                             {9110, 8}, {9144, 9}, {9071, 2}, {9109, 1}, {9184, 2}, {9135, 7}, {9141, 1},
                             {9174, 2}, {9177, 5}, {9142, 5}, {9178, 9}, {9143, 2}, {9119, 2}};
constexpr SDrop kLevel6[] = {{-3, 3},   {-2, 12},  {9138, 8}, {9079, 3}, {9107, 3}, {9134, 5},
                             {9181, 3}, {9139, 2}, {9108, 3}, {9061, 2}, {9182, 2}, {9183, 3},
                             {9140, 5}, {9063, 2}, {5028, 2}, {9110, 6}, {9144, 9}, {9071, 2},
                             {9109, 1}, {9184, 2}, {9135, 1}, {9175, 6}, {9141, 2}, {9174, 1},
                             {9177, 3}, {9142, 2}, {9178, 1}, {9179, 6}, {9143, 2}, {9119, 1}};
// 9175 is listed with weights 2 and 6, which gives it 8 draws in all, in two separate ranges.
constexpr SDrop kLevel7[] = {{-3, 3},   {-2, 14},  {9138, 7}, {9079, 2}, {9107, 2}, {9134, 2}, {9181, 3},
                             {9139, 2}, {9108, 2}, {9061, 2}, {9182, 2}, {9183, 2}, {9140, 5}, {9063, 3},
                             {5028, 6}, {9110, 4}, {9144, 8}, {9071, 2}, {9109, 1}, {9184, 2}, {9135, 1},
                             {9175, 2}, {9175, 6}, {9141, 2}, {9174, 2}, {9177, 2}, {9176, 6}, {9142, 3},
                             {9178, 4}, {9179, 4}, {9143, 2}, {9119, 1}};
constexpr SDrop kLevel8[] = {{-3, 100}};
constexpr SDrop kLevel9[] = {{-3, 5},   {-2, 10},  {9138, 5}, {9079, 1}, {9107, 2}, {9134, 1},  {9181, 2},
                             {9139, 1}, {9108, 2}, {9061, 2}, {9182, 1}, {9183, 2}, {9140, 10}, {9063, 3},
                             {5028, 2}, {9110, 4}, {9144, 9}, {9071, 2}, {9109, 2}, {9184, 2},  {9135, 2},
                             {9175, 2}, {9175, 2}, {9141, 5}, {9174, 3}, {9177, 3}, {9176, 2},  {9142, 6},
                             {9178, 4}, {9179, 5}, {9143, 2}, {9119, 2}};
constexpr SDrop kLevel10[] = {
    {-3, 1},   {-2, 5},   {9138, 2}, {9079, 1}, {9107, 1}, {9134, 3}, {9181, 4},  {9139, 2}, {9108, 1},
    {9061, 2}, {9182, 1}, {9183, 2}, {9140, 3}, {9063, 2}, {5028, 2}, {9110, 2},  {9144, 5}, {9071, 2},
    {9109, 1}, {9184, 2}, {9135, 1}, {9175, 2}, {9175, 1}, {9141, 1}, {9174, 5},  {9177, 2}, {9176, 1},
    {9142, 6}, {9178, 5}, {9179, 5}, {9143, 1}, {9119, 1}, {9180, 4}, {9146, 22}, {9137, 1}, {9136, 5}};
constexpr SDrop kLevel11[] = {{-3, 5},   {-2, 5},   {9138, 8}, {9134, 5}, {9181, 5}, {9139, 5},
                              {9108, 1}, {9061, 2}, {9182, 2}, {9183, 2}, {9140, 5}, {9110, 5},
                              {9144, 6}, {9071, 2}, {9109, 2}, {9184, 2}, {9135, 2}, {9175, 2},
                              {9175, 2}, {9141, 4}, {9174, 2}, {9177, 2}, {9176, 2}, {9142, 16},
                              {9178, 4}, {9179, 4}, {9143, 1}, {9119, 1}, {9180, 4}};

// The position in this array is the level index, so the order must not change. std::size takes
// each count from its array, so entries can be added to a table without touching this list.
constexpr STable kTables[] = {
    {kLevel0, static_cast<int>(std::size(kLevel0))},   {kLevel1, static_cast<int>(std::size(kLevel1))},
    {kLevel2, static_cast<int>(std::size(kLevel2))},   {kLevel3, static_cast<int>(std::size(kLevel3))},
    {kLevel4, static_cast<int>(std::size(kLevel4))},   {kLevel5, static_cast<int>(std::size(kLevel5))},
    {kLevel6, static_cast<int>(std::size(kLevel6))},   {kLevel7, static_cast<int>(std::size(kLevel7))},
    {kLevel8, static_cast<int>(std::size(kLevel8))},   {kLevel9, static_cast<int>(std::size(kLevel9))},
    {kLevel10, static_cast<int>(std::size(kLevel10))}, {kLevel11, static_cast<int>(std::size(kLevel11))}};

} // namespace

void DroppableItemsManager::Init(int levelIndex)
{
    // Emptied before the index is checked, so that an index outside the tables leaves no entries
    // of the previous level behind.
    m_entries.clear();
    m_total = 0;
    if (levelIndex < 0 || levelIndex >= static_cast<int>(std::size(kTables)))
        return;
    const STable& table = kTables[levelIndex];
    for (int i = 0; i < table.count; ++i)
    {
        m_entries.emplace_back(table.entries[i].id, table.entries[i].weight);
        // The total must stay the exact sum of the copied weights: if it were larger, high draws
        // would reach no entry and give 0; if smaller, the last entries would lose draws.
        m_total += table.entries[i].weight;
    }
}

int DroppableItemsManager::GetRandomDroppableObjectID() const
{
    // With an empty table the total is 0 and the walk has no entries, so the result is 0 whatever
    // is drawn.
    return GetIdForDraw(getRand(0, m_total));
}

int DroppableItemsManager::GetIdForDraw(int r) const
{
    std::int32_t sum = 0;
    for (const auto& entry : m_entries)
    {
        sum += entry.second;
        // Since 0 can be drawn too, the first entry gets one draw more than its weight. In
        // kLevel0, draws 0 to 5 give -3 (weight 5), 6 to 30 give -2 (weight 25), and 31 is the
        // first to give 9138.
        if (sum >= r)
            return entry.first;
    }
    return 0;
}
