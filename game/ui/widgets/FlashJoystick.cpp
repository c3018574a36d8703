/*
 * Turns finger positions into stick events and keeps the clips in step with them. `IsPointIn`
 * tells whether a touch belongs to the stick, `Move` draws the limited offset and raises the
 * deflection, and the released state sends the release and goes back to normal. `m_centreX` and
 * `m_centreY` hold the rest position from which offsets are measured. The fade is a countdown in
 * `m_fadeTime`: `FadeOut` starts it, `Update` runs it down and `FadeIn` cancels it.
 */
#include "game/ui/widgets/FlashJoystick.h"

#include "game/combat/CBulletTime.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/EvStickReleased.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/TEMP_f59a_needs.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <cmath>

namespace
{

/// The activation distance of the screen size, computed by the last constructor.
int MAX_ACTIVATION_DISTANCE = 0;

/// The frame's game step in ms: bullet-time scaled while a level has bullet time, else the
/// application's frame step.
int GameTimeStep()
{
    return CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetTimeDelta() : UI_GetFrameStep();
}

/// Stick offset to deflection: linear up to full deflection, then ±1.
float Deflection(int offset)
{
    // Each axis is scaled by itself: 20 pixels give 0.5 and 41 to 45 give 1. On a diagonal, the
    // longest offset leaves about 31 pixels per axis, so roughly 0.78 each.
    if (offset > FlashJoystick::FULL_DEFLECTION)
        return 1.0f;
    if (offset < -FlashJoystick::FULL_DEFLECTION)
        return -1.0f;
    return static_cast<float>(offset) / static_cast<float>(FlashJoystick::FULL_DEFLECTION);
}

/// The HUD's radar, which sits in the stick's centre; null while no HUD exists.
HudRadar* Radar()
{
    Menus::HudState* hud = FlashManager::GetInstance()->GetHud();
    return hud != nullptr ? &hud->GetRadar() : nullptr;
}

void RaiseQueued(const IEvent& event)
{
    // Without an event manager the event is dropped.
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->raiseSync(event);
}

} // namespace

FlashJoystick::FlashJoystick(const char* stick, const char* padHint, const char* arrowsHint, const char* base)
    : m_padHint(padHint, false), m_arrowsHint(arrowsHint, false), m_stick(stick, false), m_base(base, false)
{
    if (UI_Is1024x600Res())
        MAX_ACTIVATION_DISTANCE = 335;
    else if (UI_Is1280x800Res())
        MAX_ACTIVATION_DISTANCE = 435;
    else
        MAX_ACTIVATION_DISTANCE = 280;

    // The rest position is wherever the movie placed the base clip; the radius stays 0 if its
    // bounds can't be read.
    m_base.GetPosition(m_centreX, m_centreY);
    vitrel::core::rect<int> bounds;
    if (m_base.GetBounds(bounds))
        m_radius = (bounds.LowerRightCorner.X - bounds.UpperLeftCorner.X) / 2;

    m_eventId = 0;
    SetState(STATE_NORMAL);
    m_kind = KIND_JOYSTICK;
    m_anchorX = UI_IsLeftHanded() ? UI_GetScreenWidth() : 0;
    // At 1024x768 this stick uses 225 while the static keeps the value chosen above, so the two
    // distance getters can differ.
    m_activationDistance = UI_Is1024x768Res() ? 225 : MAX_ACTIVATION_DISTANCE;
}

int FlashJoystick::GetMaxActivationDistance()
{
    return MAX_ACTIVATION_DISTANCE;
}

void FlashJoystick::Move(int x, int y)
{
    // The offset runs from finger to centre, which is why it is subtracted for the clips and
    // negated for the event. With the centre at x = 100 and the finger at 190 on the same height,
    // fx goes from -90 to -45, the stick is drawn at 145 and the event gets dx = 45.
    float fx = static_cast<float>(m_centreX - x);
    float fy = static_cast<float>(m_centreY - y);
    const float length = std::sqrt(fx * fx + fy * fy);
    // Scaling both parts by the same factor keeps the direction, and the length can't be zero in
    // this branch.
    if (length > static_cast<float>(STICK_RADIUS))
    {
        fx = fx / length * static_cast<float>(STICK_RADIUS);
        fy = fy / length * static_cast<float>(STICK_RADIUS);
    }
    MoveHandles(static_cast<int>(static_cast<float>(m_centreX) - fx),
                static_cast<int>(static_cast<float>(m_centreY) - fy));
    RaiseMoveEvent(static_cast<int>(-fx), static_cast<int>(-fy));
}

bool FlashJoystick::IsPointIn(int x, int y) const
{
    // Measured from the bottom corner of the screen, not from the stick's centre, so moving the
    // base with `SetPos` leaves the ring where it was. The wider type keeps the squares of large
    // coordinates from overflowing an int.
    const long long dx = static_cast<long long>(x) - m_anchorX;
    const long long dy = static_cast<long long>(y) - UI_GetScreenHeight();
    // The distance is cut to whole pixels before the test: 55.9 becomes 55 and is refused, 56 is
    // the first accepted.
    const int d = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    return d > DEAD_ZONE && d < m_activationDistance;
}

