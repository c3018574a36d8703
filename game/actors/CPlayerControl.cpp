/*
 * Stores touch, stick, gyro and fire events as plain fields that the player component reads once
 * per frame. Look input is scaled by sensitivity and settings, smoothed over time, then turned
 * into a yaw and pitch target; move input becomes a scaled or stepped vector. Timed turns run
 * beside this: RotateTo and PitchTo set an angle and a duration, and UpdateFromInput hands the
 * angle out in steps. Nothing is queued, so events between two frames overwrite or add to the same
 * fields. Construction subscribes to nothing: EnablePlayerControl has to be called before events
 * arrive, and the destructor detaches again.
 */
#include "game/actors/CPlayerControl.h"

#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentPlayerControl.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvAcceleration.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IPlayerControlServices.h"
#include "engine/core/wrapDegrees.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr float kRadToDeg = 57.29577951308232f;
// Look smoothing: each older sample weighs half the next newer one, over 400 ms.
constexpr float kSmoothFactor = 0.5f;
constexpr int kSmoothWindowMs = 400;
// Degrees of pitch up or down for gyro look; stick look takes its limit from the settings.
constexpr float kGyroPitchLimit = 45.0f;
constexpr float kAimLockSensitivity = 0.35f;

/// The installed control services; without them (a test of the control alone) the control reads
/// the settings a fresh game has: sensitivity and zoom 1, no lock, no inverted look, nothing on the
/// move stick's way, the 1024×600 layout.
IPlayerControlServices* Services()
{
    return IPlayerControlServices::Get();
}

/// Sensitivity setting × zoom ratio × the aim-lock slow-down.
float SensitivityFactor()
{
    IPlayerControlServices* s = Services();
    if (!s)
        return 1.0f;
    // The three factors multiply: setting 2, zoom ratio 0.5 and a locked target give 2 * 0.5 *
    // 0.35 = 0.35.
    return s->GetSensitivitySetting() * s->GetZoomRatio() *
           (s->IsAimTargetLocked() ? kAimLockSensitivity : 1.0f);
}

// Look samples are stamped with the timer's time, not with the bullet-time delta that drives the
// timed turns.
int NowMs()
{
    return static_cast<int>(vitrel::os::Timer::getRealTime());
}

// One axis of the stepped move response: below limit1 value1, below limit2 value2, else value3,
// each with the input's sign.
float Step(float v, float limit1, float limit2, float value1, float value2, float value3)
{
    // Zero counts as positive and the limits are exclusive. With limits 0.3 and 0.8 and values 5,
    // 15 and 25, an input of -0.5 gives -15, and 0 gives +5.
    const float a = std::fabs(v);
    const float s = v < 0.0f ? -1.0f : 1.0f;
    if (a < limit1)
        return value1 * s;
    if (a < limit2)
        return value2 * s;
    return value3 * s;
}

// Duration in ms of a turn by `angle` at `degreesPerSecond` (> 0): whole degrees only.
int TurnDuration(float angle, int degreesPerSecond)
{
    // The cast drops the fraction first: 90.9 degrees at 180 per second last 90 * 1000 / 180 = 500
    // ms. A turn of less than one degree lasts 0 ms, which UpdateFromInput takes as no turn.
    const long long degrees = std::llabs(static_cast<long long>(angle));
    return static_cast<int>(degrees * 1000 / degreesPerSecond);
}

} // namespace

CPlayerControl::CPlayerControl(CGameObject* owner) : m_controlOwner(owner)
{
    CLevel* level = CLevel::GetLevel();
    CGameObjectManager* objects = level ? level->GetGameObjectManager() : nullptr;
    // The cast is unchecked and relies on kControlRecordType naming a record of this class.
    if (objects)
        controlTemplate = static_cast<CComponentPlayerControl*>(
            objects->GetComponentTemplateFromObject(kControlTemplateId, kControlRecordType));
    if (!controlTemplate)
    {
        // Static, so the warning is logged once per run however many controls are built without a
        // record.
        static bool logged = false;
        if (!logged)
            vitrel::os::Printer::logf(
                vitrel::ELL_WARNING,
                "player control: no control record in template %d; using working defaults",
                kControlTemplateId);
        logged = true;
    }
    // The layout is read once, here; without services the lower pair applies. The user's setting
    // and the zoom are multiplied in later, at each look event.
    if (Services() && Services()->Is1024x768Res())
    {
        baseSensitivityX = 3.0f;
        baseSensitivityY = 2.0f;
    }
    else
    {
        baseSensitivityX = 0.7f;
        baseSensitivityY = 0.6f;
    }
}

