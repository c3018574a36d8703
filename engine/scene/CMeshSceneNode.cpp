/*
 * Draws a mesh that the node shares by reference and may lack, so the methods that use the mesh
 * test it first. Registration scans the materials to decide which passes the node joins, and
 * rendering walks the same buffers again, drawing those that suit the current pass. Both sort
 * buffers with detail::blendsInFirstPass and must keep agreeing, or a buffer would be registered
 * for a pass that then skips it. Saving and loading identify the mesh by its name in the scene
 * manager's cache, not by its contents.
 */
#include "engine/scene/CMeshSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IAnimatedMesh.h"
#include "engine/scene/IMeshCache.h"
#include "engine/scene/SceneManagerMaterialOrder.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <climits>

namespace vitrel
{
namespace scene
{

namespace
{

/// The name the manager's cache holds `mesh` under; "" when none.
const char* cachedName(const CSceneManager* manager, const boost::intrusive_ptr<IMesh>& mesh)
{
    IMeshCache* cache = manager ? manager->getMeshCache() : nullptr;
    // The conversion to a const IMesh pointer picks the cache overload that compares against each
    // entry's frame-0 mesh, which is what a static node holds.
    const char* name =
        cache && mesh ? cache->getMeshFilename(boost::intrusive_ptr<const IMesh>(mesh)) : nullptr;
    return name ? name : "";
}

} // namespace

CMeshSceneNode::CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, int id,
                               const core::vector3d<float>& position, const core::quaternion& rotation,
                               const core::vector3d<float>& scale)
    : IMeshSceneNode(id, position, rotation, scale), m_mesh(mesh)
{
    setAutomaticCulling(EAC_FRUSTUM_BOX);
}

CMeshSceneNode::~CMeshSceneNode()
{
    m_mesh.reset();
}

// Registers at most once per pass, not once per buffer, because render() walks all the buffers
// itself.
bool CMeshSceneNode::onRegisterSceneNode()
{
    if (!m_mesh || !m_sceneManager)
        return true;
    bool solid = false;
    bool transparent = false;
    for (std::uint32_t i = 0; i < m_mesh->getMeshBufferCount() && !(solid && transparent); ++i)
    {
        const boost::intrusive_ptr<video::CMaterial> material = m_mesh->getMaterial(i);
        if (!material)
            continue;
        if (detail::blendsInFirstPass(*material))
            transparent = true;
        else
            solid = true;
    }
    if (solid)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SOLID, nullptr, INT_MAX);
    // While static nodes are compiled every draw takes all buffers, whatever their blending: a
    // second registration would capture the whole mesh twice.
    if (transparent && !(solid && m_sceneManager->isForceSolid()))
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr, INT_MAX);
    // The shadow pass depends on the flag alone, so the node joins it even when no buffer has a
    // material.
    if ((m_flags & ESNF_SHADOW_CASTER) != 0)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SHADOW_CASTER, nullptr,
                                                 INT_MAX);
    return true;
}

void CMeshSceneNode::render(void*)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getCurrentDriver() : nullptr;
    if (!m_mesh || !driver)
        return;
    // Any pass other than the transparent one counts as opaque here, so the shadow caster pass
    // leaves out blending buffers unless solid drawing is forced.
    const bool transparentPass = m_sceneManager->getSceneNodeRenderPass() == ESNRP_TRANSPARENT;
    const bool forceSolid = m_sceneManager->isForceSolid();
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    for (std::uint32_t i = 0; i < m_mesh->getMeshBufferCount(); ++i)
    {
        // The material is looked up only for an existing buffer, so the one null test below covers
        // both.
        const boost::intrusive_ptr<CMeshBuffer> buffer = m_mesh->getMeshBuffer(i);
        const boost::intrusive_ptr<video::CMaterial> material = buffer ? m_mesh->getMaterial(i) : nullptr;
        if (!material)
            continue;
        // A blending buffer in the solid pass compares true with false and is skipped; in the
        // transparent pass both are true and it is drawn.
        if (!forceSolid && detail::blendsInFirstPass(*material) != transparentPass)
            continue;
        const std::uint8_t technique = material->getTechnique();
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
            m_mesh->getMaterialVertexAttributeMap(i);
        driver->setMaterial(material, technique, map ? map->getMaps(technique) : nullptr);
        driver->draw(buffer->getVertexStreams(), buffer->getPrimitiveStream(), buffer->getDriverBindingSlot(),
                     buffer.get());
    }
}

const core::aabbox3d<float>& CMeshSceneNode::getBoundingBox() const
{
    // The function returns a reference, so the fallback box has to outlive the call.
    static const core::aabbox3d<float> empty(0, 0, 0, 0, 0, 0);
    return m_mesh ? m_mesh->getBoundingBox() : empty;
}

boost::intrusive_ptr<video::CMaterial> CMeshSceneNode::getMaterial(unsigned int index) const
{
    return m_mesh && index < m_mesh->getMeshBufferCount() ? m_mesh->getMaterial(index) : nullptr;
}

unsigned int CMeshSceneNode::getMaterialCount() const
{
    return m_mesh ? m_mesh->getMeshBufferCount() : 0;
}

ISceneNode* CMeshSceneNode::clone()
{
    if (!m_mesh)
        return nullptr;
    auto* copy = new CMeshSceneNode(m_mesh->clone(), m_id, m_position, m_rotation, m_scale);
    copy->cloneMembers(this);
    return copy;
}

void CMeshSceneNode::setMesh(const boost::intrusive_ptr<IMesh>& mesh)
{
    m_mesh = mesh;
}

void CMeshSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    IMeshSceneNode::serializeAttributes(out, options);
    out->addString("Mesh", cachedName(m_sceneManager, m_mesh), false);
}

void CMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const core::stringc name = in->getString("Mesh");
    // An empty name, which is what saving writes for a mesh the cache doesn't know, leaves the
    // current mesh in place. So does the name it already has, which avoids a needless load.
    if (!name.empty() && m_sceneManager && name != cachedName(m_sceneManager, m_mesh))
    {
        // The current mesh is replaced only once both the load and its frame 0 have succeeded;
        // after a failure the node keeps what it had.
        const boost::intrusive_ptr<IAnimatedMesh> loaded = m_sceneManager->getMesh(name.c_str());
        if (loaded)
            if (const boost::intrusive_ptr<IMesh> frame = loaded->getMesh(0, 255, -1, -1))
                setMesh(frame);
    }
    IMeshSceneNode::deserializeAttributes(in, options);
}

} // namespace scene
} // namespace vitrel
