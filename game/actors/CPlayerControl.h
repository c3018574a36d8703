#pragma once

#include "engine/core/SmoothValue.h"
#include "engine/core/vector3d.h"
#include "game/objects/IEventRecv.h"

class CGameObject;
class CComponentPlayerControl;

/// Turns the touch input of a match or level into per-frame control values for the local player;
/// the second base of the player component. Events from the global event manager only store
/// values; once per frame the player component calls `UpdateFromInput`, then reads and clears the
/// reports. Angles in degrees, times in milliseconds.
class CPlayerControl : public IEventRecv
{
public:
    /// Global event ids handled.
    enum
    {
        EV_TOUCH = 4,
        EV_LOOK = 10,
        EV_MOVE = 12,
        EV_MOVE_RELEASED = 13,
        EV_GYRO_LOOK = 15,
        EV_GYRO_SWITCHED = 16,
        EV_FIRE_DOWN = 22,
        EV_FIRE_UP = 23,
        EV_SLOW_MOTION = 26
    };
    /// The object template whose control record (component 35) holds the control's settings.
    static constexpr int kControlTemplateId = 13580;
    static constexpr int kControlRecordType = 35;
    /// Degrees of look-around a script waits for when it names none.
    static constexpr int kDefaultLookAroundThreshold = 70;

    /// All values 0; the control template looked up in the level's object library; the base
    /// sensitivities set. Subscribes to nothing.
    explicit CPlayerControl(CGameObject* owner);
    ~CPlayerControl() override;

    CPlayerControl(const CPlayerControl&) = delete;
    CPlayerControl& operator=(const CPlayerControl&) = delete;

    /// Stores the event's values.
    void onEvent(const IEvent* event, const EventManager* manager) override;
    /// The per-frame step: advances the timed turns, adds the look-around, feeds a quiet sample
    /// to the look smoothers and clears the tap flags.
    virtual void UpdateFromInput(int elapsedMs);

    /// Attaches (on) or detaches this receiver for the look events 10, 15 and 16.
    void EnablePlayerRotate(bool on);
    /// `EnablePlayerRotate(on)`, then the control events 12, 13, 22, 23, 26 and 4.
    void EnablePlayerControl(bool on);

    /// Clears the look changes, targets and steps, the move vector, the fire held and edge flags,
    /// the slow-motion and dive reports, the tap flags, both smoothers, both timed turns and the
    /// release time. Keeps the pending shot, the pending aim turn, the sensitivities, the idle
    /// counters and the look-around state.
    void ResetControls();

    /// The stick is off its rest position at all.
    bool ControlActive() const { return moveX != 0.0f || moveY != 0.0f; }
    /// The stick's vector is longer than 2.
    bool ControlMovementActive() const { return moveX * moveX + moveY * moveY > 4.0f; }
    /// The stick's vector is longer than 20.
    bool ControlRunActive() const { return moveX * moveX + moveY * moveY > 400.0f; }

    /// Base sensitivity × the user's setting × the zoom ratio × 0.35 while an aim-assist target is
    /// locked.
    float GetSensitivityX() const;
    float GetSensitivityY() const;

    /// Timed turn of the body to `yaw` at `degreesPerSecond`; a rate ≤ 0 turns nothing (logged).
    void RotateTo(float yaw, int degreesPerSecond);
    /// Timed turn of the body toward `point`.
    void RotateTo(const vitrel::core::vector3d<float>& point, int degreesPerSecond);
    void LookAt(const vitrel::core::vector3d<float>& point, int degreesPerSecond)
    {
        RotateTo(point, degreesPerSecond);
    }
    /// Timed turn of the aim pitch to `pitch`; a rate ≤ 0 turns nothing (logged).
    void PitchTo(float pitch, int degreesPerSecond);
    /// Timed turn of the aim pitch toward `point`.
    void PitchTo(const vitrel::core::vector3d<float>& point, int degreesPerSecond);
    /// Asks the player component to turn the aim offset by `angle` at `ratePerMs`.
    void RotateCameraTo(float angle, float ratePerMs)
    {
        pendingAimTurn = angle;
        pendingAimTurnRate = ratePerMs;
    }

    /// The script wait of the look-around: true, with the sums and the counting reset, when the
    /// player component given has looked around by the threshold in yaw or pitch.
    static bool CheckForLookAround(void* playerComponent);

    /// The move vector after the response curve; (0, 0) when the stick is not touched.
    float moveX = 0.0f;
    float moveY = 0.0f;
    float lookYawChange = 0.0f;
    float lookPitchChange = 0.0f;
    float baseSensitivityX = 0.0f;
    float baseSensitivityY = 0.0f;
    bool fireRequested = false;
    bool fireHeld = false;
    bool firePressedNow = false;
    bool fireReleasedNow = false;
    bool slowMotionTapped = false;
    bool diveSwiped = false;
    int diveSwipeX = 0;
    int diveSwipeY = 0;
    float lookTargetYaw = 0.0f;
    /// 1 while the look targets hold a request.
    float lookTargetPending = 0.0f;
    float lookTargetPitch = 0.0f;
    float lookPitchStep = 0.0f;
    float timedYawStep = 0.0f;
    float timedPitchStep = 0.0f;
    bool gyroFirstSample = false;
    vitrel::core::SmoothValue<float> yawSmoother;
    vitrel::core::SmoothValue<float> pitchSmoother;
    bool tapPressed = false;
    bool tapReleased = false;
    int pressX = 0;
    int pressY = 0;
    int releaseX = 0;
    int releaseY = 0;
    int releaseTime = 0;
    int lookIdleTime = 0;
    int idleTime = 0;
    int idleFrames = 0;
    int timedYawLeft = 0;
    int timedYawDuration = 0;
    float timedYawAngle = 0.0f;
    int timedPitchLeft = 0;
    int timedPitchDuration = 0;
    float timedPitchAngle = 0.0f;
    float pendingAimTurn = 0.0f;
    float pendingAimTurnRate = 0.0f;
    /// The level's control record, or null (working defaults are used then).
    CComponentPlayerControl* controlTemplate = nullptr;
    int lookAroundThreshold = 0;
    float lookAroundYaw = 0.0f;
    float lookAroundPitch = 0.0f;
    bool lookAroundCounting = false;
    /// The local player's index in the match manager's player list (set by the level in a match).
    int mpPlayerIndex = 0;
    /// `S_GetTime` at the local player's death in a match; 0 while alive.
    int mpDeathTime = 0;
    /// Set at construction and cleared by nothing: `Enable` passes its argument on to the control
    /// only while it is set.
    bool controlEnabled = true;

protected:
    CGameObject* m_controlOwner;

private:
    /// The settings the control reads from its record, or the working defaults.
    struct Settings
    {
        int maxPitch;
        int moveScaleX, moveScaleY;
        bool moveCurve;
        float moveXLimit1, moveXLimit2, moveXValue1, moveXValue2, moveXValue3;
        float moveYLimit1, moveYLimit2, moveYValue1, moveYValue2, moveYValue3;
        float lookScaleX, lookScaleY;
    };
    Settings GetSettings() const;
    float OwnerYaw() const;
    float AimPitch() const;
    /// Feeds (yaw, pitch) to the smoothers; the look changes become their values.
    void SmoothLook(float yaw, float pitch);
    /// Moves the look targets by the look changes and sets the pitch step; the pitch target is
    /// brought below 180 when `wrapPitch`, then clamped into [−pitchLimit, pitchLimit].
    void SetLookTargets(float pitchLimit, bool wrapPitch);
    void OnMove(float x, float y);
};
