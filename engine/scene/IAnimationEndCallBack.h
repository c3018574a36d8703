#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace scene
{

class IAnimatedMeshSceneNode;

/// Told when a non-looping animated mesh node runs past the end of its frame range; the
/// application implements it.
class IAnimationEndCallBack : public virtual IReferenceCounted
{
public:
    /// Called on every frame computation that lands past the end, not once.
    virtual void notifyAnimationEnd(IAnimatedMeshSceneNode* node) = 0;
};

} // namespace scene
} // namespace vitrel
