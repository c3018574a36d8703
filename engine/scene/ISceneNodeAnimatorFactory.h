#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/scene/ESceneNodeAnimatorTypes.h"

namespace vitrel
{
namespace scene
{

class ISceneNode;
class ISceneNodeAnimator;

/// Makes animators by type name for the scene manager.
class ISceneNodeAnimatorFactory : public virtual IReferenceCounted
{
public:
    /// A new animator of `typeName`, added to `target` when given; null when the type is unknown.
    virtual ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) = 0;
    /// The name of a type this factory makes; null when it makes none of that type.
    virtual const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const = 0;
};

} // namespace scene
} // namespace vitrel
