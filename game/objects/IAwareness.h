#pragma once

class CGameObject;

/// What the libraries below combat (the automaton base in the script library, the actors) ask of
/// an object's awareness component (id 21): its alert state, its current target and the perception
/// flags of that target. The awareness component implements it beside `IComponent`; a caller
/// reaches it by casting the object's awareness slot.
class IAwareness
{
public:
    virtual ~IAwareness() = default;

    /// Alerts (`alerted` true) or calms the owner; with `propagate` every other enemy is alerted.
    virtual void Alert(bool alerted, bool propagate) = 0;
    virtual bool IsAlerted() const = 0;
    /// The best target of the last detection pass, or null.
    virtual CGameObject* GetCurrentTarget() const = 0;
    virtual void SetCurrentTarget(CGameObject* target) = 0;
    /// The horizontal direction to `object` lies within the owner's facing (dot above 0.99);
    /// false for a null or dead object.
    virtual bool IsFacingTarget(CGameObject* object) const = 0;
    /// The perception flags of the current target.
    virtual bool IsTargetVisible() const = 0;
    virtual bool IsTargetInView() const = 0;
    virtual bool IsTargetSensed() const = 0;
    virtual bool IsTargetInAttackRange() const = 0;
    /// Within 0.8 of the attack range.
    virtual bool IsTargetInCloseRange() const = 0;
    virtual bool IsTargetInMeleeRange() const = 0;
    /// The template's melee range in world units.
    virtual float GetMeleeRange() const = 0;
};
