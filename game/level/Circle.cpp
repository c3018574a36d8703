/*
 * Approximates an ellipse arc by a chain of straight lines, placing each point from two
 * perpendicular in-plane axes that every call derives anew from the stored normal and the given
 * direction.
 */
#include "game/level/Circle.h"

#include "engine/video/IVideoDriver.h"
#include "engine/video/SColor.h"
#include "game/level/LevelShellServices.h"

#include <cmath>

using vector3df = Circle::vector3df;

Circle::Circle(const vector3df& centre, const vector3df& normal, float radiusAlong, float radiusAcross)
    : m_center(centre), m_normal(normal), m_refDirection(0.0f, 0.0f, 0.0f), m_radiusAlong(radiusAlong),
      m_radiusAcross(radiusAcross)
{
    m_normal.normalize();
}

void Circle::Draw(const vector3df& direction, float angle) const
{
    vitrel::video::IVideoDriver* driver = LEVEL_GetVideoDriver();
    if (driver == nullptr || !std::isfinite(angle))
        return;
    const vitrel::video::SColor white(255, 255, 255, 255);

    // A direction exactly along the normal has no in-plane part: the cross product is zero and
    // every point falls on the centre.
    vector3df across = m_normal.crossProduct(direction);
    across.normalize();
    vector3df along = across.crossProduct(m_normal);
    along.normalize();
    auto pointAt = [&](float theta)
    {
        return m_center + along * (m_radiusAlong * std::cos(theta)) +
               across * (m_radiusAcross * std::sin(theta));
    };

    // Steps of at most π/20 from the end angle back to 0.
    constexpr float kMaxStep = 0.15707964f;
    // For a positive angle the cast rounds down and the loop draws steps + 1 segments, so none is
    // longer than the limit: angle 1 gives 6 steps, hence 7 segments of about 0.143.
    const int steps = static_cast<int>(angle / kMaxStep);
    const bool fullTurn = angle == static_cast<float>(2.0 * M_PI);

    vector3df previous = pointAt(angle);
    if (!fullTurn)
        driver->draw3DLine(previous, m_center, white);
    for (int i = steps; i >= 0; --i)
    {
        const vector3df next = pointAt(static_cast<float>(i) * angle / static_cast<float>(steps + 1));
        driver->draw3DLine(previous, next, white);
        previous = next;
    }
    if (!fullTurn)
        driver->draw3DLine(previous, m_center, white);
}