CPlayerControl::~CPlayerControl()
{
    // Detaches from both event groups, since a manager still holding this pointer would send
    // events to a destroyed object.
    EnablePlayerControl(false);
}

CPlayerControl::Settings CPlayerControl::GetSettings() const
{
    if (controlTemplate)
    {
        const CComponentPlayerControl& t = *controlTemplate;
        // The values are matched by position, so their order must follow the fields of Settings.
        // The copy is built anew on each call, so a changed record takes effect with the next
        // event.
        return Settings{t.m_lookFactor,
                        t.m_dragFactors[0],
                        t.m_dragFactors[1],
                        t.m_bandedLook,
                        t.m_horizontalThresholds[0],
                        t.m_horizontalThresholds[1],
                        t.m_horizontalFactors[0],
                        t.m_horizontalFactors[1],
                        t.m_horizontalFactors[2],
                        t.m_verticalThresholds[0],
                        t.m_verticalThresholds[1],
                        t.m_verticalFactors[0],
                        t.m_verticalFactors[1],
                        t.m_verticalFactors[2],
                        t.m_horizontalFactor2,
                        t.m_verticalFactor};
    }
    // Working defaults: pitch within ±60 degrees; the stick's full deflection (±1) gives a move
    // vector of length 25, past the running threshold of 20, half of it walks.
    return Settings{60, 25, 25, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f};
}

float CPlayerControl::OwnerYaw() const
{
    // Z is the yaw axis. Without an owner, look targets and timed turns start from yaw 0.
    return m_controlOwner ? m_controlOwner->GetRotation().Z : 0.0f;
}

float CPlayerControl::AimPitch() const
{
    // The aim pitch belongs to the derived player component; a control that is not part of one
    // reads 0.
    const PlayerComponent* player = dynamic_cast<const PlayerComponent*>(this);
    return player ? player->GetAimPitch() : 0.0f;
}

float CPlayerControl::GetSensitivityX() const
{
    return baseSensitivityX * SensitivityFactor();
}

float CPlayerControl::GetSensitivityY() const
{
    return baseSensitivityY * SensitivityFactor();
}

void CPlayerControl::EnablePlayerRotate(bool on)
{
    GlobalEventManager* global = GlobalEventManager::Singleton;
    if (!global)
        return;
    for (unsigned int id : {EV_LOOK, EV_GYRO_LOOK, EV_GYRO_SWITCHED})
    {
        if (on)
            global->attach(id, this);
        else
            global->detach(id, this);
    }
}

void CPlayerControl::EnablePlayerControl(bool on)
{
    // Look events form their own group, so a caller can stop the look with
    // EnablePlayerRotate(false) while move and fire events keep coming.
    EnablePlayerRotate(on);
    GlobalEventManager* global = GlobalEventManager::Singleton;
    if (!global)
        return;
    for (unsigned int id : {EV_MOVE, EV_MOVE_RELEASED, EV_FIRE_DOWN, EV_FIRE_UP, EV_SLOW_MOTION, EV_TOUCH})
    {
        if (on)
            global->attach(id, this);
        else
            global->detach(id, this);
    }
}

void CPlayerControl::ResetControls()
{
    lookYawChange = lookPitchChange = 0.0f;
    // With lookTargetPending at 0 the next look event starts again from the body's yaw and the aim
    // pitch.
    lookTargetYaw = lookTargetPitch = lookTargetPending = lookPitchStep = 0.0f;
    timedYawStep = timedPitchStep = 0.0f;
    moveX = moveY = 0.0f;
    fireHeld = firePressedNow = fireReleasedNow = false;
    slowMotionTapped = diveSwiped = false;
    diveSwipeX = diveSwipeY = 0;
    tapPressed = tapReleased = false;
    // Without this the next SmoothLook would blend earlier samples back into the look changes just
    // cleared.
    yawSmoother.reset(0.0f);
    pitchSmoother.reset(0.0f);
    timedYawLeft = timedYawDuration = 0;
    timedYawAngle = 0.0f;
    timedPitchLeft = timedPitchDuration = 0;
    timedPitchAngle = 0.0f;
    releaseTime = 0;
}

