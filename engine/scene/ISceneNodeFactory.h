#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/scene/ESceneNodeTypes.h"

namespace vitrel
{
namespace scene
{

class ISceneNode;

/// Makes scene nodes by type code or type name for the scene manager.
class ISceneNodeFactory : public virtual IReferenceCounted
{
public:
    /// A new node of `type`. With a parent, the parent owns it and the pointer is borrowed; without
    /// one, the caller receives the creation reference. Null when the factory cannot make the type.
    virtual ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) = 0;
    /// The same for a type name; null when the name is unknown.
    virtual ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) = 0;
    /// The number of kinds the factory lists.
    virtual unsigned int getCreatableSceneNodeTypeCount() const = 0;
    /// The code of listed kind `index`; `ESNT_UNKNOWN` when out of range.
    virtual E_SCENE_NODE_TYPE getCreateableSceneNodeType(unsigned int index) const = 0;
    /// The name of listed kind `index`; null when out of range.
    virtual const char* getCreateableSceneNodeTypeName(unsigned int index) const = 0;
    /// The name of a type this factory lists; null when it lists none of that type.
    virtual const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const = 0;
};

} // namespace scene
} // namespace vitrel
