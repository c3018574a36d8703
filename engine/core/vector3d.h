#pragma once

#include "engine/core/vitrelMath.h"

#include <cmath>
#include <type_traits>

namespace vitrel
{
namespace core
{

/// A 3D vector, x, y, z in this order (12 bytes for float).
template <class T>
class vector3d
{
public:
    constexpr vector3d() : X(0), Y(0), Z(0) {}
    constexpr vector3d(T x, T y, T z) : X(x), Y(y), Z(z) {}
    constexpr explicit vector3d(T n) : X(n), Y(n), Z(n) {}

    vector3d operator-() const { return vector3d(-X, -Y, -Z); }
    vector3d operator+(const vector3d& o) const { return vector3d(X + o.X, Y + o.Y, Z + o.Z); }
    vector3d operator-(const vector3d& o) const { return vector3d(X - o.X, Y - o.Y, Z - o.Z); }
    vector3d operator*(const vector3d& o) const { return vector3d(X * o.X, Y * o.Y, Z * o.Z); }
    vector3d operator/(const vector3d& o) const { return vector3d(X / o.X, Y / o.Y, Z / o.Z); }
    vector3d operator*(T s) const { return vector3d(X * s, Y * s, Z * s); }
    vector3d operator/(T s) const { return vector3d(X / s, Y / s, Z / s); }
    vector3d& operator+=(const vector3d& o)
    {
        X += o.X;
        Y += o.Y;
        Z += o.Z;
        return *this;
    }
    vector3d& operator-=(const vector3d& o)
    {
        X -= o.X;
        Y -= o.Y;
        Z -= o.Z;
        return *this;
    }
    vector3d& operator*=(const vector3d& o)
    {
        X *= o.X;
        Y *= o.Y;
        Z *= o.Z;
        return *this;
    }
    vector3d& operator*=(T s)
    {
        X *= s;
        Y *= s;
        Z *= s;
        return *this;
    }
    vector3d& operator/=(T s)
    {
        X /= s;
        Y /= s;
        Z /= s;
        return *this;
    }

    /// Exact component-wise comparison.
    bool operator==(const vector3d& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
    bool operator!=(const vector3d& o) const { return !(*this == o); }
    /// Component-wise comparison within a tolerance.
    bool equals(const vector3d& o, T tolerance) const
    {
        return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance) &&
               core::equals(Z, o.Z, tolerance);
    }

    vector3d& set(T x, T y, T z)
    {
        X = x;
        Y = y;
        Z = z;
        return *this;
    }

    T getLength() const { return static_cast<T>(std::sqrt(X * X + Y * Y + Z * Z)); }
    T getLengthSQ() const { return X * X + Y * Y + Z * Z; }
    T dotProduct(const vector3d& o) const { return X * o.X + Y * o.Y + Z * o.Z; }
    vector3d crossProduct(const vector3d& p) const
    {
        return vector3d(Y * p.Z - Z * p.Y, Z * p.X - X * p.Z, X * p.Y - Y * p.X);
    }
    T getDistanceFrom(const vector3d& o) const { return (*this - o).getLength(); }
    T getDistanceFromSQ(const vector3d& o) const { return (*this - o).getLengthSQ(); }

    /// Scales to unit length by 1 / sqrt(x² + y² + z²); a zero vector stays unchanged.
    /// Returns the vector itself.
    vector3d& normalize()
    {
        const T len = X * X + Y * Y + Z * Z;
        if (len == 0)
            return *this;
        if constexpr (std::is_floating_point<T>::value)
        {
            const T inv = T(1) / std::sqrt(len);
            X *= inv;
            Y *= inv;
            Z *= inv;
        }
        else
        {
            const double inv = 1.0 / std::sqrt(static_cast<double>(len));
            X = static_cast<T>(X * inv);
            Y = static_cast<T>(Y * inv);
            Z = static_cast<T>(Z * inv);
        }
        return *this;
    }

    /// Turns the point about the axis through `centre` parallel to Z (the XY plane),
    /// counter-clockwise seen from +Z. Sine and cosine are taken in double precision and
    /// rounded to T; the rest is computed in T.
    void rotateXYBy(double degrees, const vector3d& centre = vector3d())
    {
        rotatePair(degrees, X, Y, centre.X, centre.Y);
    }
    /// The same in the XZ plane: a positive angle turns +X towards +Z.
    void rotateXZBy(double degrees, const vector3d& centre = vector3d())
    {
        rotatePair(degrees, X, Z, centre.X, centre.Z);
    }
    /// The same in the YZ plane: a positive angle turns +Y towards +Z.
    void rotateYZBy(double degrees, const vector3d& centre = vector3d())
    {
        rotatePair(degrees, Y, Z, centre.Y, centre.Z);
    }

    T X;
    T Y;
    T Z;

private:
    static void rotatePair(double degrees, T& u, T& v, T cu, T cv)
    {
        const double a = degrees * DEGTORAD64;
        const T cs = static_cast<T>(std::cos(a));
        const T sn = static_cast<T>(std::sin(a));
        const T du = u - cu;
        const T dv = v - cv;
        u = du * cs - dv * sn + cu;
        v = dv * cs + du * sn + cv;
    }
};

/// Scalar times vector; an int scalar is converted to the vector's component type first.
template <class S, class T, class = std::enable_if_t<std::is_arithmetic<S>::value>>
inline vector3d<T> operator*(S s, const vector3d<T>& v)
{
    return vector3d<T>(static_cast<T>(s) * v.X, static_cast<T>(s) * v.Y, static_cast<T>(s) * v.Z);
}

typedef vector3d<float> vector3df;
typedef vector3d<int> vector3di;

} // namespace core
} // namespace vitrel
