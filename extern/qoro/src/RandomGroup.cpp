/*
 * Hands out playlist indices by weighted chance, with the element for the next hand-out already
 * chosen in m_active. GetGroupElementPosition returns that element, moves it to the recent list
 * when a window is set, and draws the following one, which the peek reports without changing
 * anything. The pool and the recent list share out the group's elements between them.
 * m_totalWeight counts the pool alone, so every move between the two must adjust it. Reset returns
 * the recent elements to the pool and draws again.
 */
#include "extern/qoro/src/RandomGroup.h"

#include <cstdlib>
#include <new>

namespace qoro
{

// A window of −1 starts at 0 and grows by one with each added element, so it ends up as large as
// the group; m_recordWindow keeps the −1 that tells AddElement to do this.
RandomGroup::RandomGroup(int32_t passes, int32_t budget, int32_t window)
    : SegmentGroup(1, passes, budget), m_window(window == -1 ? 0 : window), m_recordWindow(window)
{
}

RandomGroup::RandomGroup(const RandomGroup& other)
    : SegmentGroup(other), m_pool(other.m_pool), m_window(other.m_window),
      m_recordWindow(other.m_recordWindow), m_totalWeight(other.m_totalWeight), m_refilled(other.m_refilled)
{
    // The copy starts its pass afresh over the elements the pool held.
    m_elementCount = static_cast<int32_t>(m_pool.size());
    m_drawsLeft = m_elementCount;
    m_previousDrawsLeft = m_elementCount;
    m_previousActive = -1;
    m_active = GetActiveElementIndex();
}

bool RandomGroup::AddElement(const RandomGroupElement* element)
{
    try
    {
        m_pool.push_back(*element);
    }
    catch (const std::bad_alloc&)
    {
        m_valid = false;
        return false;
    }
    // Reached only when the push succeeded, so weight and count leave out an element that could
    // not be stored.
    m_totalWeight += element->weight;
    ++m_elementCount;
    if (m_recordWindow == -1)
        ++m_window;
    return true;
}

int32_t RandomGroup::GetActiveElementIndex() const
{
    if (m_pool.empty())
        return -1;
    // A total of 0 or less has nothing to draw by weight (and would divide by zero): the first.
    if (m_totalWeight <= 0)
        return 0;
    // Weights 2, 3 and 5 give r in 0..9; r = 4 is not below the first sum, 2, but is below the
    // second, 5, so index 1 is drawn.
    const int32_t r = std::rand() % m_totalWeight;
    int32_t sum = 0;
    for (std::size_t i = 0; i < m_pool.size(); ++i)
    {
        sum += m_pool[i].weight;
        if (r < sum)
            return static_cast<int32_t>(i);
    }
    // A total above the pool's real sum: the last element, never an index past the pool.
    return static_cast<int32_t>(m_pool.size()) - 1;
}

int32_t RandomGroup::GetGroupElementPosition()
{
    if (m_budgetLeft == 0 || m_passesLeft == 0 || m_active < 0 ||
        m_active >= static_cast<int32_t>(m_pool.size()))
        return -1;
    // Copied by value, because the slot is overwritten below when a window is set.
    const RandomGroupElement chosen = m_pool[static_cast<std::size_t>(m_active)];
    if (m_window > 0)
    {
        m_recent.push_back(chosen);
        m_totalWeight -= chosen.weight;
        // The last element fills the gap, which saves shifting the pool but changes its order.
        m_pool[static_cast<std::size_t>(m_active)] = m_pool.back();
        m_pool.pop_back();
        // With window 2, the third draw makes three recent elements, so the oldest returns to the
        // pool after sitting out two draws.
        if (static_cast<int32_t>(m_recent.size()) > m_window)
        {
            m_pool.push_back(m_recent.front());
            m_totalWeight += m_recent.front().weight;
            m_recent.pop_front();
            m_refilled = 1;
        }
        else
        {
            m_refilled = 0;
        }
    }
    m_previousBudgetLeft = m_budgetLeft;
    --m_budgetLeft;
    m_previousDrawsLeft = m_drawsLeft;
    --m_drawsLeft;
    // A pass is as many draws as the group has elements; without a window some may repeat in it
    // and others not appear.
    if (m_drawsLeft == 0)
    {
        m_previousPassesLeft = m_passesLeft;
        --m_passesLeft;
        if (m_passesLeft != 0)
            m_drawsLeft = m_elementCount;
    }
    m_previousActive = m_active;
    // Drawn only after the pool has changed, so with a window the element just handed out cannot
    // come up next. An emptied pool gives −1, and hand-outs stop until Reset refills it.
    m_active = GetActiveElementIndex();
    return chosen.position;
}

int32_t RandomGroup::PeekAtNextGroupElement(GroupPeekMode)
{
    if (m_active < 0 || m_active >= static_cast<int32_t>(m_pool.size()))
        return -1;
    return m_pool[static_cast<std::size_t>(m_active)].position;
}

void RandomGroup::Reset(int passOnly)
{
    // The recent elements must be back, with their weights, before the draw below, or they could
    // not be chosen.
    while (!m_recent.empty())
    {
        m_pool.push_back(m_recent.front());
        m_totalWeight += m_recent.front().weight;
        m_recent.pop_front();
    }
    m_previousDrawsLeft = m_drawsLeft;
    m_drawsLeft = m_elementCount;
    m_previousActive = m_active;
    m_previousPassesLeft = m_passesLeft;
    m_passesLeft = m_initialPasses;
    m_active = GetActiveElementIndex();
    if (passOnly == 0)
    {
        m_previousBudgetLeft = m_budgetLeft;
        m_budgetLeft = m_initialBudget;
    }
}

void RandomGroup::SetToPreviousState()
{
    // With a window, an undo needs the hand-out it reverts in the recent list; without one (nothing
    // drawn since the last reset, or a second undo) it changes nothing.
    if (m_window > 0 && m_recent.empty())
        return;
    m_passesLeft = m_previousPassesLeft;
    m_budgetLeft = m_previousBudgetLeft;
    m_active = m_previousActive;
    m_drawsLeft = m_previousDrawsLeft;
    if (m_window <= 0)
        return;
    RandomGroupElement refilled{};
    const bool wasRefilled = m_refilled != 0 && !m_pool.empty();
    if (wasRefilled)
    {
        // The element that left the window was appended last, so it is taken off the back before
        // the reverted one is pushed there.
        refilled = m_pool.back();
        m_pool.pop_back();
        m_totalWeight -= refilled.weight;
    }
    m_pool.push_back(m_recent.back());
    m_totalWeight += m_recent.back().weight;
    m_recent.pop_back();
    if (wasRefilled)
        m_recent.push_back(refilled);
    m_refilled = 0;
}

void RandomGroup::GetState(RandomGroupState* state) const
{
    *state = {m_passesLeft,
              m_budgetLeft,
              m_active,
              m_totalWeight,
              m_drawsLeft,
              m_previousPassesLeft,
              m_previousBudgetLeft,
              m_previousActive,
              m_previousDrawsLeft,
              &m_pool,
              &m_recent};
}

bool RandomGroup::SetState(const RandomGroupState* state)
{
    m_passesLeft = state->passesLeft;
    m_budgetLeft = state->budgetLeft;
    m_active = state->active;
    m_totalWeight = state->totalWeight;
    m_drawsLeft = state->drawsLeft;
    m_previousPassesLeft = state->previousPassesLeft;
    m_previousBudgetLeft = state->previousBudgetLeft;
    m_previousActive = state->previousActive;
    m_previousDrawsLeft = state->previousDrawsLeft;
    // A state taken from this same group points at its live lists, so there is nothing to copy and
    // only the counters are set.
    if (state->pool == &m_pool)
        return true;
    try
    {
        m_pool = *state->pool;
        m_recent = *state->recent;
    }
    catch (const std::bad_alloc&)
    {
        m_valid = false;
        return false;
    }
    return true;
}

} // namespace qoro
