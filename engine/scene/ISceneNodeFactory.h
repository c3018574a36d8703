#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/scene/ESceneNodeTypes.h"

namespace vitrel
{
namespace scene
{

class ISceneNode;

/// Makes scene nodes by type name for the scene manager.
class ISceneNodeFactory : public virtual IReferenceCounted
{
public:
    /// A new node of `typeName` under `parent` (which owns it), or null when the type is unknown.
    virtual ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) = 0;
    /// The name of a type this factory makes; null when it makes none of that type.
    virtual const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const = 0;
};

} // namespace scene
} // namespace vitrel
