#pragma once

#include "app/GyroscopeBase.h"

/// The game's one gyroscope, made by the application at start-up.
class GyroscopeIPhone : public GyroscopeBase
{
public:
    /// Becomes `Singleton` and the installed gyroscope service; no history, zero angles, no listener.
    GyroscopeIPhone();
    /// Clears `Singleton` and the service when they are this object.
    ~GyroscopeIPhone() override;

    GyroscopeIPhone(const GyroscopeIPhone&) = delete;
    GyroscopeIPhone& operator=(const GyroscopeIPhone&) = delete;

    static GyroscopeIPhone* Singleton;
};
