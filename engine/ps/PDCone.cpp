/*
 * Samples and tests a solid or hollow cone whose radii grow linearly from zero at the apex to
 * RadiusIn and RadiusOut at the base. The constructor derives the perpendicular frame that
 * generate needs and the inverse squared length that within needs.
 */
#include "engine/ps/PDCone.h"

#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

PDCone::PDCone(const core::vector3d<float>& apex, const core::vector3d<float>& baseCentre, float a, float b)
    : P0(apex), Axis(baseCentre - apex)
{
    RadiusOut = a >= b ? a : b;
    RadiusIn = a >= b ? b : a;
    RadiusDif = RadiusOut - RadiusIn;
    makeAxisFrame(Axis, AxisLenInvSqr, U, V);
    const float lengthSqr = Axis.getLengthSQ();
    Measure = 1.0471976f * (RadiusOut * RadiusOut - RadiusIn * RadiusIn) * std::sqrt(lengthSqr);
}

bool PDCone::within(const core::vector3d<float>& p) const
{
    const core::vector3d<float> d = p - P0;
    const float t = d.dotProduct(Axis) * AxisLenInvSqr;
    if (t < 0 || t > 1)
        return false;
    const float r = (d - Axis * t).getLengthSQ();
    // Halfway down, at t = 0.5, base radii of 1 and 2 allow distances from 0.5 to 1.
    const float inner = t * RadiusIn;
    const float outer = t * RadiusOut;
    return inner * inner <= r && r <= outer * outer;
}

core::vector3d<float> PDCone::generate(PSRandom& random) const
{
    const float t1 = random.Randf();
    const float t2 = random.Randf();
    const float t3 = random.Randf();
    const float theta = 6.2831855f * t2;
    // Scaling by t1 shrinks the ring towards the apex, in step with the limits in within.
    const float rho = t1 * (RadiusIn + t3 * RadiusDif);
    return P0 + Axis * t1 + U * (rho * std::cos(theta)) + V * (rho * std::sin(theta));
}

} // namespace ps
} // namespace vitrel
