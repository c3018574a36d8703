/*
 * Stores a segment as two points and derives its vector, midpoint and length on each call, so
 * changing an end point needs no update step.
 */
#pragma once

#include "engine/core/vector2d.h"

namespace vitrel
{
namespace core
{

/// A 2D segment, start point then end point.
template <class T>
class line2d
{
public:
    // The default runs from (0, 0) to (1, 1), so it is not a zero-length segment.
    constexpr line2d() : start(0, 0), end(1, 1) {}
    constexpr line2d(T xa, T ya, T xb, T yb) : start(xa, ya), end(xb, yb) {}
    constexpr line2d(const vector2d<T>& s, const vector2d<T>& e) : start(s), end(e) {}

    bool operator==(const line2d& o) const { return start == o.start && end == o.end; }
    bool operator!=(const line2d& o) const { return !(*this == o); }

    // Points from start to end; swapping the ends reverses its sign.
    vector2d<T> getVector() const { return end - start; }
    vector2d<T> getMiddle() const { return (start + end) / T(2); }
    T getLength() const { return start.getDistanceFrom(end); }

    vector2d<T> start;
    vector2d<T> end;
};

typedef line2d<float> line2df;

} // namespace core
} // namespace vitrel
