#pragma once

namespace vitrel
{
namespace core
{

/// Pi in single and double precision.
constexpr float PI = 3.14159265359f;
constexpr double PI64 = 3.1415926535897932384626433832795028841971693993751;

/// Degrees to radians in single precision: the factor every matrix and Euler conversion uses.
constexpr float DEGTORAD = 0.017453292f;
/// Degrees to radians as the node attributes' "Rotation" and the newer particles' spin write it:
/// one single-precision step above DEGTORAD, kept apart on purpose.
constexpr float DEGTORAD_SPIN = 0.017453294f;
/// Degrees to radians in double precision (pi / 180), used by the vector rotations.
constexpr double DEGTORAD64 = PI64 / 180.0;
/// Radians to degrees in double precision, used by the Euler-angle decompositions.
constexpr double RADTODEG64 = 57.29577951308232;

/// Tolerance of the approximate comparisons of the geometry types.
constexpr float ROUNDING_ERROR_f32 = 0.000001f;
constexpr double ROUNDING_ERROR_f64 = 0.00000001;

/// True when a and b differ by at most tolerance.
template <class T>
inline bool equals(T a, T b, T tolerance)
{
    return (a + tolerance >= b) && (a - tolerance <= b);
}

} // namespace core
} // namespace vitrel
