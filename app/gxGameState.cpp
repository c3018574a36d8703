#include "app/gxGameState.h"

gxGameState* gxGameState::GetParent(int n) const
{
    gxGameState* state = m_previousState;
    for (int i = 0; i < n && state; ++i)
        state = state->m_previousState;
    return state;
}

void gxGameState::ResetControls()
{
    // Touch controls come with the touch screen; no state registers any yet, so the list is empty.
}
