#pragma once

#include "game/script/StateAutomat.h"
#include "game/script/StateAutomatStructs.h"

class CGameObject;

/// An automaton state bound to a game object (state templates of type 1); the state itself adds
/// only its owner: what happens on entry is the automaton component's.
class GameObjectState : public StateAutomat::State
{
public:
    GameObjectState(StateAutomat& automat, const Structs::GameObjectState& tpl, CGameObject* owner)
        : StateAutomat::State(automat, tpl), owner(owner)
    {
    }

    CGameObject* owner;
};

/// The soldier's idle state (templates of type 2): a `GameObjectState` with nothing of its own.
class IdleState : public GameObjectState
{
public:
    using GameObjectState::GameObjectState;
};
