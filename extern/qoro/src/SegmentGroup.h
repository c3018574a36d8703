#pragma once

#include <cstdint>

namespace qoro
{

/// What a peek answers for: 0 the group as it stands, 1 the group after its pass restarts.
enum GroupPeekMode
{
    GROUP_PEEK_CURRENT = 0,
    GROUP_PEEK_AFTER_RESTART = 1
};

/// A group of a playlist: hands out indices into its playlist's element list for a number of
/// passes and up to a budget of elements between full resets. Objects live in `QoroAlloc` memory.
class SegmentGroup
{
public:
    SegmentGroup(int32_t kind, int32_t passes, int32_t budget)
        : m_kind(kind), m_initialPasses(passes), m_initialBudget(budget), m_passesLeft(passes),
          m_budgetLeft(budget), m_previousPassesLeft(passes), m_previousBudgetLeft(budget)
    {
    }
    virtual ~SegmentGroup() = default;
    /// The next element index, or −1 when the group hands out nothing now.
    virtual int32_t GetGroupElementPosition() = 0;
    /// What the next hand-out would give, without change; −1 for nothing.
    virtual int32_t PeekAtNextGroupElement(GroupPeekMode mode) = 0;
    /// Restarts the passes; `passOnly` 0 also restores the budget.
    virtual void Reset(int passOnly) = 0;
    /// Copies valid, kind and the six pass and budget counters.
    virtual void SetState(SegmentGroup& other)
    {
        m_valid = other.m_valid;
        m_kind = other.m_kind;
        m_initialPasses = other.m_initialPasses;
        m_initialBudget = other.m_initialBudget;
        m_passesLeft = other.m_passesLeft;
        m_budgetLeft = other.m_budgetLeft;
        m_previousPassesLeft = other.m_previousPassesLeft;
        m_previousBudgetLeft = other.m_previousBudgetLeft;
    }
    /// Undoes the last hand-out.
    virtual void SetToPreviousState() = 0;

    bool IsValid() const { return m_valid; }
    int32_t GetSelectMode() const { return m_kind; }

protected:
    bool m_valid = true;
    int32_t m_kind;
    int32_t m_initialPasses;
    int32_t m_initialBudget;
    int32_t m_passesLeft;
    int32_t m_budgetLeft;
    int32_t m_previousPassesLeft;
    int32_t m_previousBudgetLeft;
};

} // namespace qoro
