#pragma once

#include "engine/collada/IObject.h"
#include "engine/scene/CEmptySceneNode.h"

namespace vitrel
{
namespace collada
{

struct SNode;

/// The plain node of an instanced scene: one node record of a resource file. It carries no
/// geometry; what the record instances becomes its children. It keeps the record (UID, scope id,
/// user property and rest transform) and a database handle keeping the file loaded.
class CSceneNode : public scene::CEmptySceneNode, public IObject
{
public:
    /// With a record: its name and rest transform (the transform flags set, the virtual setters
    /// not called). Without one: the empty node's defaults.
    CSceneNode(const CColladaDatabase& database, SNode* node);
    ~CSceneNode() override;

    SNode* getNodeRecord() const { return m_node; }

    const char* getUID() const override;
    const char* getScopeID() const override;
    const void* getUserProperty() const override;
    const char* getUserPropertyStr() const override;
    scene::E_SCENE_NODE_TYPE getType() const override;
    /// The record's rest transform through the virtual setters; then, when `recursive`, every
    /// child in order (also without a record).
    void resetTransform(bool recursive) override;

    /// This node's box becomes the union of its mesh and scene-node children's boxes, each
    /// transformed by the child's relative transformation (scene-node children first compute
    /// their own). Unchanged when no child contributes.
    virtual void computeBoundingBox();
    /// The world-space union of the mesh descendants reached through scene-node children;
    /// false, with `box` untouched, when there are none.
    bool computeBoundingBox(core::aabbox3d<float>& box) const;

    /// Type codes of the children that take part in bounding boxes.
    static const scene::E_SCENE_NODE_TYPE ESNT_COLLADA_NODE;
    static const scene::E_SCENE_NODE_TYPE ESNT_COLLADA_MESH;
    static const scene::E_SCENE_NODE_TYPE ESNT_COLLADA_SKIN;
    static const scene::E_SCENE_NODE_TYPE ESNT_COLLADA_MODULAR_SKIN;

protected:
    SNode* m_node;
};

} // namespace collada
} // namespace vitrel
