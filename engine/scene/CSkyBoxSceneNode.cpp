/*
 * Draws a textured box around the camera as the background of a scene. The constructor builds one
 * material per face and a single static vertex buffer shared by all six; registration queues the
 * node for the sky pass, and rendering reads each face's texture back from its material. With a
 * perspective camera the box is drawn centred on the eye, while with an orthogonal one a single
 * face is stretched over the render target as a 2D image. Without a driver the node exists but has
 * nothing to draw.
 */
#include "engine/scene/CSkyBoxSceneNode.h"

#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/C2DDriver.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace vitrel
{
namespace scene
{

namespace
{

/// "Unlit Textured No Depth".
constexpr std::uint32_t SkyMaterialType = 11;

/// One vertex: texture coordinates before the position.
struct SSkyVertex
{
    // The order is part of the buffer format: the coordinates start at byte 0 and the position at
    // byte 8, and the constructor sets these offsets by hand.
    float U, V;
    float X, Y, Z;
};
// The table is copied into the buffer byte for byte with this size as the stride, so padding must
// not creep in.
static_assert(sizeof(SSkyVertex) == 20, "a sky vertex is 20 bytes");

// Four vertices per face, in order round its edge, because each face is drawn as a triangle fan
// starting at vertex 4 · face. On the four side faces V is 1 at the bottom and 0 at the top.
const SSkyVertex FaceVertices[24] = {
    // 0: z = −10
    {1, 1, -10, -10, -10},
    {0, 1, 10, -10, -10},
    {0, 0, 10, 10, -10},
    {1, 0, -10, 10, -10},
    // 1: x = +10
    {1, 1, 10, -10, -10},
    {0, 1, 10, -10, 10},
    {0, 0, 10, 10, 10},
    {1, 0, 10, 10, -10},
    // 2: z = +10
    {1, 1, 10, -10, 10},
    {0, 1, -10, -10, 10},
    {0, 0, -10, 10, 10},
    {1, 0, 10, 10, 10},
    // 3: x = −10
    {1, 1, -10, -10, 10},
    {0, 1, -10, -10, -10},
    {0, 0, -10, 10, -10},
    {1, 0, -10, 10, 10},
    // 4: y = +10
    {1, 1, 10, 10, -10},
    {0, 1, 10, 10, 10},
    {0, 0, -10, 10, 10},
    {1, 0, -10, 10, -10},
    // 5: y = −10
    {0, 0, 10, -10, 10},
    {1, 0, 10, -10, -10},
    {1, 1, -10, -10, -10},
    {0, 1, -10, -10, 10}};

/// The constructor argument (0-based) whose texture face i shows.
const unsigned int FaceArgument[6] = {4, 2, 5, 3, 0, 1};

} // namespace

CSkyBoxSceneNode::CSkyBoxSceneNode(video::IVideoDriver* driver,
                                   const boost::intrusive_ptr<video::ITexture>& top,
                                   const boost::intrusive_ptr<video::ITexture>& bottom,
                                   const boost::intrusive_ptr<video::ITexture>& left,
                                   const boost::intrusive_ptr<video::ITexture>& right,
                                   const boost::intrusive_ptr<video::ITexture>& front,
                                   const boost::intrusive_ptr<video::ITexture>& back, int id)
    : ISceneNode(id), m_boundingBox(0, 0, 0, 0, 0, 0)
{
    // The bounding box is empty and says nothing about where the faces appear, since they are
    // drawn around the camera; a visibility test on it would be meaningless.
    setAutomaticCulling(EAC_OFF);
    video::CMaterialRendererManager* renderers = driver ? driver->getMaterialRendererManager() : nullptr;
    // Leaves the node without materials and streams; render() and getMaterial() cope with both
    // being null.
    if (!renderers)
        return;
    // Must stay in the order of the constructor's arguments, which FaceArgument indexes: face 0
    // shows front, 1 left, 2 back, 3 right, 4 top and 5 bottom.
    const boost::intrusive_ptr<video::ITexture>* textures[6] = {&top, &bottom, &left, &right, &front, &back};
    const boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        renderers->get(renderers->createMaterialRenderer(SkyMaterialType));
    std::uint16_t diffuse = 0xFFFF;
    if (renderer)
    {
        m_textureParameter = renderer->getParameterID(video::ESPT_TEXTURE);
        diffuse = renderer->getParameterID(video::ESPT_DIFFUSE_COLOR);
    }
    for (unsigned int face = 0; face < 6; ++face)
    {
        // Each face needs an instance of its own, since the texture is a parameter of the
        // material. A face without a texture keeps its material but is skipped when drawing.
        m_materials[face] = renderers->createMaterialInstance(SkyMaterialType);
        const boost::intrusive_ptr<video::ITexture>& texture = *textures[FaceArgument[face]];
        if (!texture || !m_materials[face])
            continue;
        // With repeating coordinates, filtering at a face's border would mix in texels from the
        // opposite border and show the box's edges as seams. The mode is set on the texture
        // itself, so it also holds wherever else that texture is used.
        if (texture->getWrapS() != video::ETC_CLAMP_TO_EDGE ||
            texture->getWrapT() != video::ETC_CLAMP_TO_EDGE)
            texture->setWrap(video::ETC_CLAMP_TO_EDGE);
        if (m_textureParameter != 0xFFFF)
            m_materials[face]->setParameter(m_textureParameter, 0u, texture);
        if (diffuse != 0xFFFF)
            m_materials[face]->setParameterCvt(diffuse, 0u, video::SColor(255, 255, 255, 255));
    }

    m_streams = video::CVertexStreams::allocate(1, 0);
    const boost::intrusive_ptr<video::IBuffer> buffer =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_STATIC, 0, nullptr, true);
    if (!m_streams || !buffer)
        return;
    video::SVertexStream* position = m_streams->getStream(video::EVA_POSITION);
    video::SVertexStream* texCoord = m_streams->getStream(video::EVA_TEXCOORD0);
    position->Buffer = buffer;
    // Skips the two floats of texture coordinates, 2 · 4 bytes, that precede the position in
    // SSkyVertex.
    position->Offset = 8;
    position->ValueType = video::EVAVT_FLOAT;
    position->ComponentCount = 3;
    position->Stride = sizeof(SSkyVertex);
    texCoord->Buffer = buffer;
    texCoord->Offset = 0;
    texCoord->ValueType = video::EVAVT_FLOAT;
    texCoord->ComponentCount = 2;
    texCoord->Stride = sizeof(SSkyVertex);
    m_streams->setVertexCount(24);
    // The buffer was created with size 0, so it gets its 24 · 20 = 480 bytes here, before it can
    // be mapped and filled.
    buffer->reset(sizeof(FaceVertices), new std::uint8_t[sizeof(FaceVertices)](), true);
    {
        // The block ends the life of the mapping before the buffer's flags are read and it is
        // bound below.
        video::SMapBufferWrite map(buffer, video::EBMA_WRITE);
        if (map.Pointer)
            std::memcpy(map.Pointer, FaceVertices, sizeof(FaceVertices));
    }
    // Made from the streams, so it comes after their fields are filled in. Without a renderer it
    // stays null, and render() then passes no maps.
    if (renderer)
        m_attributeMap = video::CMaterialVertexAttributeMap::allocate(renderer, m_streams);
    if ((buffer->getFlags() & video::IBuffer::EBF_HAS_STORAGE) == 0 ||
        (buffer->getFlags() & video::IBuffer::EBF_DIRTY) != 0)
        buffer->bindImpl(false);
    m_streams->updateStates(false);
}

CSkyBoxSceneNode::~CSkyBoxSceneNode()
{
    // The explicit resets fix the order of release whatever the order of the members: the
    // attribute map goes before the streams it was made from, and the materials go last to first.
    m_attributeMap.reset();
    for (int face = 5; face >= 0; --face)
        m_materials[face].reset();
    m_streams.reset();
}

bool CSkyBoxSceneNode::onRegisterSceneNode()
{
    // Without a scene manager nothing is queued, yet the result is still true.
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SKY_BOX, nullptr, INT_MAX);
    return true;
}

