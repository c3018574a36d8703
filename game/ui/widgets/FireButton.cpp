#include "game/ui/widgets/FireButton.h"

FireButton::FireButton(const char* clip, int eventId)
    : FlashButton(clip, eventId, nullptr, -1, false, false), m_hint("hint_primary", false)
{
}

void FireButton::SetPos(int x, int y)
{
    FlashButton::SetPos(x, y);
    m_hint.SetPosition(x, y);
}

void FireButton::OnStateChange(eState /*previous*/)
{
    // Stops on each state's frame; a release goes straight back to normal.
    if (!ShowStateFrame(false) && m_state == STATE_RELEASED)
        SetState(STATE_NORMAL);
}
