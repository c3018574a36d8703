/*
 * Draws a streak as two textured quads crossed along one axis. Construction builds the material
 * and buffers from the scene manager's driver; `initNode` then supplies texture and size, and
 * `setDirection` the axis and the bounds. In a frame, `onRegisterSceneNode` queues the node, and
 * `render` recomputes the corners from the active camera, writes them into the shared vertex
 * buffer and draws. Without a driver the setters still keep their values, but nothing is drawn.
 */
#include "game/combat/CBulletSceneNode.h"

#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace vitrel;
using vector3df = core::vector3d<float>;

namespace
{

// The first coordinate runs across the quad (1 on the +side corners, 0 on the −side), the second
// along it, 0 at the tail and 1 at the head. The order must match the corner order `render`
// writes.
const float TexCoords[CBulletSceneNode::NUM_VERTICES][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1},
                                                            {1, 0}, {0, 0}, {0, 1}, {1, 1}};
// Two triangles per quad share the diagonal 0–2; the second quad repeats the pattern shifted by 4.
const std::uint16_t Indices[CBulletSceneNode::NUM_INDICES] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

/// `v` scaled to unit length; a zero vector stays zero. A tracer seen exactly along its axis has
/// zero side vectors and collapses to a line instead of dividing by zero.
vector3df unitOrZero(const vector3df& v)
{
    const float squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    // Written as a negation so that a NaN, for which every comparison is false, also ends up as
    // the zero vector.
    if (!(squared > 0.0f) || !std::isfinite(squared))
        return vector3df(0.0f, 0.0f, 0.0f);
    return v / std::sqrt(squared);
}

} // namespace

CBulletSceneNode::CBulletSceneNode(scene::ISceneNode* parentNode)
    : scene::ISceneNode(-1), boundingBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), parent(parentNode)
{
    if (parent)
        parent->addChild(this);
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    if (driver)
        if (video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
            material = renderers->createMaterialInstance(MATERIAL_TYPE);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    RayQuads::Create(driver, TexCoords, Indices, vertexStreams, vertexBuffer, indexBuffer);
}

CBulletSceneNode::~CBulletSceneNode()
{
    material.reset();
    indexBuffer.reset();
    vertexBuffer.reset();
    vertexStreams.reset();
}

scene::E_SCENE_NODE_TYPE CBulletSceneNode::getType() const
{
    return static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 's', 'b', 'l'));
}

boost::intrusive_ptr<video::CMaterial> CBulletSceneNode::getMaterial(unsigned int) const
{
    return material;
}

const std::uint8_t* CBulletSceneNode::GetVertexData() const
{
    return vertexBuffer ? static_cast<const std::uint8_t*>(vertexBuffer->getData()) : nullptr;
}

void CBulletSceneNode::initNode(const boost::intrusive_ptr<video::ITexture>& texture, int halfWidthArg,
                                int lengthArg)
{
    if (material)
    {
        // 0xFFFF means the material has no such texture parameter; the texture is then left out,
        // while the sizes below are still stored.
        const std::uint16_t id = material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
        if (id != 0xFFFF)
            material->setParameter(id, 0u, texture);
    }
    halfWidth = static_cast<float>(halfWidthArg);
    length = static_cast<float>(lengthArg);
}

void CBulletSceneNode::setDirection(const vector3df& v)
{
    tracerVector = v;
    // The box restarts at the origin, so nothing of an earlier direction lingers. `halfWidth` is
    // read below: call `initNode` first, since a later size change reaches the box only with the
    // next call here.
    boundingBox = core::aabbox3d<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    boundingBox.addInternalPoint(v);
    boundingBox.MinEdge -= vector3df(halfWidth, halfWidth, halfWidth);
    m_flags |= scene::ESNF_BOX_CHANGED;
}

bool CBulletSceneNode::onRegisterSceneNode()
{
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, material, reinterpret_cast<void*>(1),
                                                 scene::ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return scene::ISceneNode::onRegisterSceneNode();
}

void CBulletSceneNode::render(void*)
{
    if (!m_sceneManager)
        return;
    scene::ICameraSceneNode* camera = m_sceneManager->getActiveCamera();
    vector3df view = getAbsolutePosition();
    // Without a camera the view vector is the node's own position, as if seen from the world
    // origin.
    if (camera)
        view -= camera->getAbsolutePosition();
    view = unitOrZero(view);
    const vector3df& t = tracerVector;
    // `a` is perpendicular to both view and axis, which turns the first quad to the camera; `b` is
    // perpendicular to `a` and the axis, which crosses the second quad at a right angle. With view
    // (0,0,1), t (10,0,0) and half width 2, `a` is (0,−2,0) and `b` is (0,0,−2).
    const vector3df a = unitOrZero(view.crossProduct(t)) * -halfWidth;
    const vector3df b = unitOrZero(a.crossProduct(t)) * -halfWidth;
    if (vertexBuffer)
    {
        auto* vertices = static_cast<std::uint8_t*>(vertexBuffer->getData());
        // Corners are offsets from the node's origin: 0, 1, 4 and 5 at the tail, the others at the
        // head. The absolute transformation passed to `Draw` places them in the world.
        RayQuads::WritePosition(vertices, 0, -t + a);
        RayQuads::WritePosition(vertices, 1, -t - a);
        RayQuads::WritePosition(vertices, 2, -a);
        RayQuads::WritePosition(vertices, 3, a);
        RayQuads::WritePosition(vertices, 4, -t + b);
        RayQuads::WritePosition(vertices, 5, -t - b);
        RayQuads::WritePosition(vertices, 6, -b);
        RayQuads::WritePosition(vertices, 7, b);
    }
    video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
    if (!driver || !vertexBuffer || !indexBuffer)
        return;
    RayQuads::Draw(driver, getAbsoluteTransformation(), material, vertexStreams, indexBuffer);
}
