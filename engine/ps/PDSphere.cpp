/*
 * Samples and tests a ball or shell. The constructor orders the radii and caches the squares and
 * difference that within and generate use, and transform changes just the centre.
 */
#include "engine/ps/PDSphere.h"

#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

PDSphere::PDSphere(const core::vector3d<float>& centre, float a, float b) : Centre(centre)
{
    if (a >= b)
    {
        RadiusOut = a;
        RadiusIn = b;
    }
    else
    {
        RadiusOut = b;
        RadiusIn = a;
    }
    RadiusOutSqr = RadiusOut * RadiusOut;
    RadiusInSqr = RadiusIn * RadiusIn;
    RadiusDif = RadiusOut - RadiusIn;
    ThinShell = RadiusIn == RadiusOut;
    const float ball = 4.18879f * RadiusOutSqr * RadiusOut;
    // Equal radii enclose no volume, so a thin shell reports its surface area instead.
    Measure = ThinShell ? 12.566371f * RadiusOutSqr : ball - 4.18879f * RadiusInSqr * RadiusIn;
}

bool PDSphere::within(const core::vector3d<float>& p) const
{
    const float d = (p - Centre).getLengthSQ();
    return RadiusInSqr <= d && d <= RadiusOutSqr;
}

core::vector3d<float> PDSphere::generate(PSRandom& random) const
{
    core::vector3d<float> d;
    // Points outside the ball of radius 0.5 are redrawn; otherwise directions would crowd towards
    // the cube's corners. The number of draws therefore varies.
    do
    {
        d.X = random.Randf() - 0.5f;
        d.Y = random.Randf() - 0.5f;
        d.Z = random.Randf() - 0.5f;
    } while (d.getLengthSQ() > 0.25f);
    d.normalize();
    if (ThinShell)
        return Centre + d * RadiusOut;
    const float t = random.Randf();
    // Inner radius 1, outer radius 3 and t = 0.25 place the point 1.5 from the centre.
    return Centre + d * (RadiusIn + t * RadiusDif);
}

void PDSphere::transform(const core::CMatrix4<float>& m)
{
    Centre = core::vector3d<float>(m[12], m[13], m[14]);
}

} // namespace ps
} // namespace vitrel
