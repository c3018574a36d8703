#pragma once

#include "engine/core/position2d.h"
#include "engine/core/vector2d.h"

#include <cstdint>

/// The shell's gesture recogniser as the minigames see it: one finger stroke recorded since the
/// last `Reset`, tested against a straight line or a circle. The application installs its
/// recogniser at start-up; without one no stroke is recorded and nothing matches.
/// Main thread only.
class IGestureServices
{
public:
    /// Turning direction asked of a circle: either way, clockwise or counter-clockwise on screen.
    enum ECircleDir : std::int32_t
    {
        ECD_ANY = 0,
        ECD_CLOCKWISE = 1,
        ECD_COUNTER_CLOCKWISE = 2
    };

    virtual ~IGestureServices() = default;

    /// Forgets the recorded stroke.
    virtual void Reset() = 0;
    /// Adds a screen point to the stroke, `timeStep` ms after the previous one.
    virtual void Update(const vitrel::core::position2d<int>& point, float timeStep) = 0;
    /// The stroke is a closed loop of about `radius` pixels round `centre`, turning as `dir` asks.
    virtual bool MatchCircle(const vitrel::core::position2d<int>& centre, int radius, ECircleDir dir) = 0;
    /// The stroke is one segment at least as long as `stroke`, within 30 degrees of its direction.
    virtual bool MatchLineAnywhere(const vitrel::core::vector2d<float>& stroke) = 0;

    /// The installed recogniser, or null.
    static IGestureServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IGestureServices* services) { s_instance = services; }

private:
    inline static IGestureServices* s_instance = nullptr;
};
