#pragma once

#include "game/objects/IGyroscopeServices.h"
#include "game/objects/IUpdatable.h"

class GyroscopeControl;

/// The gyroscope as a per-frame updatable: each reading's angle changes are smoothed over the last
/// 7 readings and handed to the one listener. Readings enter through `moved`; this device has no
/// sensor, so the application feeds zeros every frame. Main thread only.
class GyroscopeBase : public IUpdatable, public IGyroscopeServices
{
public:
    static constexpr int kHistorySize = 7;

    ~GyroscopeBase() override = default;

    /// Keeps no state.
    void update(float elapsedMs) override {}
    /// One reading: rates (x, y, z) and orientation angles (a1, a2, a3) in degrees. Computes the
    /// angle changes, each wrapped into [-180, 180) (a change that is not finite counts as 0), adds
    /// (A2, A1, A3 change) to the history, and passes the rates and the history's average to the
    /// listener. An average of A2 alone below 1.3 in magnitude is reported as 0 (sensor drift).
    virtual void moved(float x, float y, float z, float a1, float a2, float a3);

    /// Sets the listener; null clears it. The last registration wins.
    void RegisterForEvents(GyroscopeControl* listener) override { m_listener = listener; }
    GyroscopeControl* getListener() const { return m_listener; }

    /// A change of angle brought into [-180, 180).
    static float WrapAngleChange(float change);

protected:
    float m_rates[3] = {};
    float m_angles[3] = {};
    float m_prevAngles[3] = {};
    float m_history[kHistorySize][3] = {};
    /// Entries held, at most 7, and the slot written next.
    int m_historyCount = 0;
    int m_historyNext = 0;
    GyroscopeControl* m_listener = nullptr;
};
