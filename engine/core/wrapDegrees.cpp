#include "engine/core/wrapDegrees.h"

#include <cmath>

namespace vitrel
{
namespace core
{

namespace
{

/// Far outside the range a single turn no longer changes a float: reduce exactly first.
float reduceFarAngle(float degrees)
{
    return std::fabs(degrees) >= 1.0e6f ? std::fmod(degrees, 360.0f) : degrees;
}

} // namespace

// Whole turns are added or taken one at a time: each step is exact, so an angle already in range
// comes back unchanged and one near a boundary is not moved across it by rounding.

float wrapDegreesUnsigned(float degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    degrees = reduceFarAngle(degrees);
    while (degrees < 0.0f)
        degrees += 360.0f;
    while (degrees >= 360.0f)
        degrees -= 360.0f;
    return degrees;
}

float wrapDegreesSigned(float degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    degrees = reduceFarAngle(degrees);
    while (degrees >= 180.0f)
        degrees -= 360.0f;
    while (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

} // namespace core
} // namespace vitrel
