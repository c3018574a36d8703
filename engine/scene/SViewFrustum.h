#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/plane3d.h"
#include "engine/core/vector3d.h"

namespace vitrel
{
namespace scene
{

/// The view area of a camera: six planes whose normals point outwards (a point p is outside a
/// plane when N·p + D > 0), the box around the camera position and the four far corners, and the
/// camera's matrices.
struct SViewFrustum
{
    enum E_PLANE
    {
        VF_FAR_PLANE = 0,
        VF_NEAR_PLANE = 1,
        VF_LEFT_PLANE = 2,
        VF_RIGHT_PLANE = 3,
        VF_BOTTOM_PLANE = 4,
        VF_TOP_PLANE = 5,
        VF_PLANE_COUNT = 6
    };
    /// Indices of `Matrices`; 0 and 2 match the driver's view and projection transforms.
    enum E_MATRIX
    {
        ETS_VIEW = 0,
        ETS_PROJECTION = 2,
        ETS_VIEW_PROJECTION = 3,
        ETS_VIEW_INVERSE = 4,
        ETS_COUNT = 6
    };

    /// Camera position (0, 0, 0), every plane (0, 1, 0) with distance 0, box (−1, −1, −1)–(1, 1, 1),
    /// identity matrices.
    SViewFrustum() = default;

    /// Builds the planes from the view-projection matrix `m` (each normalised and turned to point
    /// outwards), then the box around `cameraPosition` and the four far corners.
    void setFrom(const core::CMatrix4<float>& m, const core::vector3d<float>& cameraPosition);

    /// The corner where the far plane meets planes `g` and `h`; the origin when two of them do
    /// not meet in a line or the line misses the third.
    core::vector3d<float> getFarCorner(E_PLANE g, E_PLANE h) const;

    /// True when `box` lies wholly outside the frustum's bounding box.
    bool missesBoundingBox(const core::aabbox3d<float>& box) const
    {
        return BoundingBox.MinEdge.X > box.MaxEdge.X || BoundingBox.MinEdge.Y > box.MaxEdge.Y ||
               BoundingBox.MinEdge.Z > box.MaxEdge.Z || BoundingBox.MaxEdge.X < box.MinEdge.X ||
               BoundingBox.MaxEdge.Y < box.MinEdge.Y || BoundingBox.MaxEdge.Z < box.MinEdge.Z;
    }

    /// True when `box` lies wholly outside plane `plane`: its corner nearest the inside is out.
    bool isOutside(const core::aabbox3d<float>& box, int plane) const
    {
        const core::plane3d<float>& p = Planes[plane];
        const float x = p.Normal.X >= 0.0f ? box.MinEdge.X : box.MaxEdge.X;
        const float y = p.Normal.Y >= 0.0f ? box.MinEdge.Y : box.MaxEdge.Y;
        const float z = p.Normal.Z >= 0.0f ? box.MinEdge.Z : box.MaxEdge.Z;
        return p.Normal.X * x + p.Normal.Y * y + p.Normal.Z * z + p.D > 0.0f;
    }

    /// The three-plane test: false when the box misses the bounding box or lies outside the left,
    /// right or far plane (tested in that order). True when the box may be visible.
    bool intersects3(const core::aabbox3d<float>& box) const
    {
        return !missesBoundingBox(box) && !isOutside(box, VF_LEFT_PLANE) && !isOutside(box, VF_RIGHT_PLANE) &&
               !isOutside(box, VF_FAR_PLANE);
    }

    core::vector3d<float> CameraPosition{0.0f, 0.0f, 0.0f};
    core::plane3d<float> Planes[VF_PLANE_COUNT];
    core::aabbox3d<float> BoundingBox;
    core::CMatrix4<float> Matrices[ETS_COUNT];
};

} // namespace scene
} // namespace vitrel
