#pragma once

#include "engine/core/vector3d.h"
#include "game/level/Sphere.h"

/// The point `d` of segment ab closest to `c`, at parameter `t` in [0, 1] (the division is made
/// only for an interior point).
void ClosestPointPointSegment(const vitrel::core::vector3d<float>& a, const vitrel::core::vector3d<float>& b,
                              const vitrel::core::vector3d<float>& c, float& t,
                              vitrel::core::vector3d<float>& d);

/// The closest points `c1` = p1 + s·(q1 − p1) and `c2` = p2 + t·(q2 − p2) of segments p1q1 and p2q2;
/// returns their squared distance. A segment of squared length at most 0.001 counts as a point;
/// parallel segments take s = 0.
float ClosestPointSegmentSegment(const vitrel::core::vector3d<float>& p1,
                                 const vitrel::core::vector3d<float>& q1,
                                 const vitrel::core::vector3d<float>& p2,
                                 const vitrel::core::vector3d<float>& q2, float& s, float& t,
                                 vitrel::core::vector3d<float>& c1, vitrel::core::vector3d<float>& c2);

/// Every point within a radius of the segment from A to B: an actor's hit volume, or a ray handed
/// over with its width.
struct Capsule
{
    using vector3df = vitrel::core::vector3d<float>;

    Capsule() = default;
    Capsule(const vector3df& a, const vector3df& b, float radius) : m_a(a), m_b(b), m_radius(radius) {}

    /// Whether the capsules overlap or touch (axes at most the radius sum apart).
    bool TestCapsuleIntersection(const Capsule& other) const;
    /// As above; `axisPoint` is the closest point of this capsule's axis and `contactPoint` lies
    /// on the other capsule's closest axis point moved towards it by half the other's radius (the
    /// axis point itself when that is nearer).
    bool TestCapsuleIntersection(const Capsule& other, vector3df& axisPoint, vector3df& contactPoint) const;
    /// Whether the sphere overlaps the capsule (touching does not count); `axisPoint` is the point
    /// of the axis closest to the sphere's centre.
    bool TestSphereIntersection(const Sphere& sphere, vector3df& axisPoint) const;
    /// As above; `contactPoint` lies on the sphere's centre moved towards the axis point by half the
    /// sphere's radius (the axis point itself when that is nearer).
    bool TestSphereIntersection(const Sphere& sphere, vector3df& axisPoint, vector3df& contactPoint) const;

    vector3df m_a;
    vector3df m_b;
    float m_radius = 0.0f;
};
