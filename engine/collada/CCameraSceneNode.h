#pragma once

#include "engine/collada/IObject.h"
#include "engine/scene/CCameraSceneNode.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace collada
{

struct SCamera;

/// The engine camera set up once from a camera record. It follows its target node, or without
/// one looks 100 units down its own negative Z axis.
class CCameraSceneNode : public scene::CCameraSceneNode, public IObject
{
public:
    CCameraSceneNode(const CColladaDatabase& database, SCamera& record);
    ~CCameraSceneNode() override;

    /// Aims at the target node's absolute position (turning the node towards it), or along the
    /// node's negative Z axis; then the engine camera's registration.
    bool onRegisterSceneNode() override;
    const char* getUID() const override { return collada::IObject::m_id.c_str(); }
    scene::E_SCENE_NODE_TYPE getType() const override;
    const scene::ISceneNode* getTargetNode() const override { return m_targetNode.get(); }
    using scene::CCameraSceneNode::getTargetNode;

    /// Holds `node` (null: none) in place of the previous target.
    void setTargetNode(scene::ISceneNode* node) { m_targetNode = node; }
    SCamera* getCameraRecord() const { return m_record; }

    static const scene::E_SCENE_NODE_TYPE ESNT_COLLADA_CAMERA;

private:
    boost::intrusive_ptr<scene::ISceneNode> m_targetNode;
    SCamera* m_record;
};

} // namespace collada
} // namespace vitrel
