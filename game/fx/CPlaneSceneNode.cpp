/*
 * Builds and draws a coloured rectangle from a four-vertex buffer and a short index buffer. Init
 * creates the buffers; after that each change of size or colour rewrites the vertices and the box,
 * and a change of face type rewrites only the indices. The index count ties the parts together, as
 * rendering and triangle collection both use it to know how much of the index buffer is valid.
 */
#include "game/fx/CPlaneSceneNode.h"

#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/VolumeNodeSupport.h"

#include <climits>

using namespace vitrel;

namespace
{

constexpr std::uint32_t VertexCount = 4;
// Room for both sides: 2 sides × 2 triangles × 3 indices × 2 bytes = 24.
constexpr std::uint32_t IndexBytes = 24;

} // namespace

CPlaneSceneNode::CPlaneSceneNode(int id) : ISceneNode(id), m_boundingBox(-1, -1, -1, 1, 1, 1) {}

CPlaneSceneNode::~CPlaneSceneNode() = default;

void CPlaneSceneNode::Init()
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    VolumeNode::GetSharedMaterials(driver, m_opaqueMaterial, m_blendedMaterial);
    // Created with size 0; the reset below gives it room for four vertices. That has to happen
    // before GenerateBoxVertices, which writes nothing into a buffer that is too small.
    m_vertexBuffer = VolumeNode::MakeBuffer(driver, 0, 0);
    m_streams = VolumeNode::MakeStreams(m_vertexBuffer, VertexCount);
    VolumeNode::ResetBuffer(m_vertexBuffer, VertexCount * sizeof(VolumeNode::SVertex));
    m_indexBuffer = VolumeNode::MakeBuffer(driver, 1, IndexBytes);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    m_size = core::vector2d<float>(50, 50);
    m_color = video::SColor(0, 0, 255, 255);
    GenerateBoxVertices();
    GenerateBoxIndices();
    UpdateVertexBuffer();
}

void CPlaneSceneNode::ChangeSize(const core::vector2d<float>& size)
{
    m_size = size;
    GenerateBoxVertices();
    UpdateVertexBuffer();
}

void CPlaneSceneNode::ChangeColor(const video::SColor& colour)
{
    m_color = colour;
    GenerateBoxVertices();
    UpdateVertexBuffer();
}

void CPlaneSceneNode::SetFaceType(int type)
{
    m_faceType = type;
    GenerateBoxIndices();
}

void CPlaneSceneNode::GenerateBoxVertices()
{
    video::SMapBufferWrite map(m_vertexBuffer, video::EBMA_WRITE);
    if (!map.Pointer || m_vertexBuffer->getSize() < VertexCount * sizeof(VolumeNode::SVertex))
        return;
    auto* v = static_cast<VolumeNode::SVertex*>(map.Pointer);
    const float w = m_size.X / 2;
    const float l = m_size.Y / 2;
    // Corners run counter-clockwise as seen from +Z, starting at the lowest X and Y. A 50 × 20
    // quad gives (-25, -10), (25, -10), (25, 10), (-25, 10).
    const float corners[4][2] = {{-w, -l}, {w, -l}, {w, l}, {-w, l}};
    for (std::uint32_t i = 0; i < VertexCount; ++i)
    {
        v[i].position[0] = corners[i][0];
        v[i].position[1] = corners[i][1];
        v[i].position[2] = 0.0f;
        v[i].color = m_color;
    }
}

void CPlaneSceneNode::GenerateBoxIndices()
{
    // Reset before mapping, so a failed map leaves a count of 0 and render draws nothing.
    m_indexCount = 0;
    video::SMapBufferWrite map(m_indexBuffer, video::EBMA_WRITE);
    if (!map.Pointer)
        return;
    auto* list = static_cast<std::uint16_t*>(map.Pointer);
    auto add = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c)
    {
        list[m_indexCount++] = a;
        list[m_indexCount++] = b;
        list[m_indexCount++] = c;
    };
    // Type 2 passes both tests and writes 12 indices, types 0 and 1 write 6, and another value
    // leaves the quad empty.
    if (m_faceType == 0 || m_faceType == 2)
    {
        add(0, 1, 2);
        add(2, 3, 0);
    }
    if (m_faceType == 1 || m_faceType == 2)
    {
        // The same two triangles with reversed winding, so they face -Z.
        add(0, 2, 1);
        add(2, 0, 3);
    }
}

void CPlaneSceneNode::UpdateVertexBuffer()
{
    const float w = m_size.X / 2;
    const float l = m_size.Y / 2;
    // The vertices are not touched here. The half unit on each side in Z keeps the box of a flat
    // quad from having zero depth.
    setBoundingBox(core::aabbox3d<float>(-w, -l, -0.5f, w, l, 0.5f));
}

void CPlaneSceneNode::setBoundingBox(const core::aabbox3d<float>& box)
{
    m_boundingBox = box;
    m_flags |= scene::ESNF_BOX_CHANGED;
}

void CPlaneSceneNode::CollectTriangles(std::vector<core::triangle3d<float>>& out) const
{
    VolumeNode::CollectTriangles(getAbsoluteTransformation(), m_vertexBuffer, VertexCount, m_indexBuffer,
                                 m_indexCount, out);
}

bool CPlaneSceneNode::onRegisterSceneNode()
{
    // The display switch is read at every registration, so turning it on or off takes effect
    // without rebuilding the node.
    if (!VolumeNode::IsCollisionDisplayOn())
        return false;
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, getMaterial(0), reinterpret_cast<void*>(1),
                                                 scene::ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return true;
}

void CPlaneSceneNode::render(void*)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    if (!driver || m_indexCount == 0)
        return;
    // The material goes first, the world transform after it, then the draw.
    VolumeNode::SetPartMaterial(driver, getMaterial(0));
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    VolumeNode::DrawTriangles(driver, m_streams, m_indexBuffer, m_indexCount, VertexCount);
}

boost::intrusive_ptr<video::CMaterial> CPlaneSceneNode::getMaterial(unsigned int) const
{
    // Chosen from the current colour at each call, so a ChangeColor that alters the opacity also
    // switches the material for the next registration and draw.
    return VolumeNode::IsOpaque(m_color) ? m_opaqueMaterial : m_blendedMaterial;
}
