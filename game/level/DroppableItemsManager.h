#pragma once

#include <cstdint>
#include <utility>
#include <vector>

/// What a killed enemy of the current single-player level may drop: a weighted table of object
/// template ids (or the special values −3 "nothing" and −2 "from the soldier's weapon") compiled
/// into the program per level, and a weighted pick from it. The level owns one and fills it when
/// it initialises. Main thread only.
class DroppableItemsManager
{
public:
    /// Empty table, total 0.
    DroppableItemsManager() = default;

    /// Replaces the table with that of single-player level `levelIndex` (0 … 11); any other index,
    /// −1 included, leaves it empty.
    void Init(int levelIndex);
    /// A weighted pick: a draw from 0 to the total, both included, gives the first entry whose
    /// running sum of weights reaches it. 0 for an empty table.
    int GetRandomDroppableObjectID() const;
    /// The id the pick gives for the draw `r`; 0 when no entry reaches it.
    int GetIdForDraw(int r) const;

    const std::vector<std::pair<std::int32_t, std::int32_t>>& GetEntries() const { return m_entries; }
    std::int32_t GetTotal() const { return m_total; }

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> m_entries;
    std::int32_t m_total = 0;
};
