#pragma once

#include "engine/core/position2d.h"
#include "engine/core/vector2d.h"
#include "game/ui/hud/IGestureServices.h"

#include <cstdint>
#include <vector>

/// Recognises two touch gestures over the path of the finger that is down: a straight stroke in a
/// given direction and a circle round a given point in a given turning direction. The path is
/// resampled into points 20 pixels apart. Directions are whole degrees counter-clockwise from the
/// positive x axis, the screen's y axis pointing down, from -180 to 180. One instance, made by the
/// application at start-up, reached through `Singleton` and installed as the gesture services the
/// minigames use. Main thread only.
class CGesture : public IGestureServices
{
public:
    /// One resampled point and its time since the path started.
    struct SPoint
    {
        std::int32_t x;
        std::int32_t y;
        float time;
    };

    /// Becomes `Singleton` and the installed gesture services.
    CGesture();
    /// Clears `Singleton` and the services when they are this object.
    ~CGesture() override;

    CGesture(const CGesture&) = delete;
    CGesture& operator=(const CGesture&) = delete;

    /// Adds a touch point `dt` after the previous one. The first point of a path is stored as it
    /// is; later ones store the points 20, 40, ... pixels along the way from the last stored point
    /// toward it (a slow finger stores nothing until it is 20 pixels away). `dt` always counts.
    void Update(const vitrel::core::position2d<int>& point, float dt) override;
    /// Starts a new path. The bounding box stays; the next point sets it again.
    void Reset() override;
    /// Whether the path is a closed circle round `centre` (ignored when a coordinate is 0) with the
    /// radius (ignored when not above 0 after the screen's enlargement) turning as `dir` asks.
    bool MatchCircle(const vitrel::core::position2d<int>& centre, int radius, ECircleDir dir) override;
    /// Whether the path is one straight segment at least as long as `stroke` and within 30 degrees
    /// of its direction.
    bool MatchLineAnywhere(const vitrel::core::vector2d<float>& stroke) override;

    const std::vector<SPoint>& getPoints() const { return m_points; }
    /// The path simplified by the last line test: its start, its corners and its end.
    const std::vector<vitrel::core::vector2d<float>>& getVertices() const { return m_vertices; }
    float getTotalTime() const { return m_totalTime; }

    /// Direction of a segment (dx, dy) in whole degrees, truncated toward zero; a segment pointing
    /// straight left gives -180.
    static std::int32_t Direction(float dx, float dy);
    /// The later direction minus the earlier, brought into -179 ... 180.
    static std::int32_t Turn(std::int32_t earlier, std::int32_t later);

    static CGesture* Singleton;

private:
    void widenBox(std::int32_t x, std::int32_t y);
    /// Rebuilds the path, angles, turns, vertices, lengths and directions from the points.
    void analyse();

    float m_totalTime = 0.f;
    std::int32_t m_minX = 0;
    std::int32_t m_minY = 0;
    std::int32_t m_maxX = 0;
    std::int32_t m_maxY = 0;
    std::vector<SPoint> m_points;
    std::vector<vitrel::core::vector2d<float>> m_path;
    std::vector<std::int32_t> m_angles;
    std::vector<std::int32_t> m_turns;
    std::vector<vitrel::core::vector2d<float>> m_vertices;
    std::vector<std::int32_t> m_lengths;
    std::vector<std::int32_t> m_directions;
};

/// True when (ax - bx)^2 + (ay - by)^2 <= distance^2.
bool pointNear(const vitrel::core::position2d<int>& a, const vitrel::core::position2d<int>& b, int distance);
