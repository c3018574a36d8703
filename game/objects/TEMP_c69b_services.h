#pragma once

// Calls that the cinematic and decal components and the level's cinematic mode make into
// libraries above them (animation, sound, HUD, player), declared here until they join the service
// interfaces of those libraries. Each is reached through its installed instance (or, for the
// animation component, by asking the object's animation slot for this interface); without one
// the call is skipped.

#include "engine/core/vector3d.h"

class CComponentListenerArray;

/// What the cinematic and decal components ask of an object's animation component (id 12),
/// which implements it beside `IComponent`. Positions and lengths are ms of the current
/// animation.
class TEMP_c69b_IAnimationComponent
{
public:
    virtual ~TEMP_c69b_IAnimationComponent() = default;

    /// The first listener list (at most 8 listeners, one per component type).
    virtual CComponentListenerArray& GetEventListeners() = 0;
    /// The second listener list.
    virtual CComponentListenerArray& GetSecondEventListeners() = 0;
    /// The id of the named animation, or −1.
    virtual int GetAnimnationIdFromName(const char* name) = 0;
    /// Starts the animation with that id (callers pass 0 as the second argument).
    virtual void PlayAnimation(int id, int flags) = 0;
    /// Whether an animator is present.
    virtual bool HasAnimator() const = 0;
    /// Whether an animation is current; the calls below act on it and do nothing without one.
    virtual bool HasCurrentAnimation() const = 0;
    virtual int GetCurrentAnimationLength() const = 0;
    virtual float GetCurrentAnimationSpeed() const = 0;
    /// A speed of the other sign mirrors the play position (length − 1 − position).
    virtual void SetCurrentAnimationSpeed(float speed) = 0;
    virtual void SetCurrentAnimationPosition(int positionMs) = 0;
    virtual void SetCurrentAnimationLoop(bool loop) = 0;
};

/// The sound manager's part in the level's cinematic mode.
class TEMP_c69b_ICinematicSound
{
public:
    virtual ~TEMP_c69b_ICinematicSound() = default;
    virtual void OnStartCinematic() = 0;
    virtual void OnStopCinematic() = 0;
    virtual void OnSkipCinematic() = 0;

    static TEMP_c69b_ICinematicSound* Get() { return s_instance; }
    static void Set(TEMP_c69b_ICinematicSound* sound) { s_instance = sound; }

private:
    inline static TEMP_c69b_ICinematicSound* s_instance = nullptr;
};

/// The HUD's part in the level's cinematic mode.
class TEMP_c69b_ICinematicHud
{
public:
    virtual ~TEMP_c69b_ICinematicHud() = default;
    /// `ShowAll` / `HideAll` of the HUD's controls.
    virtual void ShowAllControls(bool show) = 0;
    virtual void ShowCrosshair(bool show) = 0;
    /// The sniper view instead of the crosshair (the current weapon is a sniper rifle).
    virtual void EnterSniperMode() = 0;
    /// The skip button (HUD button 10).
    virtual void ShowSkipButton(bool show) = 0;
    virtual void HideTextHint() = 0;
    /// The letterbox bars in or out over `ms`.
    virtual void StartCinematicEffect(int ms) = 0;
    virtual void EndCinematicEffect(int ms) = 0;

    static TEMP_c69b_ICinematicHud* Get() { return s_instance; }
    static void Set(TEMP_c69b_ICinematicHud* hud) { s_instance = hud; }

private:
    inline static TEMP_c69b_ICinematicHud* s_instance = nullptr;
};

/// The local player's part in the level's cinematic mode.
class TEMP_c69b_ICinematicPlayer
{
public:
    virtual ~TEMP_c69b_ICinematicPlayer() = default;
    /// `PlayerComponent::StartCinematic`.
    virtual void StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter) = 0;
    /// `PlayerComponent::EndCinematic`.
    virtual void EndCinematic() = 0;
    /// Whether the current weapon is a sniper rifle.
    virtual bool IsCurrentWeaponSniper() const = 0;

    static TEMP_c69b_ICinematicPlayer* Get() { return s_instance; }
    static void Set(TEMP_c69b_ICinematicPlayer* player) { s_instance = player; }

private:
    inline static TEMP_c69b_ICinematicPlayer* s_instance = nullptr;
};
