/*
 * Moves a widget between states: m_state changes before OnStateChange runs, so overrides read the
 * new state there and receive the old one, while ResetState passes the current state as both.
 */
#include "game/ui/widgets/FlashEventableObject.h"

void FlashEventableObject::SetState(int state)
{
    if (state == m_state)
        return;
    const eState previous = static_cast<eState>(m_state);
    m_state = state;
    OnStateChange(previous);
}

void FlashEventableObject::ResetState()
{
    OnStateChange(static_cast<eState>(m_state));
}

void FlashEventableObject::SetVisible(bool v)
{
    SetState(v ? STATE_NORMAL : STATE_HIDDEN);
}

void FlashEventableObject::SetEnable(bool e)
{
    if (m_state == STATE_HIDDEN)
        return;
    SetState(e ? STATE_NORMAL : STATE_DISABLED);
}
