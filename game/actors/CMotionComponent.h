#pragma once

#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"

/// Moves and turns a non-player character (component 19). This holds what other subsystems
/// register with: its own listener array, which receives component event 4 (motion finished, no
/// data) whenever a move ends.
class CMotionComponent : public IComponent
{
public:
    static constexpr int kType = 19;
    /// Component event sent to `GetListeners()` when a move ends; no data.
    static constexpr int kEventMotionFinished = 4;

    explicit CMotionComponent(CGameObject* owner) : IComponent(owner) {}

    int GetType() const override { return kType; }
    void Update(int elapsedMs) override {}

    /// The receivers of the motion-finished event.
    CComponentListenerArray& GetListeners() { return m_listeners; }

    /// The character aims with one hand (its horizontal aim layers were started this frame): its
    /// weapon's effects stay on the right hand.
    bool IsOneHandAiming() const { return aiming; }
    /// The horizontal aim layers were started this frame.
    bool aiming = false;

private:
    CComponentListenerArray m_listeners;
};
