/*
 * Draws a beam from the node's origin to an external end point as a flat strip turned towards the
 * active camera, with an optional second strip lying along part of it. The constructor attaches
 * the node and sets up the material, streams and buffers; the scene manager then gets the node
 * through onRegisterSceneNode and draws it through render. Corner positions are rebuilt in node
 * space on each draw because they depend on the camera, while colour and texture stay as last set.
 * The culling box is separate state that render does not refresh, so UpdateBox has to be called
 * when the beam's reach changes.
 */
#include "game/fx/CLaserRaySceneNode.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace vitrel;

namespace
{

// Vertices 0 to 3 use the left half of the texture and 4 to 7 the right half, so one texture
// serves both quads. The second coordinate runs from 0 at the near end to 1 at the far end.
const float TexCoords[CLaserRaySceneNode::NUM_VERTICES][2] = {{0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f},
                                                              {0.5f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f},
                                                              {0.5f, 1.0f}, {1.0f, 1.0f}};
const std::uint16_t Indices[CLaserRaySceneNode::NUM_INDICES] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};

/// `v` divided by its length, unless its squared length is exactly 0.
core::vector3d<float> unitOrSame(const core::vector3d<float>& v)
{
    const float squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    return squared == 0.0f ? v : v / std::sqrt(squared);
}

} // namespace

CLaserRaySceneNode::CLaserRaySceneNode(scene::ISceneNode* parent)
    : scene::ISceneNode(-1), m_box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), m_parentArgument(parent)
{
    // With neither a parent nor a global scene manager the node stays unattached.
    if (parent)
        parent->addChild(this);
    else if (g_sceneManager)
        g_sceneManager->getGlobalRoot()->addChild(this);
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;

    // If the driver, the resource file or the effect is unavailable, m_material stays empty and
    // SetTexture does nothing.
    if (driver)
    {
        const collada::CColladaDatabase database("SimpleAdditive.vdae",
                                                 &collada::CColladaDatabase::DefaultFactory);
        if (database.getResFile())
        {
            boost::intrusive_ptr<video::CMaterialRenderer> renderer =
                database.constructEffect(driver, "SimpleAdditive-fx", nullptr);
            if (renderer)
            {
                m_material = video::CMaterial::allocate(renderer, nullptr, 0);
                m_diffuseMapParameter = renderer->getParameterID("DiffuseMap", 0);
            }
        }
    }

    RayQuads::Create(driver, TexCoords, Indices, m_streams, m_vertexBuffer, m_indexBuffer);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

CLaserRaySceneNode::~CLaserRaySceneNode()
{
    m_indexBuffer.reset();
    m_vertexBuffer.reset();
    m_streams.reset();
    m_material.reset();
}

scene::E_SCENE_NODE_TYPE CLaserRaySceneNode::getType() const
{
    return static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 'l', 'r', 'y'));
}

boost::intrusive_ptr<video::CMaterial> CLaserRaySceneNode::getMaterial(unsigned int) const
{
    return m_material;
}

const std::uint8_t* CLaserRaySceneNode::GetVertexData() const
{
    return m_vertexBuffer ? static_cast<const std::uint8_t*>(m_vertexBuffer->getData()) : nullptr;
}

void CLaserRaySceneNode::SetColor(const video::SColor& colour)
{
    if (!m_vertexBuffer)
        return;
    auto* vertices = static_cast<std::uint8_t*>(m_vertexBuffer->getData());
    // All eight vertices get the same four colour bytes, at offset 20 of each vertex.
    for (int i = 0; i < NUM_VERTICES; ++i)
        std::memcpy(vertices + i * VERTEX_SIZE + 20, &colour, 4);
}

void CLaserRaySceneNode::SetTexture(const boost::intrusive_ptr<video::ITexture>& texture)
{
    if (m_material)
        m_material->setParameter(static_cast<std::uint16_t>(m_diffuseMapParameter), 0u, texture);
}

