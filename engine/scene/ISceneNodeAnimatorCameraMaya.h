#pragma once

#include "engine/scene/ISceneNodeAnimator.h"

namespace vitrel
{
namespace scene
{

/// Orbits, pans and zooms a camera around a target with three mouse keys.
class ISceneNodeAnimatorCameraMaya : public ISceneNodeAnimator
{
public:
    /// The translation (pan) speed.
    virtual float getMoveSpeed() const = 0;
    virtual void setMoveSpeed(float moveSpeed) = 0;
    virtual float getRotateSpeed() const = 0;
    virtual void setRotateSpeed(float rotateSpeed) = 0;
    virtual float getZoomSpeed() const = 0;
    virtual void setZoomSpeed(float zoomSpeed) = 0;
};

} // namespace scene
} // namespace vitrel
