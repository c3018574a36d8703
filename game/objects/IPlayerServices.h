#pragma once

#include "engine/core/vector3d.h"

class CComponentListenerArray;
class CGameObject;

/// What the game objects and the presentation above them ask of the player and actor components:
/// a player component's aim, posture and state and its movement control, and the current clip of
/// an object's animation component. The player library installs its implementation at start-up;
/// without one no object counts as a player or has an animation component.
class IPlayerServices
{
public:
    /// The player's state values that others test.
    enum E_PLAYER_STATE
    {
        EPS_NORMAL = 0,
        EPS_HEAD_BUTT = 1,
        EPS_JUMP_SHOOT_DIVE = 4,
        EPS_CINEMATIC = 6,
        EPS_SPECIAL_JUMP = 9
    };

    /// A player component's values as one frame reads them. Angles in degrees.
    struct SPlayerView
    {
        /// Aim pitch, positive up.
        float AimPitch = 0.0f;
        /// Aim yaw: the body's yaw plus the aim yaw offset (not wrapped).
        float AimYaw = 0.0f;
        /// Aim yaw relative to the body.
        float AimYawOffset = 0.0f;
        /// Unit aim direction, and the horizontal unit vectors ahead of and to the right of it.
        vitrel::core::vector3d<float> AimVector{0.0f, 1.0f, 0.0f};
        vitrel::core::vector3d<float> AimVectorFront{0.0f, 1.0f, 0.0f};
        vitrel::core::vector3d<float> AimVectorRight{1.0f, 0.0f, 0.0f};
        bool Crouching = false;
        bool Aiming = false;
        bool Sprinting = false;
        bool WatchingCinematic = false;
        /// True while the player's movement velocity is not zero.
        bool Moving = false;
        /// The movement stick is in use (its vector is longer than 2).
        bool ControlMovementActive = false;
        /// One of `E_PLAYER_STATE` or another state value.
        int State = EPS_NORMAL;
        int SpecialJumpKind = 0;
    };

    /// The current clip of an animation component.
    struct SAnimationState
    {
        bool Loop = false;
        /// Length and play position in ms.
        int Length = 0;
        int Position = 0;
        float Speed = 1.0f;
        /// The play position has reached the clip's end.
        bool Ended = false;
    };

    virtual ~IPlayerServices() = default;

    /// Fills `out` from the player component of `object`; false, `out` untouched, when the object
    /// is null, has no player component or its player component is disabled.
    virtual bool ReadPlayer(CGameObject* object, SPlayerView& out) = 0;
    /// True when `object`'s player component watches a cinematic; false without one.
    virtual bool IsWatchingCinematic(CGameObject* object) = 0;
    /// Takes the player of `object` out of play for a cinematic that turns the view towards
    /// `lookAt` over `time`; nothing without a player component or while it watches one already.
    virtual void StartCinematic(CGameObject* object, const vitrel::core::vector3d<float>& lookAt,
                                float time) = 0;
    /// Gives the player of `object` back its control after a cinematic; nothing without one.
    virtual void EndCinematic(CGameObject* object) = 0;
    /// True when the current weapon of the player of `object` is a sniper rifle.
    virtual bool IsCurrentWeaponSniper(CGameObject* object) = 0;

    /// True when `object` has an animation component (component 12).
    virtual bool HasAnimationComponent(CGameObject* object) = 0;
    /// True when `object`'s animation component has an animator (clips it can play).
    virtual bool HasAnimator(CGameObject* object) = 0;
    /// The first and the second listener lists of `object`'s animation component (at most 8
    /// listeners, one per component type); null without an animation component.
    virtual CComponentListenerArray* GetAnimationEventListeners(CGameObject* object) = 0;
    virtual CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject* object) = 0;
    /// The id of the clip named `name` of `object`'s animation component; −1 when there is none.
    virtual int GetAnimationIdFromName(CGameObject* object, const char* name) = 0;
    /// Starts clip `id` on `object`'s animation component; nothing without one.
    virtual void PlayAnimation(CGameObject* object, int id) = 0;
    /// Fills `out` from the current clip; false, `out` untouched, without an animation component
    /// or without a current clip.
    virtual bool GetCurrentAnimation(CGameObject* object, SAnimationState& out) = 0;
    /// Set the current clip's loop flag or playback speed; nothing without a current clip.
    virtual void SetCurrentAnimationLoop(CGameObject* object, bool loop) = 0;
    /// A speed of the other sign mirrors the play position (length − 1 − position).
    virtual void SetCurrentAnimationSpeed(CGameObject* object, float speed) = 0;
    /// Sets the current clip's play position in ms, kept within the clip; nothing without one.
    virtual void SetCurrentAnimationPosition(CGameObject* object, int positionMs) = 0;
    /// The object-level clip calls: they go to `object`'s animation component when it has one,
    /// else to its NPC animation component. Plays the clip named `name` with a cross-fade of
    /// `blendMs`; nothing without either component or for an unknown name.
    virtual void PlayObjectAnimation(CGameObject* object, const char* name, int blendMs) = 0;
    /// The current clip's loop flag; nothing without either component.
    virtual void SetObjectAnimationLoop(CGameObject* object, bool loop) = 0;
    /// Whether the current clip has finished; true without either component.
    virtual bool IsObjectAnimationFinished(CGameObject* object) = 0;
    /// The current clip's playback speed (negative plays it backwards; a change of sign mirrors the
    /// play position on the animation component); nothing without either component.
    virtual void SetObjectAnimationSpeed(CGameObject* object, float speed) = 0;
    /// The current clip's length in ms; 0 without either component.
    virtual int GetObjectAnimationLength(CGameObject* object) = 0;
    /// True while the player component of `object` is in forced walk (walking without a visible
    /// weapon); false without one.
    virtual bool IsForcedWalk(CGameObject* object) = 0;
    /// Releases the buttons the player component of `object` holds; nothing without one.
    virtual void ForceReleaseButtons(CGameObject* object) = 0;
    /// Clears the hurt effects of `object`'s player base component; nothing without one.
    virtual void ClearHurtEffects(CGameObject* object) = 0;
    /// Stores `objectId` as the current objective of the player component of `object` (−1 none);
    /// nothing without one.
    virtual void SetCurrentObjectiveId(CGameObject* object, int objectId) = 0;

    /// The installed player services, or null.
    static IPlayerServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IPlayerServices* services) { s_instance = services; }

private:
    inline static IPlayerServices* s_instance = nullptr;
};
