/*
 * Finds the closest points between points and segments, and builds the capsule overlap tests on
 * them. A capsule is a segment with a radius, so each test compares the squared distance between
 * closest points with the squared sum of the radii. Output points are written on a miss too.
 */
#include "game/level/Capsule.h"

#include <algorithm>

using vector3df = vitrel::core::vector3d<float>;

namespace
{

/// Below this squared length a segment counts as a point.
constexpr float kDegenerate = 0.001f;

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void ClosestPointPointSegment(const vector3df& a, const vector3df& b, const vector3df& c, float& t,
                              vector3df& d)
{
    const vector3df ab = b - a;
    const float w = (c - a).dotProduct(ab);
    // Also catches a zero-length segment, where w is 0, so the division below never meets a zero
    // lengthSq.
    if (w <= 0.0f)
    {
        t = 0.0f;
        d = a;
        return;
    }
    const float lengthSq = ab.dotProduct(ab);
    if (w >= lengthSq)
    {
        t = 1.0f;
        d = b;
        return;
    }
    // With a at 0, b at 10 and c at 4 along one axis, w is 40 and lengthSq 100, so t is 0.4.
    t = w / lengthSq;
    d = a + ab * t;
}

float ClosestPointSegmentSegment(const vector3df& p1, const vector3df& q1, const vector3df& p2,
                                 const vector3df& q2, float& s, float& t, vector3df& c1, vector3df& c2)
{
    const vector3df d1 = q1 - p1;
    const vector3df d2 = q2 - p2;
    const vector3df r = p1 - p2;
    const float a = d1.dotProduct(d1);
    const float e = d2.dotProduct(d2);
    const float f = d2.dotProduct(r);
    if (a <= kDegenerate)
    {
        s = 0.0f;
        t = (e <= kDegenerate || f / e < 0.0f) ? 0.0f : std::min(f / e, 1.0f);
    }
    else
    {
        const float c = d1.dotProduct(r);
        if (e <= kDegenerate)
        {
            t = 0.0f;
            s = clamp01(-c / a);
        }
        else
        {
            const float b = d1.dotProduct(d2);
            const float denom = a * e - b * b;
            // This is the closest point between the two infinite lines, clamped to the first
            // segment. A zero denom means they are parallel, and s then starts from p1.
            s = denom != 0.0f ? clamp01((b * f - c * e) / denom) : 0.0f;
            const float tnom = b * s + f;
            // tnom is t times e, so the range test needs no division. When t has to be clamped, s
            // is worked out again for that end of the second segment.
            if (tnom < 0.0f)
            {
                t = 0.0f;
                s = clamp01(-c / a);
            }
            else if (tnom > e)
            {
                t = 1.0f;
                s = clamp01((b - c) / a);
            }
            else
                t = tnom / e;
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).getLengthSQ();
}

bool Capsule::TestCapsuleIntersection(const Capsule& other) const
{
    vector3df axisPoint;
    vector3df contactPoint;
    return TestCapsuleIntersection(other, axisPoint, contactPoint);
}

bool Capsule::TestCapsuleIntersection(const Capsule& other, vector3df& axisPoint,
                                      vector3df& contactPoint) const
{
    float s = 0.0f;
    float t = 0.0f;
    vector3df otherPoint;
    const float distanceSq =
        ClosestPointSegmentSegment(m_a, m_b, other.m_a, other.m_b, s, t, axisPoint, otherPoint);
    const float reach = m_radius + other.m_radius;
    const float half = other.m_radius * 0.5f;
    const vector3df towards = axisPoint - otherPoint;
    // The contact point lies half of the other radius from otherPoint towards this axis, or at
    // axisPoint if that is nearer. With radius 2 and axes 5 apart, it is 1 from otherPoint.
    if (half * half > towards.getLengthSQ())
        contactPoint = axisPoint;
    else
    {
        vector3df direction = towards;
        contactPoint = otherPoint + direction.normalize() * half;
    }
    return distanceSq <= reach * reach;
}

bool Capsule::TestSphereIntersection(const Sphere& sphere, vector3df& axisPoint) const
{
    float t = 0.0f;
    ClosestPointPointSegment(m_a, m_b, sphere.m_center, t, axisPoint);
    const float reach = m_radius + sphere.m_radius;
    // Strict, so a sphere that just touches does not count, whereas the capsule test accepts exact
    // contact.
    return reach * reach > (sphere.m_center - axisPoint).getLengthSQ();
}

bool Capsule::TestSphereIntersection(const Sphere& sphere, vector3df& axisPoint,
                                     vector3df& contactPoint) const
{
    const bool hit = TestSphereIntersection(sphere, axisPoint);
    const float half = sphere.m_radius * 0.5f;
    const vector3df towards = axisPoint - sphere.m_center;
    if (half * half > towards.getLengthSQ())
        contactPoint = axisPoint;
    else
    {
        vector3df direction = towards;
        contactPoint = sphere.m_center + direction.normalize() * half;
    }
    return hit;
}
