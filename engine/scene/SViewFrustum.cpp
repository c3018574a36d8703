/*
 * Turns a view-projection matrix into six outward planes and a bounding box for visibility tests.
 * Points are row vectors, so column j of the matrix yields clip coordinate j of a point, and the
 * planes are sums and differences of columns. The planes must be complete and normalised before
 * the corners are computed, because the corner formula reads them from the object.
 */
#include "engine/scene/SViewFrustum.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

/// Column j of `m` as (normal, distance).
core::plane3d<float> column(const core::CMatrix4<float>& m, int j)
{
    return core::plane3d<float>(core::vector3d<float>(m.M[j], m.M[4 + j], m.M[8 + j]), m.M[12 + j]);
}

core::plane3d<float> add(const core::plane3d<float>& a, const core::plane3d<float>& b, float sign)
{
    return core::plane3d<float>(core::vector3d<float>(a.Normal.X + sign * b.Normal.X,
                                                      a.Normal.Y + sign * b.Normal.Y,
                                                      a.Normal.Z + sign * b.Normal.Z),
                                a.D + sign * b.D);
}

float length(const core::vector3d<float>& v)
{
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

} // namespace

void SViewFrustum::setFrom(const core::CMatrix4<float>& m, const core::vector3d<float>& cameraPosition)
{
    CameraPosition = cameraPosition;
    const core::plane3d<float> c0 = column(m, 0);
    const core::plane3d<float> c1 = column(m, 1);
    const core::plane3d<float> c2 = column(m, 2);
    const core::plane3d<float> c3 = column(m, 3);
    // Inside the view, 0 ≤ z ≤ w and −w ≤ x, y ≤ w, so each expression is positive there: w − z
    // for the far plane, z alone for the near one, w + x for the left.
    Planes[VF_FAR_PLANE] = add(c3, c2, -1.0f);
    Planes[VF_NEAR_PLANE] = c2;
    Planes[VF_LEFT_PLANE] = add(c3, c0, 1.0f);
    Planes[VF_RIGHT_PLANE] = add(c3, c0, -1.0f);
    Planes[VF_BOTTOM_PLANE] = add(c3, c1, 1.0f);
    Planes[VF_TOP_PLANE] = add(c3, c1, -1.0f);
    for (core::plane3d<float>& plane : Planes)
    {
        // A plane with a zero normal gives infinities here, as the division would anywhere.
        const float scale = -1.0f / length(plane.Normal);
        // The negative scale normalises and turns the normal outwards in one step; D takes the
        // same factor, or the plane would move.
        plane.Normal = plane.Normal * scale;
        plane.D *= scale;
    }
    BoundingBox.reset(CameraPosition);
    BoundingBox.addInternalPoint(getFarCorner(VF_TOP_PLANE, VF_LEFT_PLANE));
    BoundingBox.addInternalPoint(getFarCorner(VF_TOP_PLANE, VF_RIGHT_PLANE));
    BoundingBox.addInternalPoint(getFarCorner(VF_BOTTOM_PLANE, VF_LEFT_PLANE));
    BoundingBox.addInternalPoint(getFarCorner(VF_BOTTOM_PLANE, VF_RIGHT_PLANE));
}

core::vector3d<float> SViewFrustum::getFarCorner(E_PLANE g, E_PLANE h) const
{
    const core::plane3d<float>& F = Planes[VF_FAR_PLANE];
    const core::plane3d<float>& G = Planes[g];
    const core::plane3d<float>& H = Planes[h];
    // Plain lengths serve where the formula has squared ones, which holds for unit normals only.
    // det is then 1 − m², near 0 for parallel planes.
    const float l1 = length(F.Normal);
    const float l2 = length(G.Normal);
    const float m = F.Normal.dotProduct(G.Normal);
    const float det = l1 * l2 - m * m;
    if (std::fabs(static_cast<double>(det)) < 1e-8)
        return core::vector3d<float>(0.0f, 0.0f, 0.0f);
    const float f0 = (l2 * -F.D + m * G.D) / det;
    const float f1 = (l1 * -G.D + m * F.D) / det;
    // q lies on both F and G, and v runs along their common line; t is the step from q to plane H.
    const core::vector3d<float> q = F.Normal * f0 + G.Normal * f1;
    const core::vector3d<float> v = F.Normal.crossProduct(G.Normal);
    const float along = H.Normal.dotProduct(v);
    if (along == 0.0f)
        return core::vector3d<float>(0.0f, 0.0f, 0.0f);
    const float t = -(H.Normal.dotProduct(q) + H.D) / along;
    return q + v * t;
}

} // namespace scene
} // namespace vitrel
