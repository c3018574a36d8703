#pragma once

class CGameObject;

/// What actor components ask of an object's awareness component (id 21): the target it has
/// chosen and the distance under which that target counts as within melee reach. The awareness
/// component implements it beside `IComponent`; an object reaches it through its awareness slot.
class IAwareness
{
public:
    virtual ~IAwareness() = default;

    /// The current target, or null when nothing is perceived.
    virtual CGameObject* GetCurrentTarget() const = 0;
    /// The record's melee range in world units.
    virtual float GetMeleeRange() const = 0;
};
