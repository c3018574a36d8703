#pragma once

#include "engine/core/vector3d.h"

#include <cmath>

namespace vitrel
{
namespace core
{

/// A plane as a normal and a distance D: a point p lies on it when Normal · p + D = 0.
template <class T>
class plane3d
{
public:
    constexpr plane3d() : Normal(0, 1, 0), D(0) {}
    constexpr plane3d(const vector3d<T>& normal, T d) : Normal(normal), D(d) {}
    plane3d(const vector3d<T>& point, const vector3d<T>& normal) { setPlane(point, normal); }
    plane3d(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& p3) { setPlane(p1, p2, p3); }

    bool operator==(const plane3d& o) const { return D == o.D && Normal == o.Normal; }
    bool operator!=(const plane3d& o) const { return !(*this == o); }

    /// The plane through `point` with the given normal.
    void setPlane(const vector3d<T>& point, const vector3d<T>& normal)
    {
        Normal = normal;
        D = -point.dotProduct(normal);
    }

    /// The plane through three points, its normal (p2 − p1) × (p3 − p1) normalised.
    void setPlane(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& p3)
    {
        Normal = (p2 - p1).crossProduct(p3 - p1);
        Normal.normalize();
        D = -p1.dotProduct(Normal);
    }

    /// Signed distance Normal · p + D (a true distance when the normal has unit length).
    T getDistanceTo(const vector3d<T>& p) const { return Normal.dotProduct(p) + D; }

    /// Meets the line through `linePoint` with direction `lineVect`: false when they are
    /// parallel, else writes p + d · (−(Normal · p + D) / (Normal · d)).
    bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                 vector3d<T>& outIntersection) const
    {
        const T t2 = Normal.dotProduct(lineVect);
        if (t2 == 0)
            return false;
        const T t = -(Normal.dotProduct(linePoint) + D) / t2;
        outIntersection = linePoint + (lineVect * t);
        return true;
    }

    /// The line common to this plane and `other`: false when the planes are (nearly) parallel,
    /// else a point of the line and its direction Normal × other.Normal.
    bool getIntersectionWithPlane(const plane3d& other, vector3d<T>& outLinePoint,
                                  vector3d<T>& outLineVect) const
    {
        // The point is the combination of both normals that lies on both planes; solving that
        // 2×2 system needs the normals' squared lengths (they equal the lengths only for unit
        // normals).
        const T fn00 = Normal.getLengthSQ();
        const T fn01 = Normal.dotProduct(other.Normal);
        const T fn11 = other.Normal.getLengthSQ();
        const double det = static_cast<double>(fn00) * fn11 - static_cast<double>(fn01) * fn01;
        if (std::fabs(det) < ROUNDING_ERROR_f64)
            return false;
        const double invdet = 1.0 / det;
        const double fc0 = (fn11 * -D + fn01 * other.D) * invdet;
        const double fc1 = (fn00 * -other.D + fn01 * D) * invdet;
        outLineVect = Normal.crossProduct(other.Normal);
        outLinePoint = Normal * static_cast<T>(fc0) + other.Normal * static_cast<T>(fc1);
        return true;
    }

    /// The point common to three planes: this plane's line with `o1`, met by `o2`.
    bool getIntersectionWithPlanes(const plane3d& o1, const plane3d& o2, vector3d<T>& outPoint) const
    {
        vector3d<T> linePoint, lineVect;
        if (getIntersectionWithPlane(o1, linePoint, lineVect))
            return o2.getIntersectionWithLine(linePoint, lineVect, outPoint);
        return false;
    }

    vector3d<T> Normal;
    T D;
};

typedef plane3d<float> plane3df;

} // namespace core
} // namespace vitrel
