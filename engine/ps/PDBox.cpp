/*
 * Keeps a box as a corner plus three edge vectors, which generate combines with one draw per edge,
 * while within compares against the corners P0 and P1. transform rebuilds corners and edges from
 * Dimensions, which it leaves unchanged.
 */
#include "engine/ps/PDBox.h"

#include "engine/ps/PSRandom.h"

#include <algorithm>

namespace vitrel
{
namespace ps
{

PDBox::PDBox(const core::vector3d<float>& a, const core::vector3d<float>& b)
{
    P0 = core::vector3d<float>(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z));
    P1 = core::vector3d<float>(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z));
    Extent = P1 - P0;
    Dimensions = Extent;
    Measure = Extent.X * Extent.Y * Extent.Z;
    E1 = core::vector3d<float>(Dimensions.X, 0, 0);
    E2 = core::vector3d<float>(0, Dimensions.Y, 0);
    E3 = core::vector3d<float>(0, 0, Dimensions.Z);
}

PDBox::PDBox(float dx, float dy, float dz)
    : PDBox(core::vector3d<float>(-dx / 2, -dy / 2, -dz / 2), core::vector3d<float>(dx / 2, dy / 2, dz / 2))
{
}

bool PDBox::within(const core::vector3d<float>& p) const
{
    return P0.X <= p.X && p.X <= P1.X && P0.Y <= p.Y && p.Y <= P1.Y && P0.Z <= p.Z && p.Z <= P1.Z;
}

core::vector3d<float> PDBox::generate(PSRandom& random) const
{
    // Named locals fix the draw order; calls inside one sum could be evaluated in any order.
    const float t1 = random.Randf();
    const float t2 = random.Randf();
    const float t3 = random.Randf();
    return P0 + E1 * t1 + E2 * t2 + E3 * t3;
}

void PDBox::transform(const core::CMatrix4<float>& m)
{
    // Starting from Dimensions keeps repeated calls from accumulating: a width of 2 moved to x =
    // 10 spans 9 to 11 each time.
    const core::vector3d<float> half = Dimensions * 0.5f;
    P0 = transformPoint(m, -half);
    P1 = transformPoint(m, half);
    Extent = P1 - P0;
    E1 = core::vector3d<float>(m[0], m[1], m[2]) * Dimensions.X;
    E2 = core::vector3d<float>(m[4], m[5], m[6]) * Dimensions.Y;
    E3 = core::vector3d<float>(m[8], m[9], m[10]) * Dimensions.Z;
}

} // namespace ps
} // namespace vitrel
