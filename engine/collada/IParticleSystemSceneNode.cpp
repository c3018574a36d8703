/*
 * Keeps a particle system node listed with its scene root from construction to destruction and
 * hands out its materials by index.
 */
#include "engine/collada/IParticleSystemSceneNode.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMeshBuffer.h"

namespace vitrel
{
namespace collada
{

IParticleSystemSceneNode::IParticleSystemSceneNode(const CColladaDatabase& database,
                                                   res::vector<res::String>* forceUIDs, CRootSceneNode* root)
    : scene::ISceneNode(-1, core::vector3d<float>(0, 0, 0), core::quaternion(),
                        core::vector3d<float>(1, 1, 1)),
      m_database(database), m_forceUIDs(forceUIDs), m_root(root)
{
    // The subclass part of the node is not built yet at this point, so the root may store the
    // pointer but must not call the node's pure virtual operations from here.
    if (root)
        root->addParticleSystem(this);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

IParticleSystemSceneNode::~IParticleSystemSceneNode()
{
    // Null when the root went first and called `detachRoot`.
    if (m_root)
        m_root->removeParticleSystem(this);
}

boost::intrusive_ptr<video::CMaterial> IParticleSystemSceneNode::getMaterial(unsigned int index) const
{
    return index < m_materials.size() ? m_materials[index] : nullptr;
}

} // namespace collada
} // namespace vitrel
