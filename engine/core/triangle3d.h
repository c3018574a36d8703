#pragma once

#include "engine/core/plane3d.h"
#include "engine/core/vector3d.h"

namespace vitrel
{
namespace core
{

/// A triangle, corners a, b, c (nine floats for float).
template <class T>
class triangle3d
{
public:
    constexpr triangle3d() : pointA(), pointB(), pointC() {}
    constexpr triangle3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
        : pointA(a), pointB(b), pointC(c)
    {
    }

    bool operator==(const triangle3d& o) const
    {
        return pointA == o.pointA && pointB == o.pointB && pointC == o.pointC;
    }
    bool operator!=(const triangle3d& o) const { return !(*this == o); }

    void set(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
    {
        pointA = a;
        pointB = b;
        pointC = c;
    }

    /// The unnormalised normal (b − a) × (c − a).
    vector3d<T> getNormal() const { return (pointB - pointA).crossProduct(pointC - pointA); }

    plane3d<T> getPlane() const { return plane3d<T>(pointA, pointB, pointC); }

    /// True when the triangle faces against `lookDirection` (or is seen edge-on).
    bool isFrontFacing(const vector3d<T>& lookDirection) const
    {
        vector3d<T> n = getNormal();
        n.normalize();
        return n.dotProduct(lookDirection) <= T(0);
    }

    /// True when a point of the triangle's plane lies inside the triangle or on its border.
    bool isPointInside(const vector3d<T>& p) const
    {
        return isOnSameSide(p, pointA, pointB, pointC) && isOnSameSide(p, pointB, pointA, pointC) &&
               isOnSameSide(p, pointC, pointA, pointB);
    }

    /// True when p1 and p2 lie on the same side of the line through a and b, within the plane
    /// they span; a point on the line counts as the same side.
    static bool isOnSameSide(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& a,
                             const vector3d<T>& b)
    {
        const vector3d<T> e = b - a;
        const vector3d<T> c1 = e.crossProduct(p1 - a);
        const vector3d<T> c2 = e.crossProduct(p2 - a);
        return c1.dotProduct(c2) >= T(0);
    }

    vector3d<T> pointA;
    vector3d<T> pointB;
    vector3d<T> pointC;
};

typedef triangle3d<float> triangle3df;

} // namespace core
} // namespace vitrel
