/*
 * Samples and tests a Gaussian cloud. The constructor precomputes the exponent and peak factors
 * for within, while generate scales normal deviates by StdDev directly.
 */
#include "engine/ps/PDBlob.h"

#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{
namespace
{

/// One accepted pair of the polar method: the two deviates' factors x·k and y·k.
void polarPair(PSRandom& random, float& a, float& b)
{
    float x, y, s;
    // Zero would break the logarithm and the division, and s of 1 or more would give no positive
    // radicand, so such pairs are redrawn.
    do
    {
        x = 2.0f * random.Randf() - 1.0f;
        y = 2.0f * random.Randf() - 1.0f;
        s = x * x + y * y;
    } while (!(s > 0.0f && s < 1.0f));
    const float k = std::sqrt(-2.0f * std::log(s) / s);
    a = k * x;
    b = k * y;
}

} // namespace

PDBlob::PDBlob(const core::vector3d<float>& centre, float sigma) : Centre(centre), StdDev(sigma)
{
    // The tiny addend keeps both divisions finite when sigma is 0.
    const float s = sigma + 1e-12f;
    Scale1 = -0.5f / (s * s);
    Scale2 = 0.3989423f / s;
}

bool PDBlob::within(const core::vector3d<float>& p) const
{
    const float density = Scale2 * std::exp((p - Centre).getLengthSQ() * Scale1);
    return density > static_cast<float>(Random->next()) / static_cast<float>(PSRandom15::Max);
}

core::vector3d<float> PDBlob::generate(PSRandom& random) const
{
    core::vector3d<float> offset;
    polarPair(random, offset.X, offset.Y);
    // Deviates come in pairs and three axes need three, so the fourth is dropped.
    float unused;
    polarPair(random, offset.Z, unused);
    return Centre + offset * StdDev;
}

} // namespace ps
} // namespace vitrel
