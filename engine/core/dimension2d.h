/*
 * Holds a width and height pair whose operators scale both members alike and return a new value.
 */
#pragma once

namespace vitrel
{
namespace core
{

/// A size, width then height.
template <class T>
class dimension2d
{
public:
    constexpr dimension2d() : Width(0), Height(0) {}
    constexpr dimension2d(T width, T height) : Width(width), Height(height) {}

    bool operator==(const dimension2d& o) const { return Width == o.Width && Height == o.Height; }
    bool operator!=(const dimension2d& o) const { return !(*this == o); }
    dimension2d operator*(T s) const { return dimension2d(Width * s, Height * s); }
    // With an integer T the division truncates each member separately: (5, 3) / 2 gives (2, 1). An
    // integer divisor must not be zero.
    dimension2d operator/(T s) const { return dimension2d(Width / s, Height / s); }

    T getArea() const { return Width * Height; }

    T Width;
    T Height;
};

typedef dimension2d<float> dimension2df;
typedef dimension2d<int> dimension2di;

} // namespace core
} // namespace vitrel
