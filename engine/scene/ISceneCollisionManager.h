#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/position2d.h"
#include "engine/core/vector3d.h"

namespace vitrel
{
namespace scene
{

class ICameraSceneNode;

/// Geometric questions about a scene, answered from the scene graph, camera and driver as they
/// are at the time of the call. One per scene manager, which owns it.
class ISceneCollisionManager : public virtual IReferenceCounted
{
public:
    /// The pixel where world point `position` lands, relative to the viewport's own origin, seen
    /// through `camera` (the active camera when null). (−1000, −1000) without scene manager,
    /// driver or camera; (−10000, −10000) for a point behind the camera.
    virtual core::position2d<int> getScreenCoordinatesFrom3DPosition(const core::vector3d<float>& position,
                                                                     ICameraSceneNode* camera = nullptr) = 0;
};

} // namespace scene
} // namespace vitrel
