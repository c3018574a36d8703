#pragma once

/// What actor components ask of an object's state-automaton AI (the soldier AI 45 or the civilian
/// AI 44, both automaton components): whether its automaton runs, and switching it. The automaton
/// component implements it beside `IComponent`; an object reaches it through its automaton AI slot.
class IStateAutomatAI
{
public:
    virtual ~IStateAutomatAI() = default;

    virtual bool IsAutomatEnabled() const = 0;
    virtual void EnableAutomat(bool enable) = 0;
};
