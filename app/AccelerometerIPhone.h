#pragma once

#include "app/AccelerometerBase.h"

/// The game's one accelerometer, made by the application at start-up.
class AccelerometerIPhone : public AccelerometerBase
{
public:
    /// Becomes `Singleton`.
    AccelerometerIPhone();
    /// Clears `Singleton` when it is this object.
    ~AccelerometerIPhone() override;

    AccelerometerIPhone(const AccelerometerIPhone&) = delete;
    AccelerometerIPhone& operator=(const AccelerometerIPhone&) = delete;

    /// Passes the reading on with all three axes negated.
    void moved(float x, float y, float z) override;

    static AccelerometerIPhone* Singleton;
};
