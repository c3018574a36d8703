/*
 * Builds and draws a coloured box whose base sits at z = 0, centred on the node in X and Y. Size,
 * face colours and face types are the source state; the setters rebuild from them whichever of the
 * vertices, indices and bounding box depend on the change. Faces are split by colour into an
 * opaque and a blended index list over one shared vertex buffer, and registration, drawing and
 * triangle collection all work from those two lists. Init must run before the setters, since it
 * creates the buffers and resets the state to defaults.
 */
#include "game/fx/CBoxSceneNode.h"

#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/VolumeNodeSupport.h"

using namespace vitrel;
using core::vector3d;

namespace
{

// Four corners for each of six faces; corners are not shared between faces because each face has
// its own colour.
constexpr std::uint32_t VertexCount = 24;
// Room for the largest list: 6 faces x 12 indices (two-sided) x 2 bytes = 144. Each list gets this
// much, as all faces may land in the same one.
constexpr std::uint32_t IndexBytes = 144;

} // namespace

CBoxSceneNode::CBoxSceneNode(int id) : ISceneNode(id), m_boundingBox(-1, -1, -1, 1, 1, 1) {}

CBoxSceneNode::~CBoxSceneNode() = default;

void CBoxSceneNode::Init(bool trigger)
{
    m_trigger = trigger;
    // The driver comes from the scene manager, so the node should already be attached to one when
    // this runs.
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    VolumeNode::GetSharedMaterials(driver, m_opaqueMaterial, m_blendedMaterial);
    m_vertexBuffer = VolumeNode::MakeBuffer(driver, 0, 0);
    m_streams = VolumeNode::MakeStreams(m_vertexBuffer, VertexCount);
    VolumeNode::ResetBuffer(m_vertexBuffer, VertexCount * sizeof(VolumeNode::SVertex));
    m_opaqueIndices = VolumeNode::MakeBuffer(driver, 1, IndexBytes);
    m_blendedIndices = VolumeNode::MakeBuffer(driver, 1, IndexBytes);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    m_size = vector3d<float>(50, 50, 50);
    const video::SColor yellow(255, 255, 0, 255);
    const video::SColor red(255, 0, 0, 255);
    const video::SColor blue(0, 0, 255, 255);
    // In face order top, bottom, -X, +Y, +X, -Y, so opposite faces share a colour.
    const video::SColor colours[6] = {yellow, yellow, red, blue, red, blue};
    for (int i = 0; i < 6; ++i)
    {
        m_faceColors[i] = colours[i];
        m_faceTypes[i] = 1;
    }
    GenerateBoxVertices();
    GenerateBoxIndices();
    UpdateVertexBuffer();
}

void CBoxSceneNode::ChangeSize(const vector3d<float>& size)
{
    m_size = size;
    // The indices stay valid, because they depend only on face types and colours.
    GenerateBoxVertices();
    UpdateVertexBuffer();
}

void CBoxSceneNode::SetFaceType(int face, int type)
{
    // The unsigned cast turns a negative face into a huge value, so one test rejects both ends of
    // the range.
    if (static_cast<unsigned>(face) > 5)
        return;
    m_faceTypes[face] = type;
    GenerateBoxIndices();
    UpdateVertexBuffer();
}

void CBoxSceneNode::ChangeFaceColor(int face, const video::SColor& colour)
{
    if (static_cast<unsigned>(face) > 5)
        return;
    m_faceColors[face] = colour;
    GenerateBoxVertices();
    // The indices are rebuilt too, since a new colour can move the face between the opaque and
    // blended lists.
    GenerateBoxIndices();
    UpdateVertexBuffer();
}

void CBoxSceneNode::GenerateBoxVertices()
{
    video::SMapBufferWrite map(m_vertexBuffer, video::EBMA_WRITE);
    if (!map.Pointer || m_vertexBuffer->getSize() < VertexCount * sizeof(VolumeNode::SVertex))
        return;
    auto* v = static_cast<VolumeNode::SVertex*>(map.Pointer);
    // X and Y are halved around the origin while Z is used whole: size (50, 50, 50) spans -25 to
    // 25 in X and Y, and 0 to 50 in Z.
    const float w = m_size.X / 2;
    const float d = m_size.Y / 2;
    const float h = m_size.Z;
    // Each row lists its corners so that 0, 1, 2 has its right-hand normal pointing out of the
    // box. The index order relies on this to tell the outer side from the inner.
    const float corners[6][4][3] = {
        {{-w, -d, h}, {w, -d, h}, {w, d, h}, {-w, d, h}},
        {{-w, -d, 0}, {-w, d, 0}, {w, d, 0}, {w, -d, 0}},
        {{-w, -d, 0}, {-w, -d, h}, {-w, d, h}, {-w, d, 0}},
        {{-w, d, 0}, {-w, d, h}, {w, d, h}, {w, d, 0}},
        {{w, -d, 0}, {w, d, 0}, {w, d, h}, {w, -d, h}},
        {{-w, -d, 0}, {w, -d, 0}, {w, -d, h}, {-w, -d, h}},
    };
    for (int face = 0; face < 6; ++face)
    {
        for (int k = 0; k < 4; ++k)
        {
            VolumeNode::SVertex& vertex = v[4 * face + k];
            vertex.position[0] = corners[face][k][0];
            vertex.position[1] = corners[face][k][1];
            vertex.position[2] = corners[face][k][2];
            vertex.color = m_faceColors[face];
        }
    }
}

