#pragma once

/// The base of objects that take smoothed gyroscope readings (the HUD's look control). At most one
/// control listens at a time. The gyroscope is reached through `IGyroscopeServices`.
class GyroscopeControl
{
public:
    GyroscopeControl() = default;
    /// Clears the gyroscope's listener, whichever control it is.
    virtual ~GyroscopeControl();

    GyroscopeControl(const GyroscopeControl&) = delete;
    GyroscopeControl& operator=(const GyroscopeControl&) = delete;

    /// One smoothed reading: three rates and the averaged changes of the angles A2, A1, A3.
    virtual void onEvent(float /*x*/, float /*y*/, float /*z*/, float /*m0*/, float /*m1*/, float /*m2*/) {}
    /// When the gyroscope exists: makes this control its listener (`on`) or clears the listener,
    /// then raises at once an `EvAcceleration` with all six values 0. Nothing without a gyroscope.
    virtual void UseGyroscope(bool on);
};
