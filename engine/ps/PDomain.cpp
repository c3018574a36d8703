/*
 * Builds the perpendicular frame that the cone and two-point cylinder constructors use.
 */
#include "engine/ps/PDomain.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

void makeAxisFrame(const core::vector3d<float>& axis, float& axisLenInvSqr, core::vector3d<float>& u,
                   core::vector3d<float>& v)
{
    const float lengthSqr = axis.getLengthSQ();
    axisLenInvSqr = lengthSqr != 0 ? 1.0f / lengthSqr : 0.0f;
    const core::vector3d<float> n = axis * std::sqrt(axisLenInvSqr);
    // A q nearly parallel to n would leave almost nothing to normalise after the projection. For
    // axis (0, 2, 0), u is (1, 0, 0) and v is (0, 0, 1).
    const core::vector3d<float> q =
        std::fabs(n.X) > 0.999f ? core::vector3d<float>(0, 1, 0) : core::vector3d<float>(1, 0, 0);
    u = q - n * q.dotProduct(n);
    u.normalize();
    v = u.crossProduct(n);
}

} // namespace ps
} // namespace vitrel
