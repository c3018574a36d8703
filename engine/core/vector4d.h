#pragma once

namespace vitrel
{
namespace core
{

/// Four components X, Y, Z, W, as the typed attributes keep them.
template <class T>
class vector4d
{
public:
    constexpr vector4d() : X(0), Y(0), Z(0), W(0) {}
    constexpr vector4d(T x, T y, T z, T w) : X(x), Y(y), Z(z), W(w) {}

    bool operator==(const vector4d& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool operator!=(const vector4d& o) const { return !(*this == o); }

    T X;
    T Y;
    T Z;
    T W;
};

typedef vector4d<float> vector4df;
typedef vector4d<int> vector4di;

} // namespace core
} // namespace vitrel
