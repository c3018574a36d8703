/*
 * Samples and tests a segment. generate scales the full-length Direction by one draw, while within
 * uses the normalised Unit and Length.
 */
#include "engine/ps/PDLine.h"

#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

PDLine::PDLine(const core::vector3d<float>& p0, const core::vector3d<float>& p1) : P0(p0), Direction(p1 - p0)
{
    Unit = Direction;
    Unit.normalize();
    Length = Direction.getLength();
}

bool PDLine::within(const core::vector3d<float>& p) const
{
    const core::vector3d<float> d = p - P0;
    const float along = d.dotProduct(Unit);
    // The projection equals the distance only when d points along Unit; at P0 both are 0, and a
    // point 1 unit behind it gives -1 against 1.
    return std::fabs(along - d.getLength()) / Length < 1e-7f;
}

core::vector3d<float> PDLine::generate(PSRandom& random) const
{
    return P0 + Direction * random.Randf();
}

void PDLine::transform(const core::CMatrix4<float>& m)
{
    P0 = transformPoint(m, P0);
    Direction = transformDirection(m, Direction);
    Unit = transformDirection(m, Unit);
}

} // namespace ps
} // namespace vitrel
