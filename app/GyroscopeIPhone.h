#pragma once

#include "app/GyroscopeBase.h"

/// The game's one gyroscope, made by the application at start-up.
class GyroscopeIPhone : public GyroscopeBase
{
public:
    /// Becomes `Singleton`; no history, zero angles, no listener.
    GyroscopeIPhone();
    /// Clears `Singleton` when it is this object.
    ~GyroscopeIPhone() override;

    GyroscopeIPhone(const GyroscopeIPhone&) = delete;
    GyroscopeIPhone& operator=(const GyroscopeIPhone&) = delete;

    static GyroscopeIPhone* Singleton;
};
