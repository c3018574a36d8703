/*
 * Carries a coordinate pair by value with component-wise arithmetic, which rect uses to store its
 * corners and shift them.
 */
#pragma once

namespace vitrel
{
namespace core
{

/// A 2D point, x then y; used with int, short and float.
template <class T>
class position2d
{
public:
    constexpr position2d() : X(0), Y(0) {}
    constexpr position2d(T x, T y) : X(x), Y(y) {}

    // For short, each sum is computed as int and converted back by the constructor call.
    position2d operator+(const position2d& o) const { return position2d(X + o.X, Y + o.Y); }
    position2d operator-(const position2d& o) const { return position2d(X - o.X, Y - o.Y); }
    position2d& operator+=(const position2d& o)
    {
        X += o.X;
        Y += o.Y;
        return *this;
    }
    position2d& operator-=(const position2d& o)
    {
        X -= o.X;
        Y -= o.Y;
        return *this;
    }
    // Exact comparison: floats differing only by rounding are unequal, and a NaN coordinate makes
    // a point unequal to itself.
    bool operator==(const position2d& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const position2d& o) const { return !(*this == o); }

    T X;
    T Y;
};

typedef position2d<float> position2df;
typedef position2d<int> position2di;

} // namespace core
} // namespace vitrel
