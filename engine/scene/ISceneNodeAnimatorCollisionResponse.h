#pragma once

#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNodeAnimator.h"

namespace vitrel
{
namespace scene
{

class ITriangleSelector;

/// Keeps its node from passing through a world of triangles: each step sweeps an ellipsoid around
/// the node along the node's movement plus gravity and puts the node where it comes to rest.
class ISceneNodeAnimatorCollisionResponse : public ISceneNodeAnimator
{
public:
    /// True when the last step's gravity found nothing to stand on.
    virtual bool isFalling() const = 0;
    virtual void setEllipsoidRadius(const core::vector3d<float>& radius) = 0;
    virtual core::vector3d<float> getEllipsoidRadius() const = 0;
    /// Gravity in units per millisecond, as stored.
    virtual void setGravity(const core::vector3d<float>& gravity) = 0;
    virtual core::vector3d<float> getGravity() const = 0;
    /// Offset from the ellipsoid's centre to the node's position.
    virtual void setEllipsoidTranslation(const core::vector3d<float>& translation) = 0;
    virtual core::vector3d<float> getEllipsoidTranslation() const = 0;
    /// Holds a reference on `world` (null allowed), releases the previous one, clears falling and
    /// restarts the clocks.
    virtual void setWorld(ITriangleSelector* world) = 0;
    virtual ITriangleSelector* getWorld() const = 0;
};

} // namespace scene
} // namespace vitrel
