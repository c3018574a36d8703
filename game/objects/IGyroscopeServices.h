#pragma once

class GyroscopeControl;

/// The device's gyroscope as the game sees it: a service that hands its smoothed readings to one
/// listener. The application installs it when it makes its gyroscope and removes it when that goes;
/// while none is installed the device has no gyroscope. Main thread only.
class IGyroscopeServices
{
public:
    virtual ~IGyroscopeServices() = default;

    /// Sets the one listener (null clears it); the last registration wins.
    virtual void RegisterForEvents(GyroscopeControl* listener) = 0;

    /// The installed gyroscope, or null.
    static IGyroscopeServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IGyroscopeServices* services) { s_instance = services; }

private:
    inline static IGyroscopeServices* s_instance = nullptr;
};
