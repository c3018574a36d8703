#pragma once

/// What the libraries below the script library ask of an object's automaton AI component (the
/// soldier or civilian AI, ids 45 and 44): whether its automaton runs, and switching it. The
/// automaton component implements it beside `IComponent`; a caller reaches it by casting the
/// object's automaton-AI slot.
class IStateAutomatAI
{
public:
    virtual ~IStateAutomatAI() = default;

    /// Switches the automaton on or off (the soldier also starts or stops its motion).
    virtual void EnableAutomat(bool enable) = 0;
    virtual bool IsAutomatEnabled() const = 0;
};
