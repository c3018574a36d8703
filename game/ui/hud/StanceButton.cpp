/*
 * Shows a posture toggle as two clips kept at the same position and on the same frame label, with
 * m_crouching deciding which one is visible. State changes show or hide the pair and set the
 * frame; posture changes only swap visibility. Touches are tested against one rectangle, taken
 * from the crouch clip or set by the caller, whichever clip is showing.
 */
#include "game/ui/hud/StanceButton.h"

#include "game/ui/widgets/TouchRect.h"

StanceButton::StanceButton(const char* standClip, const char* crouchClip, int eventId)
    : m_stand(standClip, false), m_crouch(crouchClip, false)
{
    if (!m_crouch.GetBounds(m_bounds))
        m_bounds = vitrel::core::rect<int>();
    m_eventId = eventId;
    m_kind = KIND_BUTTON;
    SetState(STATE_NORMAL);
}

bool StanceButton::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_bounds, x, y);
}

void StanceButton::SetPos(int x, int y)
{
    m_stand.SetPosition(x, y);
    m_crouch.SetPosition(x, y);
}

void StanceButton::SetPos(int x, int y, bool refreshBounds)
{
    SetPos(x, y);
    vitrel::core::rect<int> r;
    // Read into a local after the move, so a failed read keeps the previous touch rectangle.
    if (refreshBounds && m_crouch.GetBounds(r))
        m_bounds = r;
}

vitrel::core::position2d<int> StanceButton::GetPos() const
{
    int x = 0;
    int y = 0;
    if (!m_stand.GetPosition(x, y))
        return vitrel::core::position2d<int>(0, 0);
    return vitrel::core::position2d<int>(x, y);
}

bool StanceButton::GetPos(int& x, int& y) const
{
    return m_stand.GetPosition(x, y);
}

void StanceButton::StopOn(const char* label)
{
    // The invisible clip is set as well, so a posture change shows a clip already on the frame of
    // the current state.
    m_stand.GotoFrame(label, false);
    m_crouch.GotoFrame(label, false);
}

void StanceButton::OnStateChange(eState /*previous*/)
{
    switch (m_state)
    {
    case STATE_NORMAL:
        Show();
        StopOn("activated");
        break;
    case STATE_DISABLED:
        Hide();
        StopOn("disabled");
        break;
    case STATE_PRESSED:
        StopOn("pressed");
        break;
    case STATE_RELEASED:
        StopOn("released");
        // There is no release animation to wait for, so the state goes straight on to normal.
        SetState(STATE_NORMAL);
        break;
    case STATE_HIDDEN:
        Hide();
        break;
    default:
        break;
    }
}

void StanceButton::SetBounds(vitrel::core::rect<int>* r, int x, int y)
{
    TouchRect::Recentre(r, x, y);
}

void StanceButton::SetBounds(int x, int y, int w, int h, bool move)
{
    m_bounds = TouchRect::Centred(x, y, w, h);
    if (move)
        SetPos(x, y);
}

void StanceButton::SetCrouching(bool crouching, bool refresh)
{
    // An unchanged posture returns before the refresh, so this call cannot be used to make a
    // hidden button visible again.
    if (crouching == m_crouching)
        return;
    m_crouching = crouching;
    // Without refresh the posture is only stored and appears at the next Show, for instance on
    // entering the normal state. With refresh one clip becomes visible whatever the state is.
    if (refresh)
        Show();
}

void StanceButton::Show()
{
    m_stand.SetVisible(!m_crouching);
    m_crouch.SetVisible(m_crouching);
}

void StanceButton::Hide()
{
    m_stand.SetVisible(false);
    m_crouch.SetVisible(false);
}
