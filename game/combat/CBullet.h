#pragma once

#include "engine/core/vector3d.h"

/// The flight of a bullet or projectile: a straight line between two points at a constant speed,
/// counted in whole milliseconds, with an optional gravity and a constant extra velocity. Units:
/// world units, ms; velocities in world units per ms. Every field is zero after construction.
/// Game thread only.
class CBullet
{
public:
    CBullet() = default;
    virtual ~CBullet() = default;

    /// Starts a flight from `start` towards `end` at `speed` world units per second. The distance
    /// is taken as at least 0.01. A speed that is not above 0 (or not a number) gives a flight
    /// that ends at the next step without moving (logged).
    void Launch(const vitrel::core::vector3d<float>& start, const vitrel::core::vector3d<float>& end,
                bool noHitTest, float speed, vitrel::core::vector3d<float> extraVelocity, float gravity,
                int timestamp, float damage);
    /// One step of at most `ms`: false, nothing changed, when the flight was already over.
    bool UpdateBullet(int ms);
    /// Advances the flight by the smaller of `ms` and the time left in one piece, gravity applied
    /// as a parabola; the previous position becomes the new one and the time stamp stays.
    void SkipTime(int ms);

    vitrel::core::vector3d<float> direction{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> position{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> previousPosition{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> extraVelocity{0.0f, 0.0f, 0.0f};
    /// `direction` × `speedPerMs`; gravity lowers its Z part.
    vitrel::core::vector3d<float> stepVelocity{0.0f, 0.0f, 0.0f};
    float speedPerMs = 0.0f;
    /// Flight time left, ms.
    int remainingMs = 0;
    bool noHitTest = false;
    /// Lowering of the Z velocity per ms, per ms.
    float gravity = 0.0f;
    /// The launch's time stamp, advanced by every step.
    int timestamp = 0;
    float damage = 0.0f;
};
