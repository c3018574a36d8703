#pragma once

#include "engine/collada/CMeshSceneNode.h"
#include "engine/core/matrix4.h"

namespace vitrel
{
namespace collada
{

/// Shows a skinned mesh (an `ISkinnedMesh`). Skinned vertices are placed by their joints, so its
/// box is the mesh's own and its absolute transformation is the identity while skinning is on.
/// Type code "daes".
class CSkinnedMeshSceneNode : public CMeshSceneNode
{
public:
    CSkinnedMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* nodeRecord, int id,
                          const core::vector3d<float>& position, const core::quaternion& rotation,
                          const core::vector3d<float>& scale);
    ~CSkinnedMeshSceneNode() override;

    /// The mesh's box, untransformed.
    const core::aabbox3d<float>& getTransformedBoundingBox() const override;
    /// The identity while the mesh skins or its buffer 0 is ready; otherwise the mesh's
    /// `getTransform` of the node's transformation.
    const core::CMatrix4<float>& getAbsoluteTransformation() const override;
    scene::E_SCENE_NODE_TYPE getType() const override;

private:
    mutable core::CMatrix4<float> m_transformationCache;
};

} // namespace collada
} // namespace vitrel
