#pragma once

#include "engine/core/rect.h"
#include "game/objects/GyroscopeControl.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <list>

/// The full-screen look control (event id 5): every finger dragging over it turns the view by
/// twice its movement, through `EvStickMove` (id 10) on the global event manager. It is also the
/// gyroscope listener of the HUD, passing readings on as `EvAcceleration` (id 15). It has no clip.
/// The HUD's touch routing, or a screen using it as a drag surface, feeds it the finger positions.
class RotateJoystick : public FlashEventableObject, public GyroscopeControl
{
public:
    /// One finger being followed: its touch id and where it was last seen, screen pixels.
    struct SimpleEvent
    {
        int touchId;
        int x;
        int y;
    };

    static constexpr int EVENT_ID = 5;
    /// A gyroscope reading must move further than this to replace the stored one.
    static constexpr double GYRO_THRESHOLD = 0.02;

    /// Event id 5, the whole screen (0, 0, screen width, screen height) as its bounds, no finger.
    RotateJoystick();
    ~RotateJoystick() override = default;

    void Move(int /*x*/, int /*y*/) override {}
    /// Inside the bounds, edges included.
    bool IsPointIn(int x, int y) const override;
    void Update() override {}
    void SetPos(int /*x*/, int /*y*/) override {}
    /// The screen centre.
    vitrel::core::position2d<int> GetPos() const override;

    /// A finger is down at, or moved to, (x, y). A finger already followed raises
    /// `RaiseMoveEvent(int(2 × Δx), int(2 × Δy))` from its last position, which becomes (x, y),
    /// and raises nothing when it is still there; a new finger is only anchored there and raises
    /// nothing.
    void AttachMoveEvent(int touchId, int x, int y);
    /// Stops following every record of that finger.
    void DettachMoveEvent(int touchId);
    /// Queues `EvStickMove` (id 10) with (dx, dy) as floats on the global event manager.
    void RaiseMoveEvent(int dx, int dy);

    /// A gyroscope reading. Each of the first three values replaces the stored one only when it
    /// differs from it by more than 0.02; then, while this control is the event manager's widget
    /// of event id 5, `EvAcceleration` id 15 is raised at once with the three stored values and
    /// the other three as received.
    void onEvent(float x, float y, float z, float m0, float m1, float m2) override;

    /// The fingers followed, oldest first.
    const std::list<SimpleEvent>& GetMoveEvents() const { return m_moveEvents; }
    /// The stored gyroscope reading `i` (0 to 2).
    float GetGyroReading(int i) const { return m_gyro[i]; }

private:
    float m_gyro[3] = {0.f, 0.f, 0.f};
    vitrel::core::rect<int> m_bounds;
    std::list<SimpleEvent> m_moveEvents;
};
