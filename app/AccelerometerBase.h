#pragma once

#include "game/objects/IUpdatable.h"

/// The accelerometer as a per-frame updatable. Readings enter through `moved`; nothing in the game
/// reads them, and this device has no sensor to feed them.
class AccelerometerBase : public IUpdatable
{
public:
    ~AccelerometerBase() override = default;

    /// Keeps no state.
    void update(float elapsedMs) override {}
    /// Receives one reading.
    virtual void moved(float x, float y, float z) {}
};
