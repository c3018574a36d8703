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
    switch (m_state)
    {
    case STATE_NORMAL:
        m_button.SetVisible(true);
        m_button.GotoFrame("activated", false);
        break;
    case STATE_DISABLED:
        m_button.SetVisible(true);
        m_button.GotoFrame("disabled", false);
        break;
    case STATE_PRESSED:
        m_button.SetVisible(true);
        m_button.GotoFrame("pressed", false);
        break;
    case STATE_RELEASED:
        SetState(STATE_NORMAL);
        break;
    case STATE_HIDDEN:
        m_button.SetVisible(false);
        break;
    default:
        break;
    }
}