void CPlayerControl::SmoothLook(float yaw, float pitch)
{
    const int now = NowMs();
    lookYawChange = yawSmoother.smooth(yaw, now, kSmoothFactor, kSmoothWindowMs).getValue();
    lookPitchChange = pitchSmoother.smooth(pitch, now, kSmoothFactor, kSmoothWindowMs).getValue();
}

void CPlayerControl::SetLookTargets(float pitchLimit, bool wrapPitch)
{
    // A look change within the frame of an earlier one adds to its target instead of restarting
    // from the body's current yaw and aim pitch.
    if (lookTargetPending != 0.0f)
    {
        lookTargetYaw -= lookYawChange;
        lookTargetPitch -= lookPitchChange;
    }
    else
    {
        lookTargetYaw = OwnerYaw() - lookYawChange;
        lookTargetPitch = AimPitch() - lookPitchChange;
    }
    // Stays set until ResetControls or the reader of the targets clears it; until then further
    // look changes add up.
    lookTargetPending = 1.0f;
    // Wrapping has to come before the clamp: a target of 350 means -10, but clamped directly to a
    // limit of 60 it would end at 60.
    if (wrapPitch && lookTargetPitch > 180.0f)
        lookTargetPitch -= 360.0f;
    lookTargetPitch = std::max(-pitchLimit, std::min(pitchLimit, lookTargetPitch));
    // Measured from the actual aim pitch, so it covers all changes gathered so far and respects
    // the clamp. With the aim at 10 and two changes of -5, the target goes to 15, then 20, and the
    // step ends at 10.
    lookPitchStep = lookTargetPitch - AimPitch();
}

// Turns a stick position into the move vector, unless the stick is ignored or steers the crane. A
// centred stick ends as (0, 0.1), which ControlActive reports but ControlMovementActive, needing a
// length above 2, does not.
void CPlayerControl::OnMove(float x, float y)
{
    if (IPlayerControlServices* s = Services())
    {
        // The earlier move vector stays as it was; EV_MOVE_RELEASED still zeroes it.
        if (s->IsMoveStickIgnored())
            return;
        if (s->IsCraneMinigameRunning())
        {
            // The crane gets the raw stick values, without scale, curve or sign change.
            s->MoveCrane(x, y);
            return;
        }
    }
    const Settings c = GetSettings();
    if (c.moveCurve)
    {
        moveX = Step(x, c.moveXLimit1, c.moveXLimit2, c.moveXValue1, c.moveXValue2, c.moveXValue3);
        moveY = -Step(y, c.moveYLimit1, c.moveYLimit2, c.moveYValue1, c.moveYValue2, c.moveYValue3);
    }
    else
    {
        // With the default scale of 25, a stick at (0.5, 0) gives 12.5, which moves without
        // running; (1, 0) gives 25 and passes the running threshold of 20.
        moveX = x * static_cast<float>(c.moveScaleX);
        moveY = -(y * static_cast<float>(c.moveScaleY));
    }
    // A touched but centred stick still counts as touched.
    if (moveX == 0.0f && moveY == 0.0f)
        moveY = 0.1f;
}

