#pragma once

#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"

/// Plays key-frame clips on an ordinary animated object (component 12). This holds what other
/// subsystems register with: the listener array that receives component event 5 for every
/// animation event, and the entry through which animation events arrive.
class CAnimationComponent : public IComponent
{
public:
    static constexpr int kType = 12;
    /// Component event sent to `GetEventListeners()` for each animation event; the data points to
    /// the event's name (a `const char*`).
    static constexpr int kEventAnimationEvent = 5;

    explicit CAnimationComponent(CGameObject* owner) : IComponent(owner) {}

    int GetType() const override { return kType; }
    void Update(int elapsedMs) override {}

    /// An animation event named `name` fired: tells the event listeners.
    void HandleEvents(const char* name);

    /// The receivers of animation events.
    CComponentListenerArray& GetEventListeners() { return m_eventListeners; }

private:
    CComponentListenerArray m_eventListeners;
};
