/*
 * Builds the star template mesh and the index buffers that repeat a template's indices once per
 * particle copy. The star is assembled in local arrays, then written attribute by attribute into
 * the interleaved vertex buffer that createTemplate allocates. For copies, maxIndexedCopies sets
 * the limit and growCopyIndexBuffer fills the buffer up to it. The caller keeps the buffer and its
 * copy count and must pass the same pair each time, since the count decides whether anything is
 * rebuilt.
 */
#include "engine/ps/PSNodeGeometry.h"

#include "engine/os/Printer.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vitrel
{
namespace ps
{

namespace
{

/// A mesh buffer over `indices` (not owned, client memory) and an owned vertex buffer of
/// `vertexCount` zeroed vertices of `mask`.
boost::intrusive_ptr<scene::CMeshBuffer> createTemplate(video::IVideoDriver* driver, std::uint32_t mask,
                                                        std::uint32_t vertexCount,
                                                        boost::intrusive_ptr<video::IBuffer> indices,
                                                        std::uint32_t indexCount)
{
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    boost::intrusive_ptr<video::IBuffer> vertices =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    // The index buffer is checked here too, so a caller may pass the driver's result on without
    // testing it.
    if (!indices || !streams || !vertices)
        return nullptr;
    const std::uint16_t stride = streams->setupStreams(vertices, streams->getAttributeMask());
    const std::uint32_t bytes = vertexCount * stride;
    // The trailing parentheses zero the memory, so attributes that are never written, such as the
    // star's texture coordinates and colours, read as zero. The stride from setupStreams is needed
    // first to size the block.
    vertices->reset(bytes, new std::uint8_t[bytes](), true);
    streams->setVertexCount(vertexCount);
    const video::CPrimitiveStream primitives(indices, 0, indexCount, 0, vertexCount, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    // The second argument false makes intrusive_ptr adopt the new object without adding a
    // reference.
    return boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives, false),
                                                    false);
}

/// Writes `count` values of `floats` floats of attribute `attribute` at vertex 0 onwards.
void writeAttribute(scene::CMeshBuffer& mesh, video::E_VERTEX_ATTRIBUTE attribute, const float* values,
                    std::uint32_t count, std::uint32_t floats)
{
    const video::CVertexStreams& streams = *mesh.getVertexStreams();
    const video::SVertexStream* stream = streams.getStream(attribute);
    if (!stream)
        return;
    // Only the buffer of stream 0 is mapped, so the attribute must live there. createTemplate
    // ensures this by laying all streams out over a single vertex buffer.
    video::SMapBufferWrite map(streams.getStreams()[0].Buffer, video::EBMA_WRITE);
    auto* base = static_cast<std::uint8_t*>(map.Pointer);
    if (!base)
        return;
    // The source is tightly packed while the target is interleaved: value i is read at i * floats
    // but written at the attribute's offset plus i strides.
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(base + stream->Offset + i * stream->Stride, values + i * floats, floats * 4u);
}

} // namespace

boost::intrusive_ptr<scene::CMeshBuffer> createStarMesh(video::IVideoDriver* driver)
{
    // Square k uses 4k + {0, 1, 2, 0, 2, 3}. The array is static because the index buffer is
    // created without owning it, so it must outlive the mesh.
    static const std::uint16_t StarIndices[36] = {0,  1,  2,  0,  2,  3,  4,  5,  6,  4,  6,  7,
                                                  8,  9,  10, 8,  10, 11, 12, 13, 14, 12, 14, 15,
                                                  16, 17, 18, 16, 18, 19, 20, 21, 22, 20, 22, 23};
    if (!driver)
        return nullptr;
    const boost::intrusive_ptr<video::IBuffer> indices =
        driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, sizeof(StarIndices),
                             const_cast<std::uint16_t*>(StarIndices), false);
    boost::intrusive_ptr<scene::CMeshBuffer> mesh =
        createTemplate(driver, PS_BILLBOARD_ATTRIBUTES, 24, indices, 36);
    if (!mesh)
        return nullptr;
    // Square k spans axes (a, b) with normal n; its corners run (−,−), (−,+), (+,+), (+,−).
    struct SSquare
    {
        int a, b;
        float normal[3];
    };
    // The two squares of a pair share corners and corner order; only their normals differ.
    const SSquare squares[6] = {{0, 1, {0, 0, 1}},  {0, 1, {0, 0, -1}}, {0, 2, {0, 1, 0}},
                                {0, 2, {0, -1, 0}}, {1, 2, {1, 0, 0}},  {1, 2, {-1, 0, 0}}};
    const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    // Zero filling matters: the loop sets just the two axes a square spans, and the third must
    // stay 0 for the square to pass through the origin.
    float positions[24 * 3] = {};
    float normals[24 * 3] = {};
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 4; ++c)
        {
            // For k = 2 and c = 1, v is 9: X gets -0.5 and Z gets 0.5, giving the position (-0.5,
            // 0, 0.5) with normal (0, 1, 0).
            const int v = 4 * k + c;
            positions[3 * v + squares[k].a] = corners[c][0];
            positions[3 * v + squares[k].b] = corners[c][1];
            std::memcpy(&normals[3 * v], squares[k].normal, sizeof(squares[k].normal));
        }
    writeAttribute(*mesh, video::EVA_POSITION, positions, 24, 3);
    writeAttribute(*mesh, video::EVA_NORMAL, normals, 24, 3);
    return mesh;
}

