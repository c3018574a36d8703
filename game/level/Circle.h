#pragma once

#include "engine/core/vector3d.h"

/// An ellipse or elliptic arc in a plane, drawn in white lines by the debug view.
class Circle
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    /// A circle around `centre` in the plane of `normal` (normalised; a zero normal stays zero),
    /// with its radius along the reference direction and across it; no reference direction yet.
    Circle(const vector3df& centre, const vector3df& normal, float radiusAlong, float radiusAcross);

    /// Draws the arc from `angle` back to 0 around the normal, 0 lying towards `direction`'s
    /// in-plane part, in steps of at most π/20 through the level's video driver, as it is set up;
    /// short of a full turn, closed to a pie slice by lines to the centre. Nothing without a driver.
    void Draw(const vector3df& direction, float angle) const;

    vector3df m_center;
    vector3df m_normal;
    vector3df m_refDirection;
    float m_radiusAlong;
    float m_radiusAcross;
};
