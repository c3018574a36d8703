#pragma once

#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/scene/SKeyMap.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// Turns mouse and key input into first-person motion of a camera.
class ISceneNodeAnimatorCameraFPS : public ISceneNodeAnimator
{
public:
    /// Units per millisecond, as stored.
    virtual float getMoveSpeed() const = 0;
    virtual void setMoveSpeed(float moveSpeed) = 0;
    /// Degrees per unit of relative cursor offset.
    virtual float getRotateSpeed() const = 0;
    virtual void setRotateSpeed(float rotateSpeed) = 0;
    /// Replaces the key map by the entries of `map` whose action is 0 to 4, in order.
    virtual void setKeyMap(const SKeyMap* map, std::uint32_t count) = 0;
    virtual void setVerticalMovement(bool allow) = 0;
};

} // namespace scene
} // namespace vitrel
