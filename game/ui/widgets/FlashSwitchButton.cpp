/*
 * Draws a two-position switch by showing one of two clips and hiding the other. Update turns the
 * widget state into a named frame on the shown clip, and it is also where a release flips the
 * position. SetPos and SetBounds keep both clips and the touch rectangle around one centre, so
 * flipping never moves the switch.
 */
#include "game/ui/widgets/FlashSwitchButton.h"

#include "game/ui/menus/FlashManager.h"

// Null clip names become empty strings. The touch rectangle is not set here, so SetBounds has to
// give it a size.
FlashSwitchButton::FlashSwitchButton(bool on, int eventId, const char* onClip, const char* offClip)
    : m_off(!on), m_onClip(onClip != nullptr ? onClip : ""), m_offClip(offClip != nullptr ? offClip : "")
{
    m_eventId = eventId;
    m_state = STATE_NORMAL;
    m_kind = KIND_SWITCH_BUTTON;
}

bool FlashSwitchButton::IsPointIn(int x, int y) const
{
    return m_bounds.isPointInside(vitrel::core::position2d<int>(x, y));
}

const std::string& FlashSwitchButton::ShowCurrentClip() const
{
    FlashManager* manager = FlashManager::GetInstance();
    const std::string& shown = m_off ? m_offClip : m_onClip;
    const std::string& other = m_off ? m_onClip : m_offClip;
    manager->SetVisible(shown.c_str(), true, false);
    manager->SetVisible(other.c_str(), false, false);
    return shown;
}

void FlashSwitchButton::HideBothClips() const
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible(m_onClip.c_str(), false, false);
    manager->SetVisible(m_offClip.c_str(), false, false);
}

void FlashSwitchButton::Update()
{
    // Indexed by the state, so the order must follow the enum from STATE_NORMAL to STATE_RELEASED.
    static const char* const kFrames[] = {"activated", "disabled", "pressed", "released"};
    if (m_state >= STATE_NORMAL && m_state <= STATE_RELEASED)
    {
        // Drawn before the flip below: the release plays on the old position's clip, and the new
        // one appears at the next Update.
        const std::string& shown = ShowCurrentClip();
        FlashManager::GetInstance()->GotoFrame(shown.c_str(), kFrames[m_state], true);
        if (m_state == STATE_RELEASED)
        {
            // Back to normal without replaying a state, and the switch flips.
            m_state = STATE_NORMAL;
            Toggle();
        }
    }
    else if (m_state == STATE_HIDDEN)
    {
        HideBothClips();
    }
}

void FlashSwitchButton::SetPos(int x, int y)
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetPosition(m_onClip.c_str(), x, y);
    manager->SetPosition(m_offClip.c_str(), x, y);
    SetBounds(x, y, m_bounds.getWidth(), m_bounds.getHeight(), false);
}

vitrel::core::position2d<int> FlashSwitchButton::GetPos() const
{
    return vitrel::core::position2d<int>(m_bounds.UpperLeftCorner.X + m_bounds.getWidth() / 2,
                                         m_bounds.UpperLeftCorner.Y + m_bounds.getHeight() / 2);
}

// Halves are integers: w = 101 around x = 200 spans 150 to 250, a width of 100.
void FlashSwitchButton::SetBounds(int x, int y, int w, int h, bool move)
{
    m_bounds = vitrel::core::rect<int>(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
    if (move)
    {
        FlashManager* manager = FlashManager::GetInstance();
        manager->SetPosition(m_onClip.c_str(), x, y);
        manager->SetPosition(m_offClip.c_str(), x, y);
    }
}
