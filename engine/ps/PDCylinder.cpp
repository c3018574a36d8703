/*
 * Samples and tests a cylinder described by a base point, a full-length axis and two perpendicular
 * vectors. One constructor stands it on Y through setCanonical, the other takes its frame from
 * makeAxisFrame. generate places points in that frame, and transform replaces it with the mapped
 * canonical one.
 */
#include "engine/ps/PDCylinder.h"

#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

PDCylinder::PDCylinder(float h, float radius) : Height(h)
{
    RadiusOut = radius;
    RadiusIn = 0;
    RadiusOutSqr = radius * radius;
    RadiusInSqr = 0;
    RadiusDif = radius;
    ThinShell = false;
    // Reads Height, which the initialiser list has already set.
    setCanonical();
    Measure = 3.1415927f * RadiusOutSqr * std::fabs(h);
}

PDCylinder::PDCylinder(const core::vector3d<float>& p0, const core::vector3d<float>& p1, float a, float b)
{
    P0 = p0;
    Axis = p1 - p0;
    RadiusOut = a >= b ? a : b;
    RadiusIn = a >= b ? b : a;
    RadiusOutSqr = RadiusOut * RadiusOut;
    RadiusInSqr = RadiusIn * RadiusIn;
    RadiusDif = RadiusOut - RadiusIn;
    ThinShell = RadiusIn == RadiusOut;
    makeAxisFrame(Axis, AxisLenInvSqr, U, V);
    const float lengthSqr = Axis.getLengthSQ();
    Height = std::sqrt(lengthSqr);
    Measure = 3.1415927f * (RadiusOutSqr - RadiusInSqr) * Height;
}

void PDCylinder::setCanonical()
{
    // A height of 4 gives P0 = (0, -2, 0), Axis = (0, 4, 0) and AxisLenInvSqr = 1/16; a zero
    // height stores 0 instead of dividing.
    P0 = core::vector3d<float>(0, -Height / 2, 0);
    Axis = core::vector3d<float>(0, Height, 0);
    const float lengthSqr = Axis.getLengthSQ();
    AxisLenInvSqr = lengthSqr != 0 ? 1.0f / lengthSqr : 0.0f;
    U = core::vector3d<float>(1, 0, 0);
    core::vector3d<float> n = Axis;
    n.normalize();
    V = U.crossProduct(n);
}

bool PDCylinder::within(const core::vector3d<float>& p) const
{
    const core::vector3d<float> d = p - P0;
    // Axis keeps its full length, so dividing by its squared length makes t run from 0 at the base
    // to 1 at the far end.
    const float t = d.dotProduct(Axis) * AxisLenInvSqr;
    if (t < 0 || t > 1)
        return false;
    const float r = (d - Axis * t).getLengthSQ();
    return RadiusInSqr <= r && r <= RadiusOutSqr;
}

core::vector3d<float> PDCylinder::generate(PSRandom& random) const
{
    const float t1 = random.Randf();
    const float t2 = random.Randf();
    const float t3 = random.Randf();
    const float theta = 6.2831855f * t2;
    const float rho = RadiusIn + t3 * RadiusDif;
    return P0 + Axis * t1 + U * (rho * std::cos(theta)) + V * (rho * std::sin(theta));
}

void PDCylinder::transform(const core::CMatrix4<float>& m)
{
    setCanonical();
    // P0 is a position and takes the translation; the three directions must not.
    P0 = transformPoint(m, P0);
    Axis = transformDirection(m, Axis);
    U = transformDirection(m, U);
    V = transformDirection(m, V);
}

} // namespace ps
} // namespace vitrel
