/*
 * Builds the cylinder's mesh in code as two triangle lists, opaque and blended, that share one
 * vertex buffer. Init makes the buffers and a default shape; after that a setter stores its value
 * and at once rebuilds what depends on it: vertices for size, indices for face types, closing and
 * enabled sectors, both for colours and sector count. A colour's opacity picks the list its
 * triangles go to. Registration passes on both lists' materials and counts, and render draws one
 * list or both.
 */
#include "game/fx/CCylinderSceneNode.h"

#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/VolumeNodeSupport.h"

#include <algorithm>
#include <cmath>

using namespace vitrel;

// The unit box is a placeholder until Init derives the real one from radius and height.
CCylinderSceneNode::CCylinderSceneNode(int id) : ISceneNode(id), m_boundingBox(-1, -1, -1, 1, 1, 1) {}

CCylinderSceneNode::~CCylinderSceneNode() = default;

void CCylinderSceneNode::Init()
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    VolumeNode::GetSharedMaterials(driver, m_opaqueMaterial, m_blendedMaterial);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    m_vertexBuffer = VolumeNode::MakeBuffer(driver, 0, 0);
    m_streams = VolumeNode::MakeStreams(m_vertexBuffer, 0);
    m_opaqueIndices = VolumeNode::MakeBuffer(driver, 1, 0);
    m_blendedIndices = VolumeNode::MakeBuffer(driver, 1, 0);
    // The buffers start with size zero; -1 tells the generators below to size them on their first
    // run.
    m_allocatedVertices = -1;
    m_opaqueCapacity = -1;
    m_blendedCapacity = -1;
    m_topColor = video::SColor(0, 0, 255, 255);
    m_bottomColor = video::SColor(0, 0, 255, 255);
    m_evenColor = video::SColor(255, 0, 255, 255);
    m_oddColor = video::SColor(0, 255, 255, 255);
    m_topFaceType = m_bottomFaceType = m_sideFaceType = 1;
    m_closed = false;
    m_radius = 50.0f;
    m_height = 100.0f;
    m_sectors = 8;
    m_enabledSectors = 8;
    // The defaults above are assigned directly rather than through the setters, so the mesh is
    // built once, after all of them are in place.
    GenerateCylinderVertices();
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

