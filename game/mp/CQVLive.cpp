#include "game/mp/CQVLive.h"

CQVLive::CQVLive() = default;

CQVLive::~CQVLive() = default;

void CQVLive::SetOnlineState(int state, int backState)
{
    m_state = state;
    m_backState = backState;
    m_subState = 0;
}

void CQVLive::IsHandleEventBack(bool all)
{
    // The session has no login request of its own to cancel in this form.
    if (all)
        m_backState = LIVE_NONE;
    SetOnlineState(m_backState, LIVE_NONE);
}
