#pragma once

#include "engine/core/vector3d.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace ps
{

/// One particle of the newer Collada particle kind; a plain record copied by value.
struct VNPSParticle
{
    core::vector3d<float> Position;
    /// Units per second.
    core::vector3d<float> Velocity;
    /// Unit length; set when the motion model has an authored direction.
    core::vector3d<float> EmissionDirection;
    video::SColor Color{0xFFFFFFFFu};
    /// Rows (m0, m1, m2) and (m3, m4, m5) of a 2×3 texture-coordinate transform.
    float TextureMatrix[6] = {1, 0, 0, 0, 1, 0};
    /// Left u, top v, right u, bottom v.
    float TextureRect[4] = {0, 0, 1, 1};
    float AnimOffset = 0;
    float AnimLength = 0;
    /// Seconds.
    float Age = 0;
    /// Seconds.
    float Life = 0;
    float Size = 0;
    float BaseSize = 0;
    float Unused = 0;
    /// Degrees per second.
    float SpinSpeed = 0;
    /// Radians.
    float Angle = 0;
    core::vector3d<float> SpinAxis;
    /// Radians.
    float AngleOffsetToMotion = 0;
    /// Degrees per second.
    float SpinRate = 0;
    core::vector3d<float> PivotOffset;
    float MotionJitter = 0;
    /// Squared distance to the viewer: the back-to-front sort key.
    float ViewerDistance = 0;
};

} // namespace ps
} // namespace vitrel
