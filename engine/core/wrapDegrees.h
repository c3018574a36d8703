#pragma once

namespace vitrel
{
namespace core
{

/// An angle in degrees brought into [0, 360) by whole turns; infinities and NaN come back
/// unchanged.
float wrapDegreesUnsigned(float degrees);
/// An angle in degrees brought into [-180, 180) by whole turns; infinities and NaN come back
/// unchanged.
float wrapDegreesSigned(float degrees);

} // namespace core
} // namespace vitrel
