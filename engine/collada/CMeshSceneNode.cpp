/*
 * Puts a mesh into the scene's render passes and draws it one buffer at a time. Registration asks
 * the mesh to prepare each buffer that has a material and queues the node once per usable buffer,
 * with the buffer index packed into the data pointer. The scene manager hands that pointer back to
 * render, which unpacks it, prepares the buffer again if it is not ready, and draws it with its
 * material. Without a mesh the queries fall back to empty results.
 */
#include "engine/collada/CMeshSceneNode.h"

#include "engine/collada/CSceneNode.h"
#include "engine/collada/SNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cstdint>

namespace vitrel
{
namespace collada
{

namespace
{

/// Whether the first pass of `material`'s current technique blends.
bool blends(const video::CMaterial& material)
{
    // A material with no renderer, no technique or no pass counts as not blending and so lands in
    // the solid pass.
    const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    const video::CMaterialRenderer::STechnique* technique =
        renderer ? renderer->getTechnique(material.getTechnique()) : nullptr;
    return technique && technique->PassCount > 0 && technique->Passes[0].RenderState.getBlendEnable();
}

std::uint32_t bufferIndex(void* data)
{
    // Undoes the +1 added at registration: a data value of 1 means buffer 0, and 3 means buffer 2.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data) - 1);
}

} // namespace

CMeshSceneNode::CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* nodeRecord, int id,
                               const core::vector3d<float>& position, const core::quaternion& rotation,
                               const core::vector3d<float>& scale)
    : IMeshSceneNode(id, position, rotation, scale), m_node(nodeRecord), m_mesh(mesh)
{
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

CMeshSceneNode::~CMeshSceneNode()
{
    m_mesh.reset();
}

bool CMeshSceneNode::onRegisterSceneNode()
{
    scene::CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!m_mesh || !driver)
        return true;
    for (std::uint32_t i = 0; i < m_mesh->getMeshBufferCount(); ++i)
    {
        // Entries can be null, since a collada mesh keeps one for each group whose records failed
        // their checks.
        if (!m_mesh->getMeshBuffer(i))
            continue;
        // A buffer without material has nothing to draw with; it is left out.
        const boost::intrusive_ptr<video::CMaterial> material = m_mesh->getMaterial(i);
        if (!material)
            continue;
        const int result = m_mesh->onPrepareBufferForRendering(EPBS_REGISTRATION, driver, i);
        if (result == IMesh::EPR_FILLED || result == IMesh::EPR_READY)
        {
            // The +1 keeps buffer 0 distinct from a null pointer, which render takes as a call
            // without a buffer.
            void* data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i) + 1);
            const scene::E_SCENE_NODE_RENDER_PASS pass =
                blends(*material) ? scene::ESNRP_TRANSPARENT : scene::ESNRP_SOLID;
            manager->registerNodeForRendering(this, material, data, pass, nullptr, INT_MAX);
            // A shadow caster is queued a second time with the same data, so render can run more
            // than once for one buffer.
            if ((m_flags & scene::ESNF_SHADOW_CASTER) != 0)
                manager->registerNodeForRendering(this, material, data, scene::ESNRP_SHADOW_CASTER, nullptr,
                                                  INT_MAX);
        }
        else if (result == IMesh::EPR_TAKEN_OVER)
        {
            m_mesh->getBoundingBox();
        }
    }
    return true;
}

void CMeshSceneNode::render(void* data)
{
    scene::CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!m_mesh || !driver)
        return;
    // The node's own transformation: nodes whose absolute transformation already holds the
    // mesh's part (skinned nodes) must not have it applied twice.
    m_mesh->setTransform(driver, m_absoluteTransformation);
    // A call without data sets only the world transform and draws nothing.
    if (!data)
        return;
    const std::uint32_t i = bufferIndex(data);
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = m_mesh->getMeshBuffer(i);
    // A missing buffer also gives a null material, so the single test below covers both cases.
    const boost::intrusive_ptr<video::CMaterial> material = buffer ? m_mesh->getMaterial(i) : nullptr;
    if (!material)
        return;
    const int result = m_mesh->isBufferReady(i)
                           ? IMesh::EPR_READY
                           : m_mesh->onPrepareBufferForRendering(EPBS_DRAWING, driver, i);
    // Only a buffer with current data or freshly filled storage is drawn: a proxy the driver
    // gave no storage has nothing to draw.
    if (result != IMesh::EPR_READY && result != IMesh::EPR_FILLED)
    {
        // The result is tested as bits here: a value that combines the filled bit with others is
        // not drawn, yet its process buffer must still be given back.
        if ((result & IMesh::EPR_FILLED) != 0)
            m_mesh->releaseProcessBuffer(driver, i);
        return;
    }
    const std::uint8_t technique = material->getTechnique();
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
        m_mesh->getMaterialVertexAttributeMap(i);
    driver->setMaterial(material, technique, map ? map->getMaps(technique) : nullptr);
    driver->draw(buffer->getVertexStreams(), buffer->getPrimitiveStream(), buffer->getDriverBindingSlot(),
                 buffer.get());
    // Released only after the draw call, which reads the filled storage. A buffer that was already
    // ready skips this, as nothing was filled for it here.
    if ((result & IMesh::EPR_FILLED) != 0)
        m_mesh->releaseProcessBuffer(driver, i);
}

void CMeshSceneNode::onAnimate(unsigned int timeMs)
{
    // While the node is invisible, neither the base node nor the mesh is advanced.
    if (!isVisible())
        return;
    IMeshSceneNode::onAnimate(timeMs);
    if (m_mesh)
        m_mesh->onAnimate(timeMs);
}

int CMeshSceneNode::getRenderVertexCount(void* data) const
{
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer =
        m_mesh ? m_mesh->getMeshBuffer(bufferIndex(data)) : nullptr;
    return buffer && buffer->getVertexStreams()
               ? static_cast<int>(buffer->getVertexStreams()->getVertexCount())
               : 0;
}

const core::aabbox3d<float>& CMeshSceneNode::getBoundingBox() const
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no mesh.
    static const core::aabbox3d<float> empty(0, 0, 0, 0, 0, 0);
    return m_mesh ? m_mesh->getBoundingBox() : empty;
}

const char* CMeshSceneNode::getUID() const
{
    // The node record's id wins over the mesh's, and a null id string becomes an empty one.
    if (m_node)
        return m_node->Id.c_str() ? m_node->Id.c_str() : "";
    return m_mesh ? m_mesh->getObjectID().c_str() : "";
}

boost::intrusive_ptr<video::CMaterial> CMeshSceneNode::getMaterial(unsigned int index) const
{
    return m_mesh ? m_mesh->getMaterial(index) : nullptr;
}

unsigned int CMeshSceneNode::getMaterialCount() const
{
    // Counts buffer entries, including those without a material, so getMaterial can return null
    // for an index below this count.
    return m_mesh ? m_mesh->getMeshBufferCount() : 0;
}

scene::E_SCENE_NODE_TYPE CMeshSceneNode::getType() const
{
    return CSceneNode::ESNT_COLLADA_MESH;
}

} // namespace collada
} // namespace vitrel
