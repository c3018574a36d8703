#pragma once

#include "game/objects/EventManager.h"
#include "game/objects/IUpdatable.h"

/// The process-wide event manager, flushed once per frame as an updatable. `Singleton` points to
/// the one instance while it exists.
class GlobalEventManager : public EventManager, public IUpdatable
{
public:
    GlobalEventManager();
    ~GlobalEventManager() override;

    /// Flushes the manager (`UpdateEvents`).
    void update(float elapsedMs) override;

    static GlobalEventManager* Singleton;
};
