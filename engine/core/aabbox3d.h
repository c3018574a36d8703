#pragma once

#include "engine/core/line3d.h"
#include "engine/core/vector3d.h"

namespace vitrel
{
namespace core
{

/// An axis-aligned box: the minimum corner then the maximum corner (six floats for float).
/// A default box spans (−1, −1, −1) to (1, 1, 1).
template <class T>
class aabbox3d
{
public:
    constexpr aabbox3d() : MinEdge(-1, -1, -1), MaxEdge(1, 1, 1) {}
    constexpr aabbox3d(const vector3d<T>& min, const vector3d<T>& max) : MinEdge(min), MaxEdge(max) {}
    constexpr explicit aabbox3d(const vector3d<T>& p) : MinEdge(p), MaxEdge(p) {}
    constexpr aabbox3d(T minx, T miny, T minz, T maxx, T maxy, T maxz)
        : MinEdge(minx, miny, minz), MaxEdge(maxx, maxy, maxz)
    {
    }

    bool operator==(const aabbox3d& o) const { return MinEdge == o.MinEdge && MaxEdge == o.MaxEdge; }
    bool operator!=(const aabbox3d& o) const { return !(*this == o); }

    /// Makes the box the single point (x, y, z).
    void reset(T x, T y, T z)
    {
        MaxEdge.set(x, y, z);
        MinEdge = MaxEdge;
    }
    void reset(const vector3d<T>& p)
    {
        MaxEdge = p;
        MinEdge = p;
    }
    void reset(const aabbox3d& box) { *this = box; }

    /// Widens the box to contain p: per axis the maximum is raised first, then the minimum
    /// lowered, so that an inverted (empty) box takes the point on both edges.
    void addInternalPoint(const vector3d<T>& p) { addInternalPoint(p.X, p.Y, p.Z); }
    void addInternalPoint(T x, T y, T z)
    {
        if (x > MaxEdge.X)
            MaxEdge.X = x;
        if (x < MinEdge.X)
            MinEdge.X = x;
        if (y > MaxEdge.Y)
            MaxEdge.Y = y;
        if (y < MinEdge.Y)
            MinEdge.Y = y;
        if (z > MaxEdge.Z)
            MaxEdge.Z = z;
        if (z < MinEdge.Z)
            MinEdge.Z = z;
    }
    /// Widens the box to contain both corners of `b` (the component-wise minimum and maximum).
    void addInternalBox(const aabbox3d& b)
    {
        addInternalPoint(b.MaxEdge);
        addInternalPoint(b.MinEdge);
    }

    vector3d<T> getCenter() const { return (MinEdge + MaxEdge) / T(2); }
    vector3d<T> getExtent() const { return MaxEdge - MinEdge; }
    bool isEmpty() const { return MinEdge == MaxEdge; }

    /// True when p lies inside or on the border.
    bool isPointInside(const vector3d<T>& p) const
    {
        return p.X >= MinEdge.X && p.X <= MaxEdge.X && p.Y >= MinEdge.Y && p.Y <= MaxEdge.Y &&
               p.Z >= MinEdge.Z && p.Z <= MaxEdge.Z;
    }
    /// True when p lies strictly inside.
    bool isPointTotalInside(const vector3d<T>& p) const
    {
        return p.X > MinEdge.X && p.X < MaxEdge.X && p.Y > MinEdge.Y && p.Y < MaxEdge.Y && p.Z > MinEdge.Z &&
               p.Z < MaxEdge.Z;
    }
    /// True when the boxes overlap or touch.
    bool intersectsWithBox(const aabbox3d& o) const
    {
        return MinEdge.X <= o.MaxEdge.X && MinEdge.Y <= o.MaxEdge.Y && MinEdge.Z <= o.MaxEdge.Z &&
               MaxEdge.X >= o.MinEdge.X && MaxEdge.Y >= o.MinEdge.Y && MaxEdge.Z >= o.MinEdge.Z;
    }
    /// True when this box lies completely inside `other`.
    bool isFullInside(const aabbox3d& other) const
    {
        return MinEdge.X >= other.MinEdge.X && MinEdge.Y >= other.MinEdge.Y && MinEdge.Z >= other.MinEdge.Z &&
               MaxEdge.X <= other.MaxEdge.X && MaxEdge.Y <= other.MaxEdge.Y && MaxEdge.Z <= other.MaxEdge.Z;
    }

    /// Swaps coordinates so that MinEdge is the minimum on every axis.
    void repair()
    {
        T t;
        if (MinEdge.X > MaxEdge.X)
        {
            t = MinEdge.X;
            MinEdge.X = MaxEdge.X;
            MaxEdge.X = t;
        }
        if (MinEdge.Y > MaxEdge.Y)
        {
            t = MinEdge.Y;
            MinEdge.Y = MaxEdge.Y;
            MaxEdge.Y = t;
        }
        if (MinEdge.Z > MaxEdge.Z)
        {
            t = MinEdge.Z;
            MinEdge.Z = MaxEdge.Z;
            MaxEdge.Z = t;
        }
    }

    /// Writes the eight corners: index bit 0 selects the maximum X, bit 1 Y, bit 2 Z.
    void getEdges(vector3d<T>* edges) const
    {
        for (int i = 0; i < 8; ++i)
            edges[i].set((i & 1) ? MaxEdge.X : MinEdge.X, (i & 2) ? MaxEdge.Y : MinEdge.Y,
                         (i & 4) ? MaxEdge.Z : MinEdge.Z);
    }

    /// True when the segment meets the box (slab test over the three axes).
    bool intersectsWithLine(const line3d<T>& line) const
    {
        T tNear = 0;
        T tFar = 1;
        return intersectsWithLine_impl_1d(MinEdge.X, MaxEdge.X, line.start.X, line.end.X, tNear, tFar) &&
               intersectsWithLine_impl_1d(MinEdge.Y, MaxEdge.Y, line.start.Y, line.end.Y, tNear, tFar) &&
               intersectsWithLine_impl_1d(MinEdge.Z, MaxEdge.Z, line.start.Z, line.end.Z, tNear, tFar);
    }

    /// One axis of the slab test of the segment from `start` (t = 0) to `end` (t = 1) against
    /// [min, max]: narrows [tNear, tFar] to the part of the segment inside the slab and answers
    /// false when the segment misses the slab or the range becomes empty. Callers start with
    /// tNear = 0 and tFar = 1.
    static bool intersectsWithLine_impl_1d(T min, T max, T start, T end, T& tNear, T& tFar)
    {
        T entry;
        T exit;
        if (start < end)
        {
            if (max < start || end < min)
                return false;
            entry = start < min ? (min - start) / (end - start) : T(0);
            exit = max < end ? (max - start) / (end - start) : T(1);
        }
        else
        {
            if (max < end || start < min)
                return false;
            entry = max < start ? (max - start) / (end - start) : T(0);
            exit = min > end ? (min - start) / (end - start) : T(1);
        }
        if (entry > tNear)
            tNear = entry;
        if (exit < tFar)
            tFar = exit;
        return !(tFar < tNear);
    }

    vector3d<T> MinEdge;
    vector3d<T> MaxEdge;
};

typedef aabbox3d<float> aabbox3df;

} // namespace core
} // namespace vitrel
