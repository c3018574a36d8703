/*
 * Reports the box and absolute transformation of a node whose vertices may already be placed by
 * joints, and sets the node to be culled by its box against the view frustum.
 */
#include "engine/collada/CSkinnedMeshSceneNode.h"

#include "engine/collada/CSceneNode.h"
#include "engine/collada/ISkinnedMesh.h"

namespace vitrel
{
namespace collada
{

CSkinnedMeshSceneNode::CSkinnedMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* nodeRecord,
                                             int id, const core::vector3d<float>& position,
                                             const core::quaternion& rotation,
                                             const core::vector3d<float>& scale)
    : CMeshSceneNode(mesh, nodeRecord, id, position, rotation, scale)
{
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

CSkinnedMeshSceneNode::~CSkinnedMeshSceneNode() = default;

const core::aabbox3d<float>& CSkinnedMeshSceneNode::getTransformedBoundingBox() const
{
    return getBoundingBox();
}

// A mesh that is not an `ISkinnedMesh` also yields the identity, one static matrix shared by all
// nodes.
const core::CMatrix4<float>& CSkinnedMeshSceneNode::getAbsoluteTransformation() const
{
    static const core::CMatrix4<float> identity;
    const auto* mesh = dynamic_cast<const ISkinnedMesh*>(m_mesh.get());
    if (!mesh || mesh->isSkinningEnabled() || mesh->isBufferReady(0))
        return identity;
    // Kept in a member because a reference is returned; the next call to get here overwrites it.
    m_transformationCache = mesh->getTransform(m_absoluteTransformation);
    return m_transformationCache;
}

scene::E_SCENE_NODE_TYPE CSkinnedMeshSceneNode::getType() const
{
    return CSceneNode::ESNT_COLLADA_SKIN;
}

} // namespace collada
} // namespace vitrel