// Zero means no fade is running. A new stick starts with the full `FADE_TIME`, so it fades out by
// itself unless `FadeIn` is called.
void FlashJoystick::Update()
{
    if (m_fadeTime == 0)
        return;
    m_fadeTime -= GameTimeStep();
    // A long frame can step past zero; the clamp makes the last pass write alpha 0 instead of a
    // negative one.
    if (m_fadeTime < 0)
        m_fadeTime = 0;
    // The fade scales the configured alpha: with 500 ms left and 0.75 set, the clips get 0.375.
    if (m_fadeTime < 1000)
        SetClipsAlpha(static_cast<float>(m_fadeTime) / 1000.0f * m_alpha);
}

void FlashJoystick::SetPos(int x, int y)
{
    const int w = UI_GetScreenWidth();
    const int h = UI_GetScreenHeight();
    // With a width of 800 and a radius of 60, x stays within 60..740. The lower limit is applied
    // last and wins if the screen is narrower than the base.
    if (x > w - m_radius)
        x = w - m_radius;
    if (x < m_radius)
        x = m_radius;
    if (y > h - m_radius)
        y = h - m_radius;
    if (y < m_radius)
        y = m_radius;
    SetPosition(x, y, false);
}

vitrel::core::position2d<int> FlashJoystick::GetPos() const
{
    return vitrel::core::position2d<int>(m_centreX, m_centreY);
}

void FlashJoystick::OnStateChange(eState /*previous*/)
{
    switch (m_state)
    {
    case STATE_NORMAL:
        m_stick.SetVisible(true);
        m_base.SetVisible(true);
        m_stick.GotoFrame("activated", true);
        m_base.GotoFrame("activated", true);
        if (TEMP_f59a_PlayerInNormalState())
        {
            if (HudRadar* radar = Radar())
                radar->ShowTargets(true);
        }
        break;
    case STATE_DISABLED:
        m_stick.SetVisible(false);
        m_base.SetVisible(false);
        break;
    case STATE_PRESSED:
        m_stick.GotoFrame("pressed", true);
        m_base.GotoFrame("pressed", true);
        break;
    case STATE_RELEASED:
        // Released is only a passing state: the event goes out and the handles return before the
        // state becomes normal.
        ReturnToInitPos();
        SetState(STATE_NORMAL);
        break;
    case STATE_HIDDEN:
        m_stick.SetVisible(false);
        m_base.SetVisible(false);
        // Hiding also sends the release, so listeners are told that the stick was let go even if
        // it vanishes under the finger.
        ReturnToInitPos();
        break;
    default:
        break;
    }
}

void FlashJoystick::RaiseReleaseEvent()
{
    RaiseQueued(EvStickReleased());
}

void FlashJoystick::RaiseMoveEvent(int dx, int dy)
{
    RaiseQueued(EvStickMove(EvStickMove::ID_MOVE, Deflection(dx), Deflection(dy)));
}

void FlashJoystick::SetPosition(int x, int y, bool fromClip)
{
    m_centreX = x;
    m_centreY = y;
    MoveHandles(x, y);
    m_base.SetPosition(x, y);
    if (HudRadar* radar = Radar())
        radar->SetPosition(x, y);
    if (fromClip)
    {
        m_base.GetPosition(m_centreX, m_centreY);
        vitrel::core::rect<int> bounds;
        if (m_base.GetBounds(bounds))
            m_radius = (bounds.LowerRightCorner.X - bounds.UpperLeftCorner.X) / 2;
    }
}

// Zeroing the countdown keeps `Update` from lowering the restored alpha again.
void FlashJoystick::FadeIn()
{
    m_fadeTime = 0;
    SetClipsAlpha(m_alpha);
}

void FlashJoystick::FadeOut()
{
    m_fadeTime = FADE_TIME;
}

// Gives the clips their normal look without touching `m_state` or the radar.
void FlashJoystick::ForceActiveState()
{
    m_stick.SetVisible(true);
    m_base.SetVisible(true);
    m_stick.GotoFrame("activated", true);
    m_base.GotoFrame("activated", true);
}

void FlashJoystick::ReturnToInitPos()
{
    RaiseReleaseEvent();
    MoveHandles(m_centreX, m_centreY);
}

// The two hint clips take no part in the fade.
void FlashJoystick::SetClipsAlpha(float alpha)
{
    m_stick.SetAlpha(alpha);
    m_base.SetAlpha(alpha);
}

// The base is left out because it marks the centre; `SetPosition` moves it separately.
void FlashJoystick::MoveHandles(int x, int y)
{
    m_stick.SetPosition(x, y);
    m_padHint.SetPosition(x, y);
    m_arrowsHint.SetPosition(x, y);
}
