#pragma once

#include "engine/core/vector3d.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace ps
{

/// One particle of the older Collada particle kind; a plain record copied by value.
struct SParticle
{
    core::vector3d<float> Position;
    /// Units per second.
    core::vector3d<float> Velocity;
    video::SColor Color{0xFFFFFFFFu};
    /// (a, b, c; d, e, f).
    float TextureMatrix[6] = {1, 0, 0, 0, 1, 0};
    /// Seconds into the colour tracks.
    float AnimOffset = 0;
    float AnimLength = 0;
    float Age = 0;
    float Life = 0;
    float Size = 0;
    float BaseSize = 0;
    /// Seconds per turn.
    float SpinPeriod = 0;
    /// Radians.
    float Angle = 0;
    core::vector3d<float> SpinAxis;
    /// Squared distance to the viewer: the back-to-front sort key.
    float ViewerDistance = 0;
};

} // namespace ps
} // namespace vitrel
