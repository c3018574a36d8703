/*
 * Holds game states in a fixed array and calls Create, Pause, Resume and Release on them as the
 * top changes. m_top is the index of the top state, -1 when there is none, and the slots above it
 * stay null. A pushed or swapped-in state is on the stack before its Create runs, so a failing
 * Create is handled by ClearStateStack, which releases and deletes that state with all the others.
 */
#include "app/gxStateStack.h"

#include "app/gxGameState.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"

#include <cstdio>

gxStateStack::~gxStateStack()
{
    ClearStateStack();
}

gxGameState* gxStateStack::CurrentState() const
{
    return m_top >= 0 ? m_states[m_top] : nullptr;
}

void gxStateStack::PushState(gxGameState* state)
{
    if (gxGameState* top = CurrentState())
        top->ResetControls();
    if (!state)
    {
        ClearStateStack();
        return;
    }
    // With m_top at 11 all 12 slots are taken. The test comes before Pause, so a refusal leaves
    // the old top unpaused, though its controls have already been reset.
    if (m_top + 1 >= kMaxStates)
    {
        std::printf("gxStateStack: the stack holds %d states; the pushed state is refused\n", kMaxStates);
        delete state;
        return;
    }
    gxGameState* top = CurrentState();
    if (top)
        top->Pause();
    state->m_previousState = top;
    m_states[++m_top] = state;
    if (state->Create() < 0)
        ClearStateStack();
}

void gxStateStack::PopState()
{
    if (m_top < 0)
    {
        std::printf("gxStateStack: pop on an empty stack is refused\n");
        return;
    }
    gxGameState* top = m_states[m_top];
    top->Release();
    m_states[m_top--] = nullptr;
    delete top;
    gxGameState* below = CurrentState();
    if (below)
        below->Resume();
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
        events->ClearAllEvents();
    if (below)
        below->ResetControls();
}

void gxStateStack::ChangeState(gxGameState* state, bool deleteOld)
{
    if (m_top < 0)
    {
        std::printf("gxStateStack: change on an empty stack is refused\n");
        delete state;
        return;
    }
    gxGameState* old = m_states[m_top];
    m_replacedState = old;
    old->Release();
    m_states[m_top--] = nullptr;
    if (deleteOld)
    {
        delete old;
        m_replacedState = nullptr;
    }
    if (!state)
    {
        ClearStateStack();
        return;
    }
    m_states[++m_top] = state;
    if (state->Create() < 0)
        ClearStateStack();
}

void gxStateStack::ClearStateStack()
{
    while (m_top >= 0)
    {
        gxGameState* top = m_states[m_top];
        // The slot is emptied before Release, so CurrentState called from there gives the state
        // below; PopState does it the other way round and unlinks only after Release.
        m_states[m_top--] = nullptr;
        top->Release();
        delete top;
    }
}

bool gxStateStack::IsStateInStack(int kind) const
{
    for (int i = m_top; i >= 0; --i)
        if (m_states[i]->isKindOf(kind))
            return true;
    return false;
}
