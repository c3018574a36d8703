#pragma once

#include "engine/core/vector3d.h"
#include "game/actors/CPlayerControl.h"
#include "game/objects/IComponent.h"

/// The local first-person player (component 33 of the player's object). This form holds the aim,
/// posture and state values that the camera and others read, with their getters; the owner's
/// systems and the tests set the fields. Angles in degrees: the aim pitch is positive up, the aim
/// yaw is the body's yaw plus the aim yaw offset, 0 along +y, counter-clockwise.
class PlayerComponent : public IComponent, public CPlayerControl
{
public:
    static constexpr int kType = 33;
    /// The player states that others test.
    enum
    {
        STATE_NORMAL = 0,
        STATE_HEAD_BUTT = 1,
        STATE_JUMP_SHOOT_DIVE = 4,
        STATE_CINEMATIC = 6,
        STATE_SPECIAL_JUMP = 9
    };

    explicit PlayerComponent(CGameObject* owner) : IComponent(owner), CPlayerControl(owner) {}

    int GetType() const override { return kType; }
    /// Counts the forced-aiming time down.
    void Update(int elapsedMs) override;

    float GetAimPitch() const { return aimPitch; }
    void SetAimPitch(float pitch) { aimPitch = pitch; }
    float GetAimYawOffset() const { return aimYawOffset; }
    /// Sets the offset wrapped into [−180, 180).
    void SetAimYawOffset(float offset);
    /// The body's yaw plus the aim yaw offset (not wrapped).
    float GetAimYaw() const;
    /// (−cos p sin y, cos p cos y, sin p) for the aim pitch p and aim yaw y.
    vitrel::core::vector3d<float> GetAimVector() const;
    /// (−sin y, cos y, 0) and (cos y, sin y, 0): ahead of and to the right of the aim, level.
    vitrel::core::vector3d<float> GetAimVectorFront() const;
    vitrel::core::vector3d<float> GetAimVectorRight() const;

    /// Forces aiming for at least `ms`.
    void RequestAiming(int ms) { aimTimer = aimTimer > ms ? aimTimer : ms; }
    bool IsAiming() const { return aimTimer > 0; }
    bool IsCrouching() const { return crouching; }
    bool IsSprinting() const { return sprinting; }
    /// `previousState` = `state`, then `state` = `newState`.
    void SetState(int newState);
    /// Nothing while a cinematic is watched already; otherwise stands the player up, ends bullet
    /// time when it is active, marks the cinematic watched, enters the cinematic state and resets
    /// the controls. The view's turn towards `lookAt` over `time` is the camera's and does nothing.
    void StartCinematic(const vitrel::core::vector3d<float>& lookAt, float time);
    /// The cinematic is over: back to the normal state with the controls reset and the aim yaw
    /// offset 0.
    void EndCinematic();

    /// True during a cinematic or in the cinematic state.
    bool IsWatchingCinematic() const { return watchingCinematic || state == STATE_CINEMATIC; }
    /// Walking without a visible weapon on or off (doors are then opened by hand).
    void ForceWalk(bool on) { forcedWalk = on; }
    bool IsForcedWalk() const { return forcedWalk; }
    bool forcedWalk = false;

    float aimPitch = 0.0f;
    float aimYawOffset = 0.0f;
    /// Forced-aiming time left, in ms.
    int aimTimer = 0;
    int state = STATE_NORMAL;
    /// The state before the last `SetState`.
    int previousState = STATE_NORMAL;
    int specialJumpKind = 0;
    bool crouching = false;
    bool sprinting = false;
    bool watchingCinematic = false;
    /// True while the player's movement velocity is not zero.
    bool moving = false;
    /// Object id of the current objective; −1 none.
    int currentObjectiveId = -1;
};
