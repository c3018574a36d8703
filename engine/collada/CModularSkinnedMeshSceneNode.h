#pragma once

#include "engine/collada/CSkinnedMeshSceneNode.h"

namespace vitrel
{
namespace collada
{

/// Shows a modular skinned mesh; the module chosen in each category is saved and loaded as an
/// enumeration attribute named after the category (module names, then "not used (-1)").
/// Type code "daeM".
class CModularSkinnedMeshSceneNode : public CSkinnedMeshSceneNode
{
public:
    CModularSkinnedMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* nodeRecord, int id,
                                 const core::vector3d<float>& position, const core::quaternion& rotation,
                                 const core::vector3d<float>& scale);
    ~CModularSkinnedMeshSceneNode() override;

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// A text that names no module ("not used (-1)" included) empties the category.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    scene::E_SCENE_NODE_TYPE getType() const override;
};

} // namespace collada
} // namespace vitrel