void CPlayerControl::onEvent(const IEvent* event, const EventManager*)
{
    if (!event)
        return;
    IPlayerControlServices* s = Services();
    // The id alone decides which type the event is cast to, so senders must pair ids and event
    // types as the cases below do.
    switch (event->m_id)
    {
    case EV_TOUCH:
    {
        const auto* touch = static_cast<const EvTouchScreenPress*>(event);
        // The two flags exclude each other: a press and a release within one frame leave just the
        // release, while the press position stays readable.
        if (touch->m_bPressed)
        {
            tapPressed = true;
            tapReleased = false;
            pressX = touch->m_x;
            pressY = touch->m_y;
        }
        else
        {
            tapPressed = false;
            tapReleased = true;
            releaseX = touch->m_x;
            releaseY = touch->m_y;
            // The application's running time: the sum of its frame times.
            releaseTime = LEVEL_GetTotalTime();
        }
        break;
    }
    case EV_LOOK:
    {
        const auto* stick = static_cast<const EvStickMove*>(event);
        const Settings c = GetSettings();
        // With the factors at 1 and a base of 0.7, a stick x of 10 gives 7 degrees of yaw before
        // smoothing.
        const float yaw = stick->m_x * c.lookScaleX * GetSensitivityX();
        float pitch = stick->m_y * c.lookScaleY * GetSensitivityY();
        if (s && s->IsInvertLook())
            pitch = -pitch;
        SmoothLook(yaw, pitch);
        if (s && std::fabs(lookYawChange) + std::fabs(lookPitchChange) > 1.5f)
            s->SetManualLook();
        // A drift of up to 0.1 degrees on both axes does not count as activity, so the idle
        // counters run on.
        if (std::fabs(lookYawChange) > 0.1f || std::fabs(lookPitchChange) > 0.1f)
            lookIdleTime = idleTime = idleFrames = 0;
        SetLookTargets(static_cast<float>(c.maxPitch), true);
        break;
    }
    case EV_MOVE:
    {
        const auto* stick = static_cast<const EvStickMove*>(event);
        OnMove(stick->m_x, stick->m_y);
        break;
    }
    case EV_MOVE_RELEASED:
        // OnMove feeds the crane only when stick events come in, so a release sends it an explicit
        // zero.
        if (s && s->IsCraneMinigameRunning())
            s->MoveCrane(0.0f, 0.0f);
        moveX = moveY = 0.0f;
        break;
    case EV_GYRO_LOOK:
    {
        const auto* gyro = static_cast<const EvAcceleration*>(event);
        lookIdleTime = idleTime = idleFrames = 0;
        float a = gyro->m_values[3];
        const float b = gyro->m_values[4];
        if (a > 350.0f)
            a = 360.0f - a;
        else if (a < -350.0f)
            a = -360.0f - a;
        // The first sample after EV_GYRO_SWITCHED counts as no movement, so the view does not jump
        // when the gyro takes over.
        const float yaw = gyroFirstSample ? 0.0f : a * -2.0f * GetSensitivityX();
        float pitch = gyroFirstSample ? 0.0f : 2.0f * b * GetSensitivityY();
        // Either condition alone flips the pitch; both together cancel out.
        if (s && (s->GetOrientationSetting() == 1) != s->IsInvertLook())
            pitch = -pitch;
        gyroFirstSample = false;
        SmoothLook(yaw, pitch);
        SetLookTargets(kGyroPitchLimit, false);
        break;
    }
    case EV_GYRO_SWITCHED:
        // Drops smoothed look and targets of the previous input mode. A held fire button and the
        // move vector are cleared with them.
        ResetControls();
        gyroFirstSample = true;
        break;
    case EV_FIRE_DOWN:
        lookIdleTime = 0;
        // EV_FIRE_UP clears fireHeld but not fireRequested or firePressedNow, so a tap shorter
        // than a frame still leaves a shot to be read.
        fireHeld = firePressedNow = fireRequested = true;
        break;
    case EV_FIRE_UP:
        fireHeld = false;
        fireReleasedNow = true;
        break;
    case EV_SLOW_MOTION:
    {
        const auto* slow = static_cast<const EvSlowMotion*>(event);
        if (slow->m_tapped)
            slowMotionTapped = true;
        else
        {
            diveSwiped = true;
            diveSwipeX = slow->m_dragX;
            diveSwipeY = slow->m_dragY;
        }
        break;
    }
    default:
        break;
    }
}

