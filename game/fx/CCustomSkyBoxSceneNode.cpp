/*
 * Draws a Collada scene as a backdrop that moves with the active camera. The constructor loads the
 * scene and attaches a looping animator; the root is held by pointer and not added as a child
 * here, so animation, bounds and release are passed on to it by hand. Registration queues the node
 * for the sky box pass, where `render` gathers the mesh nodes, sorts them and draws their buffers
 * without depth testing. If the scene does not load there is no root, and nothing is drawn.
 */
#include "game/fx/CCustomSkyBoxSceneNode.h"

#include "engine/collada/CMeshSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/IMesh.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ITimelineController.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CCustomColladaFactory.h"

#include <algorithm>
#include <climits>

using namespace vitrel;

CCustomSkyBoxSceneNode::CCustomSkyBoxSceneNode(const char* file, int id) : scene::ISceneNode(id)
{
    setAutomaticCulling(scene::EAC_OFF);
    m_sceneRoot = ConstructColladaScene(file);
    if (collada::CSceneNodeAnimator* animator = ConstructColladaAnimator(file))
    {
        if (scene::ITimelineController* timeline = animator->getTimelineCtrl())
            timeline->setLoop(true);
        if (m_sceneRoot)
        {
            // Animators already on the root are cleared first, so that the looping one alone
            // drives it.
            m_sceneRoot->removeAnimators();
            m_sceneRoot->addAnimator(animator);
        }
        // Gives up the reference received from construction; once attached, the animator lives on
        // through the root.
        animator->drop();
    }
}

CCustomSkyBoxSceneNode::~CCustomSkyBoxSceneNode()
{
    if (m_sceneRoot)
    {
        // Detached first, while this node's own reference still keeps the root alive; the drop
        // then gives that reference up.
        m_sceneRoot->remove();
        m_sceneRoot->drop();
    }
}

scene::ISceneNode* CCustomSkyBoxSceneNode::clone(scene::ISceneNode*, scene::CSceneManager*)
{
    return nullptr;
}

const core::aabbox3d<float>& CCustomSkyBoxSceneNode::getBoundingBox() const
{
    return m_sceneRoot ? m_sceneRoot->getBoundingBox() : m_box;
}

bool CCustomSkyBoxSceneNode::onRegisterSceneNode()
{
    // A hidden node, or one without a manager, is not queued, yet the base registration still
    // runs.
    if (isVisible() && m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, nullptr, reinterpret_cast<void*>(1),
                                                 scene::ESNRP_SKY_BOX, nullptr, INT_MAX);
    return scene::ISceneNode::onRegisterSceneNode();
}

void CCustomSkyBoxSceneNode::onAnimate(unsigned int timeMs)
{
    if (m_sceneRoot)
        m_sceneRoot->onAnimate(timeMs);
}

void CCustomSkyBoxSceneNode::collectSkyboxNodes(scene::ISceneNode* node)
{
    if (!node)
        return;
    if (node->getType() == collada::CSceneNode::ESNT_COLLADA_MESH)
        m_drawList.push_back({node});
    // The walk goes on below mesh nodes too, so meshes nested under other meshes are collected.
    for (auto it = node->getChildren().begin(); it != node->getChildren().end(); ++it)
        collectSkyboxNodes(const_cast<scene::ISceneNode*>(&*it));
}

void CCustomSkyBoxSceneNode::render(void*)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    scene::ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;
    collectSkyboxNodes(m_sceneRoot);
    if (m_drawList.empty())
        return;
    std::sort(m_drawList.begin(), m_drawList.end());
    const core::vector3d<float> eye = camera->getAbsolutePosition();
    for (const SkyboxNodeEntry& entry : m_drawList)
    {
        auto* meshNode = static_cast<collada::CMeshSceneNode*>(entry.Node);
        const boost::intrusive_ptr<scene::IMesh> mesh = meshNode->getMesh();
        if (!mesh)
            continue;
        auto* colladaMesh = dynamic_cast<collada::IMesh*>(mesh.get());
        core::CMatrix4<float> world = entry.Node->getAbsoluteTransformation();
        // The copied matrix may be marked as identity, which the translation added below would
        // make untrue.
        world.setIdentityFlag(false);
        // With the eye at (10, 20, 5), a mesh at (0, 0, 2) is drawn at (10, 20, 7), or at (10, 20,
        // 2) when `m_ignoreCamZ` is set.
        world[12] += eye.X;
        world[13] += eye.Y;
        if (!m_ignoreCamZ)
            world[14] += eye.Z;
        driver->setTransform(video::ETS_WORLD, world);
        const std::uint32_t count = mesh->getMeshBufferCount();
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(i);
            // Buffers past the mesh's ready set are never marked ready, so they are prepared for
            // every draw.
            int prepared = collada::IMesh::EPR_READY;
            if (colladaMesh && !colladaMesh->isBufferReady(i))
                prepared = colladaMesh->onPrepareBufferForRendering(collada::EPBS_DRAWING, driver, i);
            const boost::intrusive_ptr<video::CMaterial> material = mesh->getMaterial(i);
            const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
                mesh->getMaterialVertexAttributeMap(i);
            const std::uint8_t technique = material ? material->getTechnique() : 255;
            driver->setMaterial(material, technique, material && map ? map->getMaps(technique) : nullptr);
            // Read after the material is set and put back after the draw, so the disabled test
            // does not leak into later drawing.
            const bool depthTest = driver->getDepthTestEnable();
            driver->setDepthTestEnable(false);
            if (buffer)
                driver->draw(buffer->getVertexStreams(), buffer->getPrimitiveStream(),
                             buffer->getDriverBindingSlot(), buffer.get());
            driver->setDepthTestEnable(depthTest);
            // Comes after the draw, which uses the buffer that the preparation filled.
            if (colladaMesh && (prepared & collada::IMesh::EPR_FILLED) != 0)
                colladaMesh->releaseProcessBuffer(driver, i);
        }
    }
    // Emptied for the next call; otherwise the same nodes would be appended again and drawn twice.
    m_drawList.clear();
}