void CBoxSceneNode::GenerateBoxIndices()
{
    // Zeroed before mapping, so a failed map leaves both lists empty instead of keeping counts for
    // old contents.
    m_opaqueCount = 0;
    m_blendedCount = 0;
    video::SMapBufferWrite opaque(m_opaqueIndices, video::EBMA_WRITE);
    video::SMapBufferWrite blended(m_blendedIndices, video::EBMA_WRITE);
    if (!opaque.Pointer || !blended.Pointer)
        return;
    for (int face = 0; face < 6; ++face)
    {
        const bool isOpaque = VolumeNode::IsOpaque(m_faceColors[face]);
        auto* list = static_cast<std::uint16_t*>(isOpaque ? opaque.Pointer : blended.Pointer);
        int& count = isOpaque ? m_opaqueCount : m_blendedCount;
        // First vertex of the face, matching the 4 * face + k layout of the vertices: face 2
        // starts at 8, and type 1 gives it 8, 9, 10 and 10, 11, 8.
        const std::uint16_t b = static_cast<std::uint16_t>(4 * face);
        const int type = m_faceTypes[face];
        auto add = [&](int a, int c, int e)
        {
            list[count++] = static_cast<std::uint16_t>(b + a);
            list[count++] = static_cast<std::uint16_t>(b + c);
            list[count++] = static_cast<std::uint16_t>(b + e);
        };
        // Type 2 winds the triangles inward, type 1 outward, and type 3 adds both for 12 indices.
        // Any other type adds none, which leaves the face out.
        if (type == 2 || type == 3)
        {
            add(0, 2, 1);
            add(2, 0, 3);
        }
        if (type == 1 || type == 3)
        {
            add(0, 1, 2);
            add(2, 3, 0);
        }
    }
}

void CBoxSceneNode::UpdateVertexBuffer()
{
    const float w = m_size.X / 2;
    const float d = m_size.Y / 2;
    // Changes only the bounding box, not a buffer; its extents must match the corners in
    // GenerateBoxVertices, as frustum culling uses this box.
    setBoundingBox(core::aabbox3d<float>(-w, -d, 0, w, d, m_size.Z));
}

void CBoxSceneNode::setBoundingBox(const core::aabbox3d<float>& box)
{
    m_boundingBox = box;
    m_flags |= scene::ESNF_BOX_CHANGED;
}

void CBoxSceneNode::CollectTriangles(std::vector<core::triangle3d<float>>& out) const
{
    const core::CMatrix4<float>& transform = getAbsoluteTransformation();
    // Both lists are needed to cover every face, and the counts limit reading to the indices
    // written by the last rebuild. The display switches play no part here.
    VolumeNode::CollectTriangles(transform, m_vertexBuffer, VertexCount, m_opaqueIndices, m_opaqueCount, out);
    VolumeNode::CollectTriangles(transform, m_vertexBuffer, VertexCount, m_blendedIndices, m_blendedCount,
                                 out);
}

bool CBoxSceneNode::onRegisterSceneNode()
{
    const bool shown = m_trigger ? VolumeNode::IsTriggerDisplayOn() : VolumeNode::IsCollisionDisplayOn();
    // While its display is off the node skips the base registration as well.
    if (!shown)
        return false;
    VolumeNode::RegisterParts(this, m_opaqueMaterial, m_opaqueCount, m_blendedMaterial, m_blendedCount);
    return ISceneNode::onRegisterSceneNode();
}

void CBoxSceneNode::render(void* data)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    // The pointer carries a small number, not an address: 0 draws both parts, 1 the opaque and 2
    // the blended. With 0 the opaque part goes first, so blended faces mix with what is already
    // drawn.
    const auto part = reinterpret_cast<std::uintptr_t>(data);
    if (part == 0 || part == 1)
        VolumeNode::DrawPart(driver, m_opaqueMaterial, m_streams, m_opaqueIndices, m_opaqueCount,
                             VertexCount);
    if (part == 0 || part == 2)
        VolumeNode::DrawPart(driver, m_blendedMaterial, m_streams, m_blendedIndices, m_blendedCount,
                             VertexCount);
}

boost::intrusive_ptr<video::CMaterial> CBoxSceneNode::getMaterial(unsigned int index) const
{
    // Every index other than 0 yields the blended material.
    return index == 0 ? m_opaqueMaterial : m_blendedMaterial;
}
