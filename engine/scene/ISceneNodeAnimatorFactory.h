#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/scene/ESceneNodeAnimatorTypes.h"

namespace vitrel
{
namespace scene
{

class ISceneNode;
class ISceneNodeAnimator;

/// Makes animators by kind or type name, for the scene manager and its scene files. A new animator
/// is added to the target node when one is given and comes back with its creation reference.
class ISceneNodeAnimatorFactory : public virtual IReferenceCounted
{
public:
    /// A new animator of `type`; null when the factory makes no such kind.
    virtual ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type,
                                                        ISceneNode* target) = 0;
    /// A new animator of `typeName`; null when the name is unknown.
    virtual ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) = 0;
    /// How many kinds the factory makes.
    virtual unsigned int getCreatableSceneNodeAnimatorTypeCount() const = 0;
    /// The kind at `index`; `ESNAT_UNKNOWN` past the end.
    virtual E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(unsigned int index) const = 0;
    /// The name of the kind at `index`; null past the end.
    virtual const char* getCreateableSceneNodeAnimatorTypeName(unsigned int index) const = 0;
    /// The name of a kind this factory makes; null when it makes none of that kind.
    virtual const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const = 0;
};

} // namespace scene
} // namespace vitrel
