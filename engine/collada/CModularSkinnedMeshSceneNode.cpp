/*
 * Adds the module choice of a modular skinned mesh to the attributes that a skinned mesh scene
 * node already writes and reads. Both directions run the base class first, then walk the mesh's
 * categories in index order. With a mesh of another kind, only the base class's attributes are
 * handled.
 */
#include "engine/collada/CModularSkinnedMeshSceneNode.h"

#include "engine/collada/CModularSkinnedMesh.h"
#include "engine/collada/CSceneNode.h"
#include "engine/io/IAttributes.h"

#include <vector>

namespace vitrel
{
namespace collada
{

namespace
{

const char* const NotUsed = "not used (-1)";

} // namespace

CModularSkinnedMeshSceneNode::CModularSkinnedMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh,
                                                           SNode* nodeRecord, int id,
                                                           const core::vector3d<float>& position,
                                                           const core::quaternion& rotation,
                                                           const core::vector3d<float>& scale)
    : CSkinnedMeshSceneNode(mesh, nodeRecord, id, position, rotation, scale)
{
}

CModularSkinnedMeshSceneNode::~CModularSkinnedMeshSceneNode() = default;

void CModularSkinnedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                       io::SAttributeReadWriteOptions* options) const
{
    CSkinnedMeshSceneNode::serializeAttributes(out, options);
    // The cast gives null for a null mesh as well as for one of another type, so one test covers
    // both.
    const auto* mesh = dynamic_cast<const CModularSkinnedMesh*>(m_mesh.get());
    if (!out || !mesh)
        return;
    for (int c = 0; c < mesh->getCategoryCount(); ++c)
    {
        std::vector<const char*> literals;
        for (int k = 0; k < mesh->getCategoryModuleCount(c); ++k)
            literals.push_back(mesh->getModuleName(c, k));
        // The extra entry follows the modules: with modules A and B the list is A, B, this text,
        // null. The null marks the end, since addEnum is given no count.
        literals.push_back(NotUsed);
        literals.push_back(nullptr);
        out->addEnum(mesh->getCategoryName(c), mesh->getCurrentModuleId(c), literals.data());
    }
}

// Modules are looked up by name, not by position, so a saved choice still fits after the mesh's
// modules change order.
void CModularSkinnedMeshSceneNode::deserializeAttributes(io::IAttributes* in,
                                                         io::SAttributeReadWriteOptions* options)
{
    CSkinnedMeshSceneNode::deserializeAttributes(in, options);
    auto* mesh = dynamic_cast<CModularSkinnedMesh*>(m_mesh.get());
    if (!in || !mesh)
        return;
    for (int c = 0; c < mesh->getCategoryCount(); ++c)
    {
        // A category the attributes do not name reads a null text, which names no module: it is
        // cleared.
        mesh->setCategoryModule(c, mesh->getModuleId(in->getEnum(mesh->getCategoryName(c))), true);
    }
}

scene::E_SCENE_NODE_TYPE CModularSkinnedMeshSceneNode::getType() const
{
    return CSceneNode::ESNT_COLLADA_MODULAR_SKIN;
}

} // namespace collada
} // namespace vitrel
