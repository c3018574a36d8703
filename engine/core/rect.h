#pragma once

#include "engine/core/dimension2d.h"
#include "engine/core/position2d.h"

namespace vitrel
{
namespace core
{

/// A rectangle: the upper-left corner then the lower-right corner. Both corners belong to the
/// rectangle for the point test.
template <class T>
class rect
{
public:
    constexpr rect() : UpperLeftCorner(0, 0), LowerRightCorner(0, 0) {}
    constexpr rect(T x1, T y1, T x2, T y2) : UpperLeftCorner(x1, y1), LowerRightCorner(x2, y2) {}
    constexpr rect(const position2d<T>& upperLeft, const position2d<T>& lowerRight)
        : UpperLeftCorner(upperLeft), LowerRightCorner(lowerRight)
    {
    }
    constexpr rect(const position2d<T>& pos, const dimension2d<T>& size)
        : UpperLeftCorner(pos), LowerRightCorner(pos.X + size.Width, pos.Y + size.Height)
    {
    }

    /// The rectangle moved by `pos`.
    rect operator+(const position2d<T>& pos) const
    {
        return rect(UpperLeftCorner + pos, LowerRightCorner + pos);
    }
    rect operator-(const position2d<T>& pos) const
    {
        return rect(UpperLeftCorner - pos, LowerRightCorner - pos);
    }
    bool operator==(const rect& o) const
    {
        return UpperLeftCorner == o.UpperLeftCorner && LowerRightCorner == o.LowerRightCorner;
    }
    bool operator!=(const rect& o) const { return !(*this == o); }

    T getWidth() const { return LowerRightCorner.X - UpperLeftCorner.X; }
    T getHeight() const { return LowerRightCorner.Y - UpperLeftCorner.Y; }
    T getArea() const { return getWidth() * getHeight(); }
    dimension2d<T> getSize() const { return dimension2d<T>(getWidth(), getHeight()); }
    position2d<T> getCenter() const
    {
        return position2d<T>((UpperLeftCorner.X + LowerRightCorner.X) / 2,
                             (UpperLeftCorner.Y + LowerRightCorner.Y) / 2);
    }

    /// True when the point lies inside or on the border.
    bool isPointInside(const position2d<T>& p) const
    {
        return UpperLeftCorner.X <= p.X && UpperLeftCorner.Y <= p.Y && LowerRightCorner.X >= p.X &&
               LowerRightCorner.Y >= p.Y;
    }

    /// True when the two rectangles overlap with a non-empty area.
    bool isRectCollided(const rect& o) const
    {
        return LowerRightCorner.Y > o.UpperLeftCorner.Y && UpperLeftCorner.Y < o.LowerRightCorner.Y &&
               LowerRightCorner.X > o.UpperLeftCorner.X && UpperLeftCorner.X < o.LowerRightCorner.X;
    }

    /// Cuts the rectangle down to its overlap with `other`; with no overlap it becomes empty
    /// (zero size at a corner of `other`).
    void clipAgainst(const rect& other)
    {
        if (other.LowerRightCorner.X < LowerRightCorner.X)
            LowerRightCorner.X = other.LowerRightCorner.X;
        if (other.LowerRightCorner.Y < LowerRightCorner.Y)
            LowerRightCorner.Y = other.LowerRightCorner.Y;
        if (other.UpperLeftCorner.X > UpperLeftCorner.X)
            UpperLeftCorner.X = other.UpperLeftCorner.X;
        if (other.UpperLeftCorner.Y > UpperLeftCorner.Y)
            UpperLeftCorner.Y = other.UpperLeftCorner.Y;
        if (UpperLeftCorner.Y > LowerRightCorner.Y)
            UpperLeftCorner.Y = LowerRightCorner.Y;
        if (UpperLeftCorner.X > LowerRightCorner.X)
            UpperLeftCorner.X = LowerRightCorner.X;
    }

    /// Swaps coordinates so that the upper-left corner is the minimum on both axes.
    void repair()
    {
        if (LowerRightCorner.X < UpperLeftCorner.X)
        {
            const T t = LowerRightCorner.X;
            LowerRightCorner.X = UpperLeftCorner.X;
            UpperLeftCorner.X = t;
        }
        if (LowerRightCorner.Y < UpperLeftCorner.Y)
        {
            const T t = LowerRightCorner.Y;
            LowerRightCorner.Y = UpperLeftCorner.Y;
            UpperLeftCorner.Y = t;
        }
    }

    /// True when the lower-right corner is not left of or above the upper-left corner.
    bool isValid() const
    {
        return LowerRightCorner.X >= UpperLeftCorner.X && LowerRightCorner.Y >= UpperLeftCorner.Y;
    }

    /// Grows the rectangle so that it contains the point.
    void addInternalPoint(const position2d<T>& p)
    {
        if (p.X > LowerRightCorner.X)
            LowerRightCorner.X = p.X;
        if (p.Y > LowerRightCorner.Y)
            LowerRightCorner.Y = p.Y;
        if (p.X < UpperLeftCorner.X)
            UpperLeftCorner.X = p.X;
        if (p.Y < UpperLeftCorner.Y)
            UpperLeftCorner.Y = p.Y;
    }

    position2d<T> UpperLeftCorner;
    position2d<T> LowerRightCorner;
};

typedef rect<float> rectf;
typedef rect<int> recti;

} // namespace core
} // namespace vitrel
