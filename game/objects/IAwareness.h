#pragma once

#include "engine/core/vector3d.h"

class CGameObject;
class IZone;

/// The perception of a non-player character as the libraries below the AI read and steer it (the
/// characters' motion, melee and the state automaton's base conditions and instructions). The
/// awareness component (id 21) implements it beside `IComponent`; `Of` finds it through the
/// object's awareness slot. Main thread only.
class IAwareness
{
public:
    virtual ~IAwareness() = default;

    /// Alerted widens the view to the alert values, calm narrows it to the calm ones; with
    /// `propagate` every other registered enemy is alerted as well.
    virtual void Alert(bool alerted, bool propagate) = 0;
    virtual bool IsAlerted() const = 0;

    /// The best candidate of the last detection pass (or the one set since); not owned.
    virtual CGameObject* GetCurrentTarget() const = 0;
    /// Changes the current target (null clears the perception flags) and keeps the player's list
    /// of the enemies that target it in step.
    virtual void SetCurrentTarget(CGameObject* target) = 0;
    /// A target imposed by the level script; while set, detection considers it alone.
    virtual CGameObject* GetShootTarget() const = 0;
    virtual void SetShootTarget(CGameObject* target) = 0;

    /// Whether the actor faces `object` (horizontal direction dotted with the facing above 0.99);
    /// false for a null or dead object.
    virtual bool IsFacingTarget(CGameObject* object) const = 0;
    /// The melee range of the awareness record (world units).
    virtual float GetMeleeRange() const = 0;

    // The perception flags of the current target, from the last detection pass.
    virtual bool IsTargetVisible() const = 0;
    virtual bool IsTargetInView() const = 0;
    virtual bool IsTargetSensed() const = 0;
    virtual bool IsTargetInAttackRange() const = 0;
    /// Within 0.8 of the attack range.
    virtual bool IsTargetInCloseRange() const = 0;
    virtual bool IsTargetInMeleeRange() const = 0;
    /// Squared 3D distance to the current target at the last detection pass.
    virtual float GetTargetDistanceSq() const = 0;
    /// Where the target was last sensed or seen (zero when the chosen target was not in view).
    virtual const vitrel::core::vector3d<float>& GetLastKnownPosition() const = 0;
    virtual IZone* GetLastKnownZone() const = 0;

    /// The awareness of `object` (through its awareness slot), or null.
    static IAwareness* Of(const CGameObject* object);
};