std::int32_t maxIndexedCopies(const scene::CMeshBuffer& templateMesh)
{
    const std::uint32_t vertices =
        templateMesh.getVertexStreams() ? templateMesh.getVertexStreams()->getVertexCount() : 0;
    const std::uint32_t indices = templateMesh.getPrimitiveStream().IndexCount;
    if (!vertices)
        return 0;
    // A template of many indices over few vertices would otherwise make a huge buffer (or a byte
    // count past 32 bits): the copies also share a budget of indices.
    const std::uint32_t byIndices = indices ? PS_MAX_COPY_INDICES / indices : 65536u;
    // The star has 24 vertices and 36 indices: 65536 / 24 gives 2730 and 393216 / 36 gives 10922,
    // so vertices decide. With 4 vertices and 600 indices the budget decides instead, 655 against
    // 16384. A template of more than 65536 vertices yields 0.
    return static_cast<std::int32_t>(std::min(65536u / vertices, byIndices));
}

bool growCopyIndexBuffer(video::IVideoDriver* driver, const scene::CMeshBuffer& templateMesh,
                         boost::intrusive_ptr<video::IBuffer>& buffer, std::int32_t& held,
                         std::int64_t copies)
{
    const std::int32_t limit = maxIndexedCopies(templateMesh);
    if (copies > limit)
    {
        os::Printer::logf(ELL_WARNING, "Particle index buffer of %lld copies capped at %d: 16-bit indices",
                          static_cast<long long>(copies), limit);
        copies = limit;
    }
    // Nothing is rewritten when enough copies are held already; success then depends only on the
    // buffer existing.
    if (copies <= held)
        return buffer != nullptr;
    if (!driver)
        return false;
    const video::CPrimitiveStream& primitives = templateMesh.getPrimitiveStream();
    const std::uint32_t indexCount = primitives.IndexCount;
    // The streams need no null test here: without them the limit is 0, and a request capped to 0
    // has already returned above, as held starts at 0.
    const std::uint32_t vertexCount = templateMesh.getVertexStreams()->getVertexCount();
    // The pattern is copied out so that the read mapping ends with the inner scope, before the
    // target is mapped for writing.
    std::vector<std::uint16_t> pattern(indexCount);
    {
        video::SMapBufferRead map(primitives.IndexBuffer, video::EBRMA_CLIENT);
        if (!map.Pointer || indexCount == 0 || primitives.IndexBuffer->getSize() < indexCount * 2u)
            return false;
        std::memcpy(pattern.data(), map.Pointer, indexCount * 2u);
    }
    if (!buffer)
        buffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    if (!buffer)
        return false;
    // Within 32 bits: copies × indices stays under PS_MAX_COPY_INDICES.
    const std::uint32_t bytes = static_cast<std::uint32_t>(copies) * indexCount * 2u;
    // A buffer that is already large enough keeps its memory. Otherwise reset replaces it, which
    // is why the loop below writes every copy and not just the added ones.
    if (buffer->getSize() < bytes)
        buffer->reset(bytes, new std::uint8_t[bytes], true);
    video::SMapBufferWrite map(buffer, video::EBMA_WRITE);
    auto* out = static_cast<std::uint16_t*>(map.Pointer);
    if (!out)
        return false;
    // With the star, copy 1 adds 24 to each index, and copy 2729, the last one allowed, reaches 23
    // + 2729 * 24 = 65519, which still fits 16 bits.
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(copies); ++q)
        for (std::uint32_t j = 0; j < indexCount; ++j)
            out[q * indexCount + j] = static_cast<std::uint16_t>(pattern[j] + q * vertexCount);
    // Updated last, so an early return leaves the old count and a later call tries again.
    held = static_cast<std::int32_t>(copies);
    return true;
}

} // namespace ps
} // namespace vitrel
