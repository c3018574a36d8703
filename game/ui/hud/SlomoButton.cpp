/*
 * Runs a HUD button made of eight movie clips: touches are tested against a stored rectangle, a
 * drag displaces the icon from a stored home position, and a per-frame update turns the
 * bullet-time charge into a fill frame. State changes choose which clips show and which frame
 * label they play. A release passes through an animation state that the update ends when the main
 * clip stops. Home, touch rectangle and clip positions are stored separately, so moving the button
 * means choosing the overload that updates the ones needed.
 */
#include "game/ui/hud/SlomoButton.h"

#include "game/combat/CBulletTime.h"
#include "game/mp/MpManager.h"
#include "game/ui/widgets/TouchRect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const char* IconClip()
{
    // The choice is made once, when the button is built; a later change of game mode does not swap
    // the clip.
    return MpManager::InMultiplayerGame() ? "btn_jumpicon" : "slomo_icon";
}
/// The icon's offset from home for a drag of (dx, dy): the drag shortened to at most 25 px.
vitrel::core::position2d<int> DragOffset(int dx, int dy)
{
    // The squares are taken in float, so a long drag cannot overflow int.
    const float length = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                                   static_cast<float>(dy) * static_cast<float>(dy));
    const int r = std::min(static_cast<int>(length), SlomoButton::MAX_DRAG);
    // A purely horizontal drag is handled here because the slope below divides by |dy|. A drag of
    // (0, 0) has r = 0 and yields (0, 0).
    if (dy == 0)
        return vitrel::core::position2d<int>(dx > 0 ? r : -r, 0);
    // Along the drag's direction, r long: the slope k = |dx| / |dy| splits r into its sides.
    const float k = static_cast<float>(std::abs(dx)) / static_cast<float>(std::abs(dy));
    // From x² + y² = r² with x = k·y. A drag of (30, -40) has length 50, so r = 25, k = 0.75 and l
    // = √(625 / 1.5625) = 20, giving the offset (15, -20).
    const float l = std::sqrt(static_cast<float>(r * r) / (1.0f + k * k));
    const int offsetY = dy > 0 ? static_cast<int>(l) : static_cast<int>(-l);
    // The casts cut towards zero, so rounding never pushes the icon past r. A short drag loses a
    // little too: (10, 10) gives r = 14 and the offset (9, 9).
    const int offsetX = dx > 0 ? static_cast<int>(k * l) : -static_cast<int>(k * l);
    return vitrel::core::position2d<int>(offsetX, offsetY);
}
} // namespace

SlomoButton::SlomoButton(int eventId)
    : m_main("btn_jump", false), m_icon(IconClip(), false), m_fill("slomo_anim_fill", false),
      m_filled("slomo_filled", false), m_arrows("arrowsslomo", false), m_hint("hint_slomo", false),
      m_hintDrag("hint_slomo_drag", false), m_hintArrows("hint_arrows2", false)
{
    m_main.GetPosition(m_homeX, m_homeY);
    if (!m_main.GetBounds(m_bounds))
        m_bounds = vitrel::core::rect<int>();
    m_eventId = eventId;
    m_kind = KIND_BUTTON;
    SetState(STATE_NORMAL);
}

bool SlomoButton::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_bounds, x, y);
}

void SlomoButton::Update()
{
    if (const CBulletTime* bulletTime = CBulletTime::Singleton)
    {
        // Without bullet time the fill and the stored ratio keep their last values, while the
        // release animation below still runs.
        const int maximum = bulletTime->GetMaximumCharge();
        // A level without a positive maximum shows an empty fill; a charge outside 0 … maximum
        // never picks a frame outside the fill.
        float ratio = 0.0f;
        if (maximum > 0)
            ratio = static_cast<float>(bulletTime->GetCurrentCharge()) / static_cast<float>(maximum);
        ratio = std::min(std::max(ratio, 0.0f), 1.0f);
        // Truncation keeps the last frame for a full charge: 30 of 120 gives frame 29, 119 of 120
        // gives 118, and 120 of 120 gives 119.
        m_fill.GotoFrame(static_cast<int>(ratio * static_cast<float>(FILL_LAST_FRAME)), false);

        if (m_state != STATE_DISABLED && m_state != STATE_HIDDEN)
        {
            // The flash starts only on the step from below full to full. Comparing with exactly 1
            // works because the clamp above yields 1.0f at full charge, and the initial ratio of 1
            // stops a flash on the first update.
            if (m_chargeRatio < 1.0f && ratio == 1.0f)
            {
                m_filled.SetVisible(true);
                m_filled.GotoFrame(0, true);
            }
            else if (!m_filled.IsPlaying())
                m_filled.SetVisible(false);
        }
        // Stored even while disabled or hidden, so a charge that fills up unseen does not flash
        // once the button returns.
        m_chargeRatio = ratio;
    }
    if (m_state == STATE_RELEASE_ANIM && !m_main.IsPlaying())
        SetState(STATE_NORMAL);
}

