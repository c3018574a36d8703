#pragma once

#include "extern/qoro/src/SAllocator.h"
#include "extern/qoro/src/SegmentGroup.h"

#include <vector>

namespace qoro
{

/// The position of a sequential group, as carried between playlists.
struct SequentialGroupState
{
    int32_t passesLeft;
    int32_t budgetLeft;
    int32_t nextIndex;
    int32_t previousPassesLeft;
    int32_t previousBudgetLeft;
    int32_t previousNextIndex;
};

/// Hands out its elements in the order they were added.
class SequentialGroup : public SegmentGroup
{
public:
    SequentialGroup(int32_t passes, int32_t budget) : SegmentGroup(0, passes, budget) {}

    /// Appends an element index; false (and the group invalid) when memory runs out.
    bool AddElement(int32_t position);
    int32_t GetGroupElementPosition() override;
    int32_t PeekAtNextGroupElement(GroupPeekMode mode) override;
    void Reset(int passOnly) override;
    using SegmentGroup::SetState;
    void SetToPreviousState() override;
    void GetState(SequentialGroupState* state) const;
    void SetState(const SequentialGroupState* state);

private:
    std::vector<int32_t, SAllocator<int32_t>> m_positions;
    int32_t m_nextIndex = 0;
    int32_t m_previousNextIndex = 0;
};

} // namespace qoro
