#pragma once

/// What the object model asks of an object's soldier AI component (id 45): its team and its
/// keep-updating value. The soldier AI component implements it beside `IComponent`; the object
/// reaches it through its soldier AI slot.
class ISoldierAI
{
public:
    virtual ~ISoldierAI() = default;

    /// The soldier's own team (a value of the script enumeration "Team").
    virtual int GetTeam() const = 0;
    /// Set by one of the soldier's automaton instructions; above 0 the object is updated even
    /// while its zone is inactive.
    virtual int GetKeepUpdating() const = 0;
};