void SlomoButton::Drag(int dx, int dy)
{
    // The offset is added to home, not to the icon's present place, so repeated calls during one
    // drag do not add up.
    const vitrel::core::position2d<int> offset = DragOffset(dx, dy);
    m_icon.SetPosition(m_homeX + offset.X, m_homeY + offset.Y);
}

void SlomoButton::ResetDrag()
{
    m_icon.SetPosition(m_homeX, m_homeY);
}

void SlomoButton::SetPos(int x, int y)
{
    // Home stays as it was, so a later Drag or ResetDrag places the icon by the old home; the
    // overload with refreshBounds moves home too.
    FlashCharacter* clips[] = {&m_main,   &m_icon, &m_fill,     &m_filled,
                               &m_arrows, &m_hint, &m_hintDrag, &m_hintArrows};
    for (FlashCharacter* clip : clips)
        clip->SetPosition(x, y);
}

void SlomoButton::SetPos(int x, int y, bool refreshBounds)
{
    m_homeX = x;
    m_homeY = y;
    SetPos(x, y);
    vitrel::core::rect<int> r;
    // Read after the move, so that the rectangle matches the new place. A failed read goes to the
    // local only and leaves the old touch rectangle in force.
    if (refreshBounds && m_main.GetBounds(r))
        m_bounds = r;
}

vitrel::core::position2d<int> SlomoButton::GetPos() const
{
    int x = 0;
    int y = 0;
    // A missing position also reads as (0, 0) here; the overload with references reports the
    // failure through its result.
    if (!m_main.GetPosition(x, y))
        return vitrel::core::position2d<int>(0, 0);
    return vitrel::core::position2d<int>(x, y);
}

bool SlomoButton::GetPos(int& x, int& y) const
{
    return m_main.GetPosition(x, y);
}

void SlomoButton::OnStateChange(eState /*previous*/)
{
    switch (m_state)
    {
    case STATE_NORMAL:
        Show();
        m_main.GotoFrame("activated", true);
        m_icon.GotoFrame("activated", true);
        break;
    case STATE_DISABLED:
    case STATE_HIDDEN:
        Hide();
        break;
    case STATE_PRESSED:
        m_main.GotoFrame("pressed", true);
        m_icon.GotoFrame("pressed", true);
        break;
    case STATE_RELEASED:
        m_main.GotoFrame("released", true);
        m_icon.GotoFrame("released", true);
        // The released frames are started first, because Update leaves the animation state as soon
        // as the main clip is not playing.
        SetState(STATE_RELEASE_ANIM);
        break;
    default:
        break;
    }
}

void SlomoButton::SetBounds(vitrel::core::rect<int>* r, int x, int y)
{
    TouchRect::Recentre(r, x, y);
}

void SlomoButton::SetBounds(int x, int y, int w, int h, bool move)
{
    m_bounds = TouchRect::Centred(x, y, w, h);
    if (move)
        SetPos(x, y);
}

void SlomoButton::Show()
{
    // The full-charge clip is left to Update, and the hint clips are among those UIHint switches
    // by id.
    m_main.SetVisible(true);
    m_icon.SetVisible(true);
    m_fill.SetVisible(true);
    m_arrows.SetVisible(true);
}

void SlomoButton::Hide()
{
    m_main.SetVisible(false);
    m_icon.SetVisible(false);
    m_fill.SetVisible(false);
    m_arrows.SetVisible(false);
}
