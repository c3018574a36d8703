/*
 * Counts the taps on one pump button and swaps between its button clip and its success clip.
 * OnStateChange reacts to each new state, sending a release either back to normal or on to the
 * success animation, which Update ends by hiding the button. m_bounds carries the touch size,
 * which SetPos preserves and IsPointIn tests around the position.
 */
#include "game/ui/hud/QuickTapButton.h"

#include "game/objects/ISoundServices.h"
#include "game/ui/hud/QuickTapMinigame.h"

namespace
{
constexpr const char* kGoalSound = "sfx_dealer_int_good_answer";
} // namespace

QuickTapButton::QuickTapButton(int side, int x, int y)
    : m_button(side == 1 ? "qte_pump2" : "qte_pump1", false),
      m_success(side == 1 ? "qte_success2" : "qte_success1", false)
{
    m_eventId = side == 1 ? kRightEventId : kLeftEventId;
    m_kind = KIND_QUICK_TAP_BUTTON;
    // Hidden from the start, without playing the hidden state's clip changes.
    m_state = STATE_HIDDEN;
    vitrel::core::rect<int> clip;
    // Only the clip's width and height are kept. SetPos below reads that size back out of
    // m_bounds, so it must run after this.
    if (m_button.GetBounds(clip))
        m_bounds = vitrel::core::rect<int>(0, 0, clip.LowerRightCorner.X - clip.UpperLeftCorner.X,
                                           clip.LowerRightCorner.Y - clip.UpperLeftCorner.Y);
    SetPos(x, y);
}

// At position (80, 160) with a size of 80 by 60, m_bounds runs from (80, 160) to (160, 220), yet
// the points that hit are x 40 to 120 and y 130 to 190.
bool QuickTapButton::IsPointIn(int x, int y) const
{
    const int w = m_bounds.LowerRightCorner.X - m_bounds.UpperLeftCorner.X;
    const int h = m_bounds.LowerRightCorner.Y - m_bounds.UpperLeftCorner.Y;
    // The rectangle's left-top corner is the button's position, so shifting the point by half the
    // size tests a rectangle centred on the button.
    const int px = x + w / 2;
    const int py = y + h / 2;
    return px >= m_bounds.UpperLeftCorner.X && px <= m_bounds.LowerRightCorner.X &&
           py >= m_bounds.UpperLeftCorner.Y && py <= m_bounds.LowerRightCorner.Y;
}

void QuickTapButton::Update()
{
    if (m_state == STATE_RELEASE_ANIM && !m_success.IsPlaying())
        SetState(STATE_HIDDEN);
}

void QuickTapButton::SetPos(int x, int y)
{
    m_button.SetPosition(x, y);
    m_success.SetPosition(x, y);
    const int w = m_bounds.LowerRightCorner.X - m_bounds.UpperLeftCorner.X;
    const int h = m_bounds.LowerRightCorner.Y - m_bounds.UpperLeftCorner.Y;
    m_bounds = vitrel::core::rect<int>(x, y, x + w, y + h);
}

vitrel::core::position2d<int> QuickTapButton::GetPos() const
{
    int x = 0;
    int y = 0;
    if (!m_button.GetPosition(x, y))
        return vitrel::core::position2d<int>(0, 0);
    return vitrel::core::position2d<int>(x, y);
}

void QuickTapButton::OnStateChange(eState previous)
{
    // Shown again after a finished game: count afresh.
    const QuickTapMinigame* game = QuickTapMinigame::Singleton;
    // While a game still has time left, a button coming out of hiding keeps its count.
    if (previous == STATE_HIDDEN && (game == nullptr || game->GetTimeLeft() <= 0))
        m_taps = 0;

    switch (m_state)
    {
    case STATE_NORMAL:
        m_button.SetVisible(true);
        m_button.GotoFrame("activated", true);
        m_success.SetVisible(false);
        break;
    case STATE_DISABLED:
    case STATE_HIDDEN:
        m_button.SetVisible(false);
        m_success.SetVisible(false);
        break;
    case STATE_RELEASED:
        // Counted before the test: with a goal of 3, taps 1 and 2 return to normal and tap 3
        // finishes. A goal of 0 finishes on the first tap.
        ++m_taps;
        if (m_taps < m_goal)
        {
            SetState(STATE_NORMAL);
        }
        else
        {
            if (ISoundServices* sound = ISoundServices::Get())
                sound->Play(kGoalSound, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
            // The state changes again inside this handler, so code added after the switch cannot
            // assume m_state is still STATE_RELEASED.
            SetState(STATE_RELEASE_ANIM);
        }
        break;
    case STATE_RELEASE_ANIM:
        m_button.SetVisible(false);
        m_success.SetVisible(true);
        // The clip must be set playing here, because Update hides the button as soon as it finds
        // the clip stopped.
        m_success.GotoFrame("activated", true);
        break;
    default:
        break;
    }
}

// Leaves the taps, the goal and the state as they are.
void QuickTapButton::Reset()
{
    m_success.GotoFrame(1, true);
}
