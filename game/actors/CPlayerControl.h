#pragma once

#include "game/objects/IEventRecv.h"

class CGameObject;

/// Turns the touch input of a match or level into per-frame control values for the local player;
/// the second base of the player component. This form holds the movement stick's vector, which its
/// owner and the tests set, and the tests on it that others ask.
class CPlayerControl : public IEventRecv
{
public:
    explicit CPlayerControl(CGameObject* owner) : m_controlOwner(owner) {}
    ~CPlayerControl() override = default;

    /// No control events are handled by this form.
    void onEvent(const IEvent*, const EventManager*) override {}

    /// The stick is off its rest position at all.
    bool ControlActive() const { return moveX != 0.0f || moveY != 0.0f; }
    /// The stick's vector is longer than 2.
    bool ControlMovementActive() const { return moveX * moveX + moveY * moveY > 4.0f; }
    /// The stick's vector is longer than 20.
    bool ControlRunActive() const { return moveX * moveX + moveY * moveY > 400.0f; }
    /// Clears the per-frame control values this form holds (the movement stick).
    void ResetControls()
    {
        moveX = 0.0f;
        moveY = 0.0f;
    }

    /// The movement stick's vector.
    float moveX = 0.0f;
    float moveY = 0.0f;

protected:
    CGameObject* m_controlOwner;
};