void CPlayerControl::UpdateFromInput(int elapsedMs)
{
    // Timed turns run on the bullet-time clock; without bullet-time services on the frame step.
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    const int delta = bulletTime ? bulletTime->GetTimeDelta() : elapsedMs;
    // Zeroed first, so the frame after a turn ends reports no further step.
    timedYawStep = 0.0f;
    if (timedYawLeft != 0)
    {
        // Capping at the time left makes the steps add up to the whole angle: 90 degrees over 500
        // ms with 200 ms frames gives 36, 36 and 18. The division is sound because time left and
        // duration are set together, so a non-zero rest means a non-zero duration.
        const int step = std::min(delta, timedYawLeft);
        timedYawLeft -= step;
        timedYawStep = static_cast<float>(step) * timedYawAngle / static_cast<float>(timedYawDuration);
    }
    timedPitchStep = 0.0f;
    if (timedPitchLeft != 0)
    {
        const int step = std::min(delta, timedPitchLeft);
        timedPitchLeft -= step;
        timedPitchStep = static_cast<float>(step) * timedPitchAngle / static_cast<float>(timedPitchDuration);
    }
    // Has to run before the SmoothLook below, which overwrites the look changes. Absolute values
    // are summed, so looking left and back right adds up instead of cancelling.
    if (lookAroundCounting)
    {
        lookAroundYaw += std::fabs(lookYawChange);
        lookAroundPitch += std::fabs(lookPitchChange);
    }
    // The zero sample lets the look fade out once events stop; without it the last change would
    // stay in the fields.
    SmoothLook(0.0f, 0.0f);
    // Tap flags live from their event to this point, so they have to be read before this call.
    tapPressed = tapReleased = false;
}

void CPlayerControl::RotateTo(float yaw, int degreesPerSecond)
{
    // TurnDuration divides by the rate, so zero must not reach it.
    if (degreesPerSecond <= 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "player control: yaw turn at %d degrees per second ignored",
                                  degreesPerSecond);
        return;
    }
    // Wrapping picks the short way round: from yaw 350 to 10 the turn is +20, not -340. A new call
    // replaces a running turn and starts from the current yaw.
    const float d = vitrel::core::wrapDegreesSigned(yaw - OwnerYaw());
    timedYawAngle = d;
    timedYawDuration = timedYawLeft = TurnDuration(d, degreesPerSecond);
}

void CPlayerControl::RotateTo(const vitrel::core::vector3d<float>& point, int degreesPerSecond)
{
    const vitrel::core::vector3d<float> from =
        m_controlOwner ? m_controlOwner->GetPosition() : vitrel::core::vector3d<float>();
    const float dx = point.X - from.X;
    const float dy = point.Y - from.Y;
    // atan2 measures from the X axis while yaw 0 faces along Y, hence the 90: a point straight
    // along +Y gives 0, one along +X gives -90.
    RotateTo(std::atan2(dy, dx) * kRadToDeg - 90.0f, degreesPerSecond);
}

void CPlayerControl::PitchTo(float pitch, int degreesPerSecond)
{
    if (degreesPerSecond <= 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "player control: pitch turn at %d degrees per second ignored",
                                  degreesPerSecond);
        return;
    }
    const float d = vitrel::core::wrapDegreesSigned(pitch - AimPitch());
    timedPitchAngle = d;
    timedPitchDuration = timedPitchLeft = TurnDuration(d, degreesPerSecond);
}

void CPlayerControl::PitchTo(const vitrel::core::vector3d<float>& point, int degreesPerSecond)
{
    const vitrel::core::vector3d<float> from =
        m_controlOwner ? m_controlOwner->GetPosition() : vitrel::core::vector3d<float>();
    const float dx = point.X - from.X;
    const float dy = point.Y - from.Y;
    const float dz = point.Z - from.Z;
    // Height over ground distance, seen from the owner's position: a point 10 away and 10 higher
    // gives 45 degrees. The square root is not negative, so the result stays within ±90.
    PitchTo(std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * kRadToDeg, degreesPerSecond);
}

bool CPlayerControl::CheckForLookAround(void* playerComponent)
{
    if (!playerComponent)
        return false;
    // The argument must have been a PlayerComponent pointer when it became void*. The control is a
    // later base of that class, so the second conversion may shift the address.
    CPlayerControl* control = static_cast<PlayerComponent*>(playerComponent);
    const float threshold = static_cast<float>(control->lookAroundThreshold);
    // One axis is enough: with a threshold of 70, a yaw sum of 72 and a pitch sum of 3 end the
    // wait. A threshold of 0 is met at once.
    if (control->lookAroundYaw < threshold && control->lookAroundPitch < threshold)
        return false;
    control->lookAroundYaw = control->lookAroundPitch = 0.0f;
    // The wait is over once reported; UpdateFromInput adds nothing more until lookAroundCounting
    // is set again.
    control->lookAroundCounting = false;
    return true;
}