void CLaserRaySceneNode::UpdateBox(const core::vector3d<float>& end, int margin)
{
    // Restarting from the origin lets the box shrink when the beam gets shorter. The end is in
    // node space: (0, 0, 5) with margin 1 gives (-1, -1, -1) to (1, 1, 6).
    m_box = core::aabbox3d<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_box.addInternalPoint(end);
    const float m = static_cast<float>(margin);
    m_box.MinEdge -= core::vector3d<float>(m, m, m);
    m_box.MaxEdge += core::vector3d<float>(m, m, m);
    m_flags |= scene::ESNF_BOX_CHANGED;
}

bool CLaserRaySceneNode::onRegisterSceneNode()
{
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, m_material, reinterpret_cast<void*>(1),
                                                 scene::ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return scene::ISceneNode::onRegisterSceneNode();
}

void CLaserRaySceneNode::render(void*)
{
    scene::ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    // Without an end point or a camera the beam has no place and no facing.
    if (!m_endPoint || !camera || !m_vertexBuffer)
        return;
    // Dot products with the axes undo the node's transformation only while those axes are
    // perpendicular and of unit length, that is, without scale.
    const core::CMatrix4<float>& m = getAbsoluteTransformation();
    const core::vector3d<float> axisX(m[0], m[1], m[2]);
    const core::vector3d<float> axisY(m[4], m[5], m[6]);
    const core::vector3d<float> axisZ(m[8], m[9], m[10]);
    const core::vector3d<float> t(m[12], m[13], m[14]);
    auto toNode = [&](const core::vector3d<float>& p)
    {
        const core::vector3d<float> r = p - t;
        return core::vector3d<float>(r.dotProduct(axisX), r.dotProduct(axisY), r.dotProduct(axisZ));
    };
    // The end point is read through the pointer at each draw, in world space, so its target must
    // stay alive while set.
    const core::vector3d<float> e = toNode(*m_endPoint);
    m_localEnd = e;
    const core::vector3d<float> d = unitOrSame(-toNode(camera->getAbsolutePosition()));
    // The width direction is perpendicular to both the view line and the beam. With d = (0, 1, 0)
    // and e = (0, 0, 5) the cross product is (5, 0, 0), so w = (1, 0, 0). A beam of no length or
    // seen exactly end-on gives zero, which collapses the strip instead of dividing by zero.
    const core::vector3d<float> w = unitOrSame(d.crossProduct(e));

    auto* vertices = static_cast<std::uint8_t*>(m_vertexBuffer->getData());
    const core::vector3d<float> s = w * m_halfWidth;
    RayQuads::WritePosition(vertices, 0, s);
    RayQuads::WritePosition(vertices, 1, -s);
    RayQuads::WritePosition(vertices, 2, e - s);
    RayQuads::WritePosition(vertices, 3, e + s);
    // A negative offset turns the second quad off. Otherwise offset 2 and length 3 place it from 2
    // to 5 units along the beam; it is not clipped to the end point.
    if (m_secondQuadOffset >= 0.0f)
    {
        const core::vector3d<float> k = w * m_secondQuadHalfWidth;
        const core::vector3d<float> u = unitOrSame(e);
        const core::vector3d<float> nearPoint = u * m_secondQuadOffset;
        const core::vector3d<float> farPoint = u * (m_secondQuadOffset + m_secondQuadLength);
        RayQuads::WritePosition(vertices, 4, nearPoint + k);
        RayQuads::WritePosition(vertices, 5, nearPoint - k);
        RayQuads::WritePosition(vertices, 6, farPoint - k);
        RayQuads::WritePosition(vertices, 7, farPoint + k);
    }
    else
    {
        // Four equal corners give the triangles no area, so the index buffer can stay unchanged.
        for (int i = 4; i < NUM_VERTICES; ++i)
            RayQuads::WritePosition(vertices, i, core::vector3d<float>(0.0f, 0.0f, 0.0f));
    }

    video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
    if (!driver)
        return;
    RayQuads::Draw(driver, m, m_material, m_streams, m_indexBuffer);
}
