/*
 * Draws a textured rectangle that turns to face the active camera. Four vertices live inside the
 * node, and the vertex stream set up in the constructor refers to that memory directly, so new
 * values written there need no upload step here. Texture coordinates are fixed at construction and
 * colours change through the setters, while render recomputes positions and normals from the
 * camera on each call.
 */
#include "engine/scene/CBillboardSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IVideoDriver.h"

#include <climits>

namespace vitrel
{
namespace scene
{

// Three position floats, two texture coordinates, three normal floats and a 4-byte colour make 12
// + 8 + 12 + 4 = 36. Padding would break the match with the stream layout set up in the
// constructor.
static_assert(sizeof(CBillboardSceneNode::SVertex) == 36, "a billboard vertex is 36 bytes");

namespace
{

// In the order of the corners in render: entries 0 and 2 are the bottom edge, 1 and 3 the top
// edge.
const float TexCoords[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};

} // namespace

CBillboardSceneNode::CBillboardSceneNode(video::IVideoDriver* driver, int id,
                                         const core::vector3d<float>& position,
                                         const core::dimension2d<float>& size, video::SColor colorTop,
                                         video::SColor colorBottom)
    : IBillboardSceneNode(id, position)
{
    setSize(size);
    for (int i = 0; i < 4; ++i)
    {
        m_vertices[i] = SVertex{{0, 0, 0}, {TexCoords[i][0], TexCoords[i][1]}, {0, 0, 0}, video::SColor(0u)};
    }
    // Has to follow the loop, which overwrites the colour of each vertex with 0.
    setColor(colorTop, colorBottom);
    m_streams = video::CVertexStreams::allocate(1, (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0));
    if (driver && m_streams)
    {
        // The buffer is laid over m_vertices itself, so the streams depend on this node staying
        // alive and at the same address.
        const boost::intrusive_ptr<video::IBuffer> buffer = driver->createBuffer(
            video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, sizeof(m_vertices), m_vertices, false);
        // Position, TexCoord0, Normal and Color0 in attribute order give exactly the vertex layout.
        m_streams->setupStreams(buffer, m_streams->getAttributeMask());
    }
    if (m_streams)
        m_streams->setVertexCount(4);
}

CBillboardSceneNode::~CBillboardSceneNode()
{
    m_streams.reset();
    m_material.reset();
}

void CBillboardSceneNode::setSize(const core::dimension2d<float>& size)
{
    // The box is a cube around the origin with half side (Width + Height) / 6, so a 4 by 2
    // billboard gets -1 to 1 on each axis. It is taken from the size as given, before zero sides
    // become 1.
    const float a = (size.Width + size.Height) / 6.0f;
    m_boundingBox = core::aabbox3d<float>(-a, -a, -a, a, a, a);
    m_size = size;
    // render scales its edge vectors by these sides, and a zero side would collapse the rectangle.
    if (m_size.Width == 0.0f)
        m_size.Width = 1.0f;
    if (m_size.Height == 0.0f)
        m_size.Height = 1.0f;
}

void CBillboardSceneNode::setColor(const video::SColor& color)
{
    for (SVertex& vertex : m_vertices)
        vertex.Color = color;
}

// Even vertices form the bottom edge and odd ones the top, matching the corners built in render.
// getColor and the attribute methods rely on the same order and read vertices 1 and 0.
void CBillboardSceneNode::setColor(const video::SColor& topColor, const video::SColor& bottomColor)
{
    m_vertices[0].Color = bottomColor;
    m_vertices[1].Color = topColor;
    m_vertices[2].Color = bottomColor;
    m_vertices[3].Color = topColor;
}

void CBillboardSceneNode::getColor(video::SColor& topColor, video::SColor& bottomColor) const
{
    topColor = m_vertices[1].Color;
    bottomColor = m_vertices[0].Color;
}

void CBillboardSceneNode::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material)
{
    m_material = material;
}

// The billboard has a single material, so the index is ignored. The result is null until
// setMaterial is called.
boost::intrusive_ptr<video::CMaterial> CBillboardSceneNode::getMaterial(unsigned int) const
{
    return m_material;
}

bool CBillboardSceneNode::onRegisterSceneNode()
{
    // The 1 is only a non-null marker: render draws when its data is set and otherwise stops after
    // updating the vertices.
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, m_material, reinterpret_cast<void*>(1),
                                                 ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return true;
}

void CBillboardSceneNode::render(void* data)
{
    ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getCurrentDriver() : nullptr;
    if (!camera || !driver)
        return;
    const core::vector3d<float> position = getAbsolutePosition();
    const core::vector3d<float> eye = camera->getAbsolutePosition();
    const core::vector3d<float>& target = camera->getTarget();
    const core::vector3d<float>& up = camera->getUpVector();

    core::vector3d<float> view = target - eye;
    // If the camera's target equals its position, the direction stays zero and is not divided by a
    // zero length.
    if (view.getLength() != 0.0f)
        view.normalize();
    core::vector3d<float> horizontal = view.crossProduct(up);
    // The cross product vanishes when the camera looks along its up vector. Swapping X and Y then
    // supplies a side direction: up (0, 1, 0) gives (1, 0, 0).
    if (horizontal.getLength() == 0.0f)
        horizontal = core::vector3d<float>(up.Y, up.X, up.Z);
    if (horizontal.getLengthSQ() != 0.0f)
        horizontal.normalize();
    horizontal *= 0.5f * m_size.Width;
    // This vector points down the screen. With view (0, 0, -1), up (0, 1, 0) and a size of 4 by 2,
    // horizontal is (2, 0, 0) and vertical becomes (0, -1, 0), so corner 0 is (2, -1, 0) and
    // corner 1 is (2, 1, 0). It is normalized first because horizontal already carries half the
    // width.
    core::vector3d<float> vertical = view.crossProduct(horizontal);
    if (vertical.getLengthSQ() != 0.0f)
        vertical.normalize();
    vertical *= 0.5f * m_size.Height;

    const core::vector3d<float> corners[4] = {horizontal + vertical, horizontal - vertical,
                                              -horizontal + vertical, -horizontal - vertical};
    const core::vector3d<float> normal = -view;
    for (int i = 0; i < 4; ++i)
    {
        // The node's rotation turns the corners around its position after they face the camera.
        // The normal is left unrotated and points back along the view direction.
        const core::vector3d<float> p = position + m_rotation * corners[i];
        m_vertices[i].Position[0] = p.X;
        m_vertices[i].Position[1] = p.Y;
        m_vertices[i].Position[2] = p.Z;
        m_vertices[i].Normal[0] = normal.X;
        m_vertices[i].Normal[1] = normal.Y;
        m_vertices[i].Normal[2] = normal.Z;
    }
    if (!data || !m_streams)
        return;
    // The corners already include the absolute position, so applying the node's own transformation
    // would move them twice.
    driver->setTransform(video::ETS_WORLD, core::CMatrix4<float>());
    driver->setMaterial(m_material, m_material ? m_material->getTechnique() : 255, nullptr);
    // Four vertices without indices, drawn as a strip, make the two triangles of the rectangle.
    const video::CPrimitiveStream primitives(nullptr, 0, 4, 0, 4, video::EIT_NONE, video::EPT_TRIANGLE_STRIP);
    driver->draw(m_streams, primitives, nullptr, nullptr);
}

ISceneNode* CBillboardSceneNode::clone()
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    const video::SColor white(255, 255, 255, 255);
    // The copy gets its own vertices and streams, because a stream refers to the memory of the
    // node that created it. The material is shared.
    auto* copy = new CBillboardSceneNode(driver, m_id, m_position, m_size, white, white);
    copy->cloneMembers(this);
    copy->m_material = m_material;
    return copy;
}

void CBillboardSceneNode::serializeAttributes(io::IAttributes* out,
                                              io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    IBillboardSceneNode::serializeAttributes(out, options);
    out->addFloat("Width", m_size.Width, false);
    out->addFloat("Height", m_size.Height, false);
    out->addColor("Shade_Top", m_vertices[1].Color, false);
    out->addColor("Shade_Down", m_vertices[0].Color, false);
}

void CBillboardSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    IBillboardSceneNode::deserializeAttributes(in, options);
    const core::dimension2d<float> size(in->getFloat("Width"), in->getFloat("Height"));
    setColor(in->getColor("Shade_Top"), in->getColor("Shade_Down"));
    // Goes through setSize so that the bounding box follows the loaded size and a stored zero side
    // becomes 1.
    setSize(size);
}

} // namespace scene
} // namespace vitrel
