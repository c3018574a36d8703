#pragma once

#include "engine/core/vector3d.h"

namespace vitrel
{
namespace core
{

/// A 3D segment, start point then end point (six floats for float).
template <class T>
class line3d
{
public:
    constexpr line3d() : start(0, 0, 0), end(1, 1, 1) {}
    constexpr line3d(T xa, T ya, T za, T xb, T yb, T zb) : start(xa, ya, za), end(xb, yb, zb) {}
    constexpr line3d(const vector3d<T>& s, const vector3d<T>& e) : start(s), end(e) {}

    bool operator==(const line3d& o) const { return start == o.start && end == o.end; }
    bool operator!=(const line3d& o) const { return !(*this == o); }

    void setLine(const vector3d<T>& s, const vector3d<T>& e)
    {
        start = s;
        end = e;
    }

    vector3d<T> getVector() const { return end - start; }
    vector3d<T> getMiddle() const { return (start + end) / T(2); }
    T getLength() const { return start.getDistanceFrom(end); }
    T getLengthSQ() const { return start.getDistanceFromSQ(end); }

    /// The point of the segment nearest to `p` (the segment is clamped at both ends).
    vector3d<T> getClosestPoint(const vector3d<T>& p) const
    {
        const vector3d<T> v = end - start;
        const T lenSQ = v.getLengthSQ();
        if (lenSQ == 0)
            return start;
        const T t = (p - start).dotProduct(v) / lenSQ;
        if (t <= 0)
            return start;
        if (t >= 1)
            return end;
        return start + v * t;
    }

    vector3d<T> start;
    vector3d<T> end;
};

typedef line3d<float> line3df;

} // namespace core
} // namespace vitrel