// Indices refer to vertices by position in the buffer, so a new radius or height moves the
// vertices but leaves both index lists valid.
void CCylinderSceneNode::ChangeRadius(float radius)
{
    m_radius = radius;
    GenerateCylinderVertices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::ChangeHeight(float height)
{
    m_height = height;
    GenerateCylinderVertices();
    UpdateVertexBuffer();
}

// A colour is stored in the vertices, but its opacity also decides which index list the faces
// belong to, so both are rebuilt. The same holds for the other three colour setters.
void CCylinderSceneNode::ChangeTopColor(const video::SColor& colour)
{
    m_topColor = colour;
    GenerateCylinderVertices();
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::ChangeBottomColor(const video::SColor& colour)
{
    m_bottomColor = colour;
    GenerateCylinderVertices();
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::ChangeEvenFacesColor(const video::SColor& colour)
{
    m_evenColor = colour;
    GenerateCylinderVertices();
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::ChangeOddFacesColor(const video::SColor& colour)
{
    m_oddColor = colour;
    GenerateCylinderVertices();
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::SetTopFaceType(int type)
{
    m_topFaceType = type;
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::SetBottomFaceType(int type)
{
    m_bottomFaceType = type;
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::SetSectorsFaceType(int type)
{
    m_sideFaceType = type;
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::EnableClosed(bool closed)
{
    m_closed = closed;
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::SetNoSectorsEnabled(int enabled)
{
    // The limit is the current sector count: with 8 sectors, 10 becomes 8 and -3 becomes 0, which
    // draws nothing.
    m_enabledSectors = std::min(std::max(enabled, 0), m_sectors);
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

void CCylinderSceneNode::ChangeNoSectors(int sectors)
{
    if (sectors < 1)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CCylinderSceneNode: %d sectors refused; the cylinder keeps its %d sectors",
                                  sectors, m_sectors);
        return;
    }
    if (sectors > MaxSectors)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "CCylinderSceneNode: %d sectors capped at %d", sectors,
                                  MaxSectors);
        sectors = MaxSectors;
    }
    m_sectors = sectors;
    // The enabled count is lowered to fit but not raised: going from 8 sectors to 12 leaves 8
    // enabled until SetNoSectorsEnabled is called.
    if (m_enabledSectors > m_sectors)
        m_enabledSectors = m_sectors;
    // Buffer sizes depend on the sector count alone, so this is where they are marked for
    // resizing; other setters refill the buffers at their present size.
    m_allocatedVertices = -1;
    m_opaqueCapacity = -1;
    m_blendedCapacity = -1;
    GenerateCylinderVertices();
    GenerateCylinderIndices();
    UpdateVertexBuffer();
}

// Vertex order, which the index code relies on: top centre 0, top rim 1 to n, bottom centre n + 1,
// bottom rim n + 2 to 2n + 1, then four vertices per side. With 8 sectors that is 0, 1-8, 9, 10-17
// and 18-49, 50 in all. All n sectors are written, even those not enabled.
void CCylinderSceneNode::GenerateCylinderVertices()
{
    const int n = m_sectors;
    m_vertexCount = 6 * n + 2;
    if (n <= 0)
        return;
    if (m_allocatedVertices == -1)
    {
        if (m_streams)
            m_streams->setVertexCount(static_cast<std::uint32_t>(m_vertexCount));
        VolumeNode::ResetBuffer(m_vertexBuffer,
                                static_cast<std::uint32_t>(m_vertexCount) * sizeof(VolumeNode::SVertex));
        m_allocatedVertices = m_vertexCount;
    }
    video::SMapBufferWrite map(m_vertexBuffer, video::EBMA_WRITE);
    // A buffer that can't be mapped, or is smaller than the mesh, is left unwritten rather than
    // overrun.
    if (!map.Pointer ||
        m_vertexBuffer->getSize() < static_cast<std::uint32_t>(m_vertexCount) * sizeof(VolumeNode::SVertex))
        return;
    auto* v = static_cast<VolumeNode::SVertex*>(map.Pointer);

    std::vector<float> rimX(static_cast<std::size_t>(n));
    std::vector<float> rimY(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // With 8 sectors, point 1 lies at 45 degrees; at radius 50 that is about (35.4, 35.4).
        const float degrees = static_cast<float>(i) * 360.0f / static_cast<float>(n);
        const double radians = static_cast<double>(degrees) * 0.017453292519943295;
        rimX[static_cast<std::size_t>(i)] = m_radius * static_cast<float>(std::cos(radians));
        rimY[static_cast<std::size_t>(i)] = m_radius * static_cast<float>(std::sin(radians));
    }
    auto put = [&](int index, float x, float y, float z, video::SColor colour)
    {
        v[index].position[0] = x;
        v[index].position[1] = y;
        v[index].position[2] = z;
        v[index].color = colour;
    };
    const float h = m_height;
    put(0, 0, 0, h, m_topColor);
    for (int i = 0; i < n; ++i)
        put(1 + i, rimX[i], rimY[i], h, m_topColor);
    put(n + 1, 0, 0, 0, m_bottomColor);
    for (int i = 0; i < n; ++i)
        put(n + 2 + i, rimX[i], rimY[i], 0, m_bottomColor);
    // Sides don't reuse the rim vertices, because those carry the cap colours and neighbouring
    // sides differ in colour. With an odd sector count the last side and the first are both
    // even-coloured.
    for (int j = 0; j < n; ++j)
    {
        const video::SColor colour = (j % 2 == 0) ? m_evenColor : m_oddColor;
        // The last side wraps round to rim point 0, which closes the circle.
        const int next = (j + 1) % n;
        const int a = 2 * n + 2 + 4 * j;
        put(a, rimX[j], rimY[j], h, colour);
        put(a + 1, rimX[next], rimY[next], h, colour);
        put(a + 2, rimX[next], rimY[next], 0, colour);
        put(a + 3, rimX[j], rimY[j], 0, colour);
    }
}

void CCylinderSceneNode::GenerateCylinderIndices()
{
    const int n = m_sectors;
    const int e = m_enabledSectors;
    // Closing faces make sense only for a partial cylinder: a full one has no gap, and one with no
    // sectors has nothing to close.
    const bool closing = m_closed && e > 0 && e < n;
    // Worst case for one list, with all faces double-sided: 6 indices per sector for each cap and
    // 12 for the side, so 24e. Closing adds 24 more but needs e < n, so the total still fits 24n.
    // Each list gets the full size, since every face may land in it.
    const int capacity = 24 * n;
    if (capacity <= 0)
        return;
    if (m_opaqueCapacity == -1)
    {
        VolumeNode::ResetBuffer(m_opaqueIndices, static_cast<std::uint32_t>(capacity) * 2);
        m_opaqueCapacity = capacity;
    }
    if (m_blendedCapacity == -1)
    {
        VolumeNode::ResetBuffer(m_blendedIndices, static_cast<std::uint32_t>(capacity) * 2);
        m_blendedCapacity = capacity;
    }
    // Counts are cleared before mapping, so a failed map leaves nothing to draw instead of stale
    // indices.
    m_opaqueCount = 0;
    m_blendedCount = 0;
    video::SMapBufferWrite opaque(m_opaqueIndices, video::EBMA_WRITE);
    video::SMapBufferWrite blended(m_blendedIndices, video::EBMA_WRITE);
    if (!opaque.Pointer || !blended.Pointer)
        return;
    auto* opaqueList = static_cast<std::uint16_t*>(opaque.Pointer);
    auto* blendedList = static_cast<std::uint16_t*>(blended.Pointer);
    auto add = [&](bool isOpaque, int a, int b, int c)
    {
        std::uint16_t* list = isOpaque ? opaqueList : blendedList;
        int& count = isOpaque ? m_opaqueCount : m_blendedCount;
        list[count++] = static_cast<std::uint16_t>(a);
        list[count++] = static_cast<std::uint16_t>(b);
        list[count++] = static_cast<std::uint16_t>(c);
    };
    // Type 3 satisfies both tests and so emits each triangle twice with opposite winding; type 0
    // satisfies neither, which is how the sides are hidden.
    auto inward = [](int type) { return type == 2 || type == 3; };
    auto outward = [](int type) { return type == 1 || type == 3; };

    const int t = m_topFaceType;
    if (t > 0)
    {
        const bool isOpaque = VolumeNode::IsOpaque(m_topColor);
        for (int k = 1; k <= e; ++k)
        {
            // Rim indices start at 1 because 0 is the centre, so the last wedge of a full circle
            // wraps to 1.
            const int next = k == n ? 1 : k + 1;
            if (inward(t))
                add(isOpaque, 0, next, k);
            if (outward(t))
                add(isOpaque, 0, k, next);
        }
    }
    const int b = m_bottomFaceType;
    if (b > 0)
    {
        const bool isOpaque = VolumeNode::IsOpaque(m_bottomColor);
        for (int j = 0; j < e; ++j)
        {
            const int cur = n + 2 + j;
            // Same wrap on the bottom rim: with 8 sectors, wedge 7 joins vertices 17 and 10. The
            // winding is the reverse of the top cap's, as this cap faces down.
            const int nxt = j == n - 1 ? n + 2 : n + 3 + j;
            if (inward(b))
                add(isOpaque, n + 1, cur, nxt);
            if (outward(b))
                add(isOpaque, n + 1, nxt, cur);
        }
    }
    const int s = m_sideFaceType;
    for (int j = 0; j < e; ++j)
    {
        const bool isOpaque = VolumeNode::IsOpaque(j % 2 == 0 ? m_evenColor : m_oddColor);
        // The side's corners run top, next top, next bottom, bottom from a, and its two triangles
        // share the diagonal a to a + 2. For 8 sectors, side 3 starts at 30.
        const int a = 2 * n + 2 + 4 * j;
        if (inward(s))
            add(isOpaque, a, a + 1, a + 2);
        if (outward(s))
            add(isOpaque, a, a + 2, a + 1);
        if (inward(s))
            add(isOpaque, a + 2, a + 3, a);
        if (outward(s))
            add(isOpaque, a + 2, a, a + 3);
    }
    if (closing)
    {
        // A closing face joins both cap centres to a side's edge and so blends three colours; it
        // is opaque only if all three are.
        const bool capsOpaque = VolumeNode::IsOpaque(m_topColor) && VolumeNode::IsOpaque(m_bottomColor);
        const bool lastOpaque =
            capsOpaque && VolumeNode::IsOpaque((e - 1) % 2 == 0 ? m_evenColor : m_oddColor);
        // The far edge of the last enabled side. With 8 sectors and 3 enabled, p is 26, so this
        // face uses 27 and 28 with the centres 0 and 9. Closing faces follow the side face type
        // and vanish when the sides are hidden.
        const int p = 2 * n + 2 + 4 * (e - 1);
        if (inward(s))
            add(lastOpaque, p + 1, 0, p + 2);
        if (outward(s))
            add(lastOpaque, p + 1, p + 2, 0);
        if (inward(s))
            add(lastOpaque, 0, n + 1, p + 2);
        if (outward(s))
            add(lastOpaque, 0, p + 2, n + 1);
        const bool firstOpaque = capsOpaque && VolumeNode::IsOpaque(m_evenColor);
        // The near edge of side 0, vertices q and q + 3, bounds the other end of the gap; its
        // colour is the even one.
        const int q = 2 * n + 2;
        if (inward(s))
            add(firstOpaque, q, q + 3, 0);
        if (outward(s))
            add(firstOpaque, q, 0, q + 3);
        if (inward(s))
            add(firstOpaque, 0, q + 3, n + 1);
        if (outward(s))
            add(firstOpaque, 0, n + 1, q + 3);
    }
}

void CCylinderSceneNode::UpdateVertexBuffer()
{
    // The box covers the full circle even when only some sectors are enabled, and starts at Z 0
    // because the origin is on the bottom cap.
    setBoundingBox(core::aabbox3d<float>(-m_radius, -m_radius, 0, m_radius, m_radius, m_height));
}

void CCylinderSceneNode::setBoundingBox(const core::aabbox3d<float>& box)
{
    m_boundingBox = box;
    m_flags |= scene::ESNF_BOX_CHANGED;
}

// Reads the same index lists as drawing, so hidden faces and disabled sectors give no triangles.
// It doesn't depend on the debug display being on.
void CCylinderSceneNode::CollectTriangles(std::vector<core::triangle3d<float>>& out) const
{
    const core::CMatrix4<float>& transform = getAbsoluteTransformation();
    const auto count = static_cast<std::uint32_t>(std::max(m_vertexCount, 0));
    VolumeNode::CollectTriangles(transform, m_vertexBuffer, count, m_opaqueIndices, m_opaqueCount, out);
    VolumeNode::CollectTriangles(transform, m_vertexBuffer, count, m_blendedIndices, m_blendedCount, out);
}

bool CCylinderSceneNode::onRegisterSceneNode()
{
    // With the display off the base registration is skipped too, not just the node's own parts.
    if (!VolumeNode::IsCollisionDisplayOn())
        return false;
    VolumeNode::RegisterParts(this, m_opaqueMaterial, m_opaqueCount, m_blendedMaterial, m_blendedCount);
    return ISceneNode::onRegisterSceneNode();
}

void CCylinderSceneNode::render(void* data)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    // The pointer carries a part number, not an address: 0 draws both lists, 1 the opaque one, 2
    // the blended one.
    const auto part = reinterpret_cast<std::uintptr_t>(data);
    const auto count = static_cast<std::uint32_t>(std::max(m_vertexCount, 0));
    if (part == 0 || part == 1)
        VolumeNode::DrawPart(driver, m_opaqueMaterial, m_streams, m_opaqueIndices, m_opaqueCount, count);
    if (part == 0 || part == 2)
        VolumeNode::DrawPart(driver, m_blendedMaterial, m_streams, m_blendedIndices, m_blendedCount, count);
}

boost::intrusive_ptr<video::CMaterial> CCylinderSceneNode::getMaterial(unsigned int index) const
{
    // Any index other than 0 gives the blended material.
    return index == 0 ? m_opaqueMaterial : m_blendedMaterial;
}