boost::intrusive_ptr<video::CMaterial> CSkyBoxSceneNode::getMaterial(unsigned int index) const
{
    // The index is a face number, not the position of a constructor argument: 0 is the face given
    // the front texture. The result can be null for a valid index too, when no material could be
    // created.
    return index < 6 ? m_materials[index] : nullptr;
}

boost::intrusive_ptr<video::ITexture> CSkyBoxSceneNode::faceTexture(unsigned int face) const
{
    boost::intrusive_ptr<video::ITexture> texture;
    // The texture is read from the material and not remembered by the node, so one set on the
    // material later is the one that counts. An id of 0xFFFF means the renderer has no texture
    // parameter. A failed read gives null, whatever it left in the variable.
    if (face < 6 && m_materials[face] && m_textureParameter != 0xFFFF &&
        !m_materials[face]->getParameter(m_textureParameter, 0u, texture))
        texture.reset();
    return texture;
}

void CSkyBoxSceneNode::render(void*)
{
    ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getCurrentDriver() : nullptr;
    if (!camera || !driver)
        return;

    if (!camera->isOrthogonal())
    {
        if (!m_streams)
            return;
        // Keeps the node's own rotation and scale but moves the box to the eye, so the camera can
        // turn inside it and never gets closer to a face.
        core::CMatrix4<float> world = getAbsoluteTransformation();
        world.setTranslation(camera->getAbsolutePosition());
        driver->setTransform(video::ETS_WORLD, world);
        for (unsigned int face = 0; face < 6; ++face)
        {
            // Also guards the lines below: a texture is found only where the face has a material,
            // so m_materials[face] is not null from here on.
            if (!faceTexture(face))
                continue;
            const std::uint8_t technique = m_materials[face]->getTechnique();
            driver->setMaterial(m_materials[face], technique,
                                m_attributeMap ? m_attributeMap->getMaps(technique) : nullptr);
            // No indices, just a range of the shared buffer: face 2 draws vertices 8 to 11 as a
            // fan of two triangles.
            const video::CPrimitiveStream primitives(nullptr, 0, 4, 4 * face, 4 * face + 4, video::EIT_NONE,
                                                     video::EPT_TRIANGLE_FAN);
            driver->draw(m_streams, primitives, nullptr, nullptr);
        }
        return;
    }

    core::vector3d<float> look = camera->getTarget() - camera->getAbsolutePosition();
    // A camera whose target is its own position has no direction to normalise. All three
    // components are then 0, the first branch below is taken and face 2 is chosen.
    if (look.getLengthSQ() != 0.0f)
        look.normalize();
    const float ax = std::fabs(look.X), ay = std::fabs(look.Y), az = std::fabs(look.Z);
    // A fixed table of material indices, not the face lying in the look direction.
    unsigned int face;
    // The largest component decides, with ties going to X, then Y. Looking along (0, 0, 1) picks
    // face 1, which carries the left texture.
    if (ax >= ay && ax >= az)
        face = look.X > 0.0f ? 0 : 2;
    else if (ay >= az)
        face = look.Y > 0.0f ? 4 : 5;
    else
        face = look.Z > 0.0f ? 1 : 3;
    const boost::intrusive_ptr<video::ITexture> texture = faceTexture(face);
    // Has to return before beginScene2D(), so that each begin is matched by its end.
    if (!texture)
        return;
    // With no render target the size stays 0 and the rectangle below has no area.
    core::dimension2d<int> size(0, 0);
    if (const video::IRenderTarget* target = driver->getCurrentRenderTarget())
        size = target->getSize();
    // The driver draws rectangles in pixels only in its 2D mode.
    driver->beginScene2D();
    // The target rectangle is shifted one pixel to the left but keeps the full width: for 800 ×
    // 600 it runs from −1 to 799 and from 0 to 600. The source is the whole texture.
    video::C2DDriver::draw2DImage(
        driver, texture, core::rect<int>(-1, 0, size.Width - 1, size.Height),
        core::rect<int>(0, 0, static_cast<int>(texture->getWidth()), static_cast<int>(texture->getHeight())),
        nullptr, nullptr, false);
    driver->endScene2D();
}

ISceneNode* CSkyBoxSceneNode::clone(ISceneNode*, CSceneManager* newManager)
{
    CSceneManager* manager = newManager ? newManager : m_sceneManager;
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    const boost::intrusive_ptr<video::ITexture> none;
    // Built without textures, which still creates the vertex buffer, streams and parameter id from
    // the chosen manager's driver. Without a driver the copy has no streams and draws nothing in
    // perspective.
    auto* copy = new CSkyBoxSceneNode(driver, none, none, none, none, none, none, m_id);
    copy->cloneMembers(this);
    // Replaces the fresh materials by the original's own, so both nodes share them: a texture set
    // on a face of one appears on the other as well.
    for (unsigned int face = 0; face < 6; ++face)
        copy->m_materials[face] = m_materials[face];
    return copy;
}

} // namespace scene
} // namespace vitrel
