/*
 * Hands out playlist indices in a fixed cycle, with m_nextIndex marking the element to give next.
 * Each hand-out uses one unit of budget, and reaching the end of the list uses one pass and wraps
 * to the start. Hand-outs and resets save earlier counters, which SetToPreviousState puts back.
 * The state functions carry the position, but not the list, to another group.
 */
#include "extern/qoro/src/SequentialGroup.h"

#include <new>

namespace qoro
{

bool SequentialGroup::AddElement(int32_t position)
{
    try
    {
        m_positions.push_back(position);
    }
    catch (const std::bad_alloc&)
    {
        m_valid = false;
    }
    // After one failed append the group stays invalid, so later calls return false even when their
    // push succeeds.
    return m_valid;
}

int32_t SequentialGroup::GetGroupElementPosition()
{
    if (m_budgetLeft == 0 || m_passesLeft == 0 || m_positions.empty())
        return -1;
    m_previousBudgetLeft = m_budgetLeft;
    m_previousNextIndex = m_nextIndex;
    const int32_t position = m_positions[static_cast<std::size_t>(m_nextIndex)];
    --m_budgetLeft;
    ++m_nextIndex;
    // With three elements, the third hand-out moves the index to 3, which ends the pass and wraps
    // it to 0, so the index stays valid for the next call.
    if (m_nextIndex >= static_cast<int32_t>(m_positions.size()))
    {
        m_previousPassesLeft = m_passesLeft;
        --m_passesLeft;
        m_nextIndex = 0;
    }
    return position;
}

int32_t SequentialGroup::PeekAtNextGroupElement(GroupPeekMode mode)
{
    if (m_positions.empty())
        return -1;
    // This mode disregards used-up passes and budget.
    if (mode == GROUP_PEEK_AFTER_RESTART)
        return m_positions[static_cast<std::size_t>(m_nextIndex)];
    if (m_budgetLeft != 0 && m_passesLeft != 0)
        return m_positions[static_cast<std::size_t>(m_nextIndex)];
    return -1;
}

void SequentialGroup::Reset(int passOnly)
{
    m_previousPassesLeft = m_passesLeft;
    m_passesLeft = m_initialPasses;
    m_previousNextIndex = m_nextIndex;
    m_nextIndex = 0;
    if (passOnly == 0)
    {
        m_previousBudgetLeft = m_budgetLeft;
        m_budgetLeft = m_initialBudget;
    }
}

void SequentialGroup::SetToPreviousState()
{
    m_passesLeft = m_previousPassesLeft;
    m_budgetLeft = m_previousBudgetLeft;
    m_nextIndex = m_previousNextIndex;
}

void SequentialGroup::GetState(SequentialGroupState* state) const
{
    *state = {m_passesLeft,         m_budgetLeft,         m_nextIndex,
              m_previousPassesLeft, m_previousBudgetLeft, m_previousNextIndex};
}

void SequentialGroup::SetState(const SequentialGroupState* state)
{
    m_passesLeft = state->passesLeft;
    m_budgetLeft = state->budgetLeft;
    m_previousPassesLeft = state->previousPassesLeft;
    m_previousBudgetLeft = state->previousBudgetLeft;
    // Indices from a group of another size are kept inside this group's list.
    const int32_t count = static_cast<int32_t>(m_positions.size());
    // An index of 7 brought into a list of five becomes 0, as does any index when the list is
    // empty.
    m_nextIndex = state->nextIndex >= 0 && state->nextIndex < count ? state->nextIndex : 0;
    m_previousNextIndex =
        state->previousNextIndex >= 0 && state->previousNextIndex < count ? state->previousNextIndex : 0;
}

} // namespace qoro
