#pragma once

#include "extern/qoro/src/SAllocator.h"
#include "extern/qoro/src/SegmentGroup.h"

#include <list>
#include <vector>

namespace qoro
{

/// An element of a random group: its index in the playlist and its weight in the draw.
struct RandomGroupElement
{
    int32_t position;
    int32_t weight;
};

using RandomGroupPool = std::vector<RandomGroupElement, SAllocator<RandomGroupElement>>;
using RandomGroupRecent = std::list<RandomGroupElement, SAllocator<RandomGroupElement>>;

/// The position of a random group, as carried between playlists; the pool and recent list are the
/// source group's own and are copied by the receiver.
struct RandomGroupState
{
    int32_t passesLeft;
    int32_t budgetLeft;
    int32_t active;
    int32_t totalWeight;
    int32_t drawsLeft;
    int32_t previousPassesLeft;
    int32_t previousBudgetLeft;
    int32_t previousActive;
    int32_t previousDrawsLeft;
    const RandomGroupPool* pool;
    const RandomGroupRecent* recent;
};

/// Hands out its elements by weighted draws from the process-wide `rand`, keeping the most
/// recently drawn ones out of the pool. The next element is drawn one step ahead.
class RandomGroup : public SegmentGroup
{
public:
    /// `window` −1 keeps every element of the group out once drawn.
    RandomGroup(int32_t passes, int32_t budget, int32_t window);
    /// A deep copy: same pool, an empty recent list, draws restarted and a fresh draw.
    RandomGroup(const RandomGroup& other);
    RandomGroup& operator=(const RandomGroup&) = delete;

    /// Adds a copy of `element`; false (and the group invalid) when memory runs out.
    bool AddElement(const RandomGroupElement* element);
    /// A weighted draw over the pool: its index, −1 when the pool is empty.
    int32_t GetActiveElementIndex() const;
    int32_t GetGroupElementPosition() override;
    int32_t PeekAtNextGroupElement(GroupPeekMode mode) override;
    void Reset(int passOnly) override;
    using SegmentGroup::SetState;
    void SetToPreviousState() override;
    void GetState(RandomGroupState* state) const;
    /// Takes the counters and copies of the pool and recent list; false when memory runs out.
    bool SetState(const RandomGroupState* state);

    const RandomGroupPool& GetPool() const { return m_pool; }
    const RandomGroupRecent& GetRecent() const { return m_recent; }

private:
    RandomGroupPool m_pool;
    RandomGroupRecent m_recent;
    int32_t m_elementCount = 0;
    int32_t m_window;
    int32_t m_recordWindow;
    int32_t m_active = 0;
    int32_t m_totalWeight = 0;
    int32_t m_drawsLeft = 0;
    int32_t m_previousActive = 0;
    int32_t m_previousDrawsLeft = 0;
    int32_t m_refilled = 0;
};

} // namespace qoro
