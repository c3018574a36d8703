#pragma once

#include "engine/core/vitrelMath.h"

#include <cmath>
#include <type_traits>

namespace vitrel
{
namespace core
{

/// A 2D vector, x then y; used with float and with int for screen coordinates.
template <class T>
class vector2d
{
public:
    constexpr vector2d() : X(0), Y(0) {}
    constexpr vector2d(T x, T y) : X(x), Y(y) {}
    constexpr explicit vector2d(T n) : X(n), Y(n) {}

    vector2d operator-() const { return vector2d(-X, -Y); }
    vector2d operator+(const vector2d& o) const { return vector2d(X + o.X, Y + o.Y); }
    vector2d operator-(const vector2d& o) const { return vector2d(X - o.X, Y - o.Y); }
    vector2d operator*(const vector2d& o) const { return vector2d(X * o.X, Y * o.Y); }
    vector2d operator/(const vector2d& o) const { return vector2d(X / o.X, Y / o.Y); }
    vector2d operator*(T s) const { return vector2d(X * s, Y * s); }
    vector2d operator/(T s) const { return vector2d(X / s, Y / s); }
    vector2d& operator+=(const vector2d& o)
    {
        X += o.X;
        Y += o.Y;
        return *this;
    }
    vector2d& operator-=(const vector2d& o)
    {
        X -= o.X;
        Y -= o.Y;
        return *this;
    }
    vector2d& operator*=(T s)
    {
        X *= s;
        Y *= s;
        return *this;
    }
    vector2d& operator/=(T s)
    {
        X /= s;
        Y /= s;
        return *this;
    }

    /// Exact component-wise comparison.
    bool operator==(const vector2d& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const vector2d& o) const { return !(*this == o); }
    /// Component-wise comparison within a tolerance.
    bool equals(const vector2d& o, T tolerance) const
    {
        return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance);
    }

    vector2d& set(T x, T y)
    {
        X = x;
        Y = y;
        return *this;
    }

    T getLength() const { return static_cast<T>(std::sqrt(X * X + Y * Y)); }
    T getLengthSQ() const { return X * X + Y * Y; }
    T dotProduct(const vector2d& o) const { return X * o.X + Y * o.Y; }
    T getDistanceFrom(const vector2d& o) const { return (*this - o).getLength(); }
    T getDistanceFromSQ(const vector2d& o) const { return (*this - o).getLengthSQ(); }

    /// Scales to unit length; a zero vector stays unchanged. Returns the vector itself.
    vector2d& normalize()
    {
        const T len = X * X + Y * Y;
        if (len == 0)
            return *this;
        if constexpr (std::is_floating_point<T>::value)
        {
            const T inv = T(1) / std::sqrt(len);
            X *= inv;
            Y *= inv;
        }
        else
        {
            const double inv = 1.0 / std::sqrt(static_cast<double>(len));
            X = static_cast<T>(X * inv);
            Y = static_cast<T>(Y * inv);
        }
        return *this;
    }

    /// Turns the point counter-clockwise by `degrees` about `centre`. Sine and cosine are taken
    /// in double precision and rounded to T; the rest is computed in T.
    vector2d& rotateBy(double degrees, const vector2d& centre = vector2d())
    {
        const double a = degrees * DEGTORAD64;
        const T cs = static_cast<T>(std::cos(a));
        const T sn = static_cast<T>(std::sin(a));
        const T dx = X - centre.X;
        const T dy = Y - centre.Y;
        X = dx * cs - dy * sn + centre.X;
        Y = dy * cs + dx * sn + centre.Y;
        return *this;
    }

    /// Angle in degrees in [0, 360), clockwise on screen: (1, 0) is 0, (0, -1) is 90,
    /// (-1, 0) is 180 and (0, 1) is 270.
    double getAngle() const
    {
        if (Y == 0)
            return X < 0 ? 180.0 : 0.0;
        if (X == 0)
            return Y < 0 ? 90.0 : 270.0;
        const double x = static_cast<double>(X);
        const double y = static_cast<double>(Y);
        const double d = y / std::sqrt(x * x + y * y);
        const double t = std::atan(std::sqrt(1.0 - d * d) / d) * RADTODEG64;
        if (X > 0 && Y > 0)
            return t + 270.0;
        if (X > 0 && Y < 0)
            return t + 90.0;
        if (X < 0 && Y < 0)
            return 90.0 - t;
        return 270.0 - t;
    }

    T X;
    T Y;
};

/// Scalar times vector; an int scalar is converted to the vector's component type first.
template <class S, class T, class = std::enable_if_t<std::is_arithmetic<S>::value>>
inline vector2d<T> operator*(S s, const vector2d<T>& v)
{
    return vector2d<T>(static_cast<T>(s) * v.X, static_cast<T>(s) * v.Y);
}

typedef vector2d<float> vector2df;
typedef vector2d<int> vector2di;

} // namespace core
} // namespace vitrel
