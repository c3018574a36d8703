/*
 * Manages one vertex and one index buffer of fixed byte capacity that are filled piece by piece
 * with geometry of one vertex layout. The layout comes first: each attribute is configured, then
 * the common stride is set. From then on fits tells whether another piece has room and advance
 * moves the used byte counts past it. A reset drops the layout and the counts but keeps the
 * buffers, so the layout must be configured again afterwards.
 */
#include "engine/video/CAppendMeshBuffer.h"

#include "engine/video/IVideoDriver.h"

#include <algorithm>

namespace vitrel
{
namespace scene
{

namespace
{

/// Gives `buffer` its driver storage, or client memory of its full size when it gets none.
void prepare(const boost::intrusive_ptr<video::IBuffer>& buffer, std::uint32_t size,
             video::E_BUFFER_USAGE usage)
{
    const std::uint8_t flags = buffer->getFlags();
    if ((flags & video::IBuffer::EBF_HAS_STORAGE) && !(flags & video::IBuffer::EBF_DIRTY))
        return;
    const bool clientOnly = usage == video::EBU_CLIENT_MEMORY;
    // Binding may already give the buffer storage; the flag is read again below to find out.
    if (!clientOnly)
        buffer->bindImpl(false);
    if (buffer->getFlags() & video::IBuffer::EBF_HAS_STORAGE)
        return;
    // The trailing parentheses zero the memory; a size of 0 passes null instead of an empty array.
    buffer->reset(size, size ? new std::uint8_t[size]() : nullptr, true);
    if (!clientOnly)
        buffer->bindImpl(false);
}

} // namespace

// The base class gets an empty primitive stream because the index buffer is only created in the
// body. The driver is used unchecked and must not be null.
CAppendMeshBuffer::CAppendMeshBuffer(std::uint32_t vertexBytes, std::uint32_t indexBytes,
                                     video::IVideoDriver* driver, video::E_BUFFER_USAGE usage,
                                     std::uint32_t attributeMask)
    : CMeshBuffer(video::CVertexStreams::allocate(attributeMask),
                  video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_NONE, video::EPT_TRIANGLES), true),
      VertexCapacity(vertexBytes), IndexCapacity(indexBytes)
{
    VertexBuffer = driver->createBuffer(video::EBT_VERTEX, usage, vertexBytes, nullptr, true);
    IndexBuffer = driver->createBuffer(video::EBT_INDEX, usage, indexBytes, nullptr, true);
    prepare(VertexBuffer, vertexBytes, usage);
    prepare(IndexBuffer, indexBytes, usage);
    PrimitiveStream.IndexBuffer = IndexBuffer;
    PrimitiveStream.IndexType = video::EIT_16BIT;
    PrimitiveStream.IndexCount = 0;
    PrimitiveStream.VertexStart = 0;
    PrimitiveStream.VertexEnd = 0;
}

CAppendMeshBuffer::~CAppendMeshBuffer()
{
    // A non-null pointer stands for a mapping still open, which is closed while the buffer is
    // still held.
    if (MappedVertices)
        VertexBuffer->unmap();
    if (MappedIndices)
        IndexBuffer->unmap();
    MappedVertices = nullptr;
    MappedIndices = nullptr;
}

void CAppendMeshBuffer::configureStream(std::uint8_t slot, int offset,
                                        video::E_VERTEX_ATTRIBUTE_VALUE_TYPE valueType,
                                        std::uint16_t componentCount)
{
    video::SVertexStream& stream = VertexStreams->getStreams()[slot];
    stream.Buffer = VertexBuffer;
    stream.Offset = static_cast<std::uint32_t>(offset);
    stream.ValueType = static_cast<std::uint16_t>(valueType);
    stream.ComponentCount = componentCount;
    // The full vertex size is known only after the last attribute, so the stride stays 0 until
    // adjustStride.
    stream.Stride = 0;
    VertexStreams->updateHomogeneityInternal(false);
    // Remembered so that later steps touch just the slots in use.
    ConfiguredSlots.push_back(slot);
}

// The attributes are interleaved, so all configured slots share one stride; call this after the
// last configureStream.
void CAppendMeshBuffer::adjustStride(std::uint16_t stride)
{
    for (std::uint8_t slot : ConfiguredSlots)
        VertexStreams->getStreams()[slot].Stride = stride;
    // A layout of no stored attributes keeps the size 1: users divide by it.
    VertexSize = stride ? stride : 1;
}

void CAppendMeshBuffer::reset()
{
    if (MappedVertices)
        VertexBuffer->unmap();
    if (MappedIndices)
        IndexBuffer->unmap();
    MappedVertices = nullptr;
    MappedIndices = nullptr;
    VertexUsed = 0;
    IndexUsed = 0;
    for (std::uint8_t slot : ConfiguredSlots)
    {
        VertexStreams->getStreams()[slot].clear();
        VertexStreams->updateHomogeneityInternal(false);
    }
    // Swapping with a temporary also frees the vector's memory, which clear would keep.
    std::vector<std::uint8_t>().swap(ConfiguredSlots);
}

bool CAppendMeshBuffer::fits(std::uint32_t vertices, std::uint32_t triangles) const
{
    const std::uint32_t vertexSize = VertexSize ? VertexSize : 1;
    const std::uint32_t indexSize = IndexSize ? IndexSize : 2;
    // The min keeps the unsigned subtraction from wrapping. With 1000 bytes of capacity, 480 used
    // and 24-byte vertices, 520 / 24 leaves room for 21 whole vertices.
    const std::uint64_t freeVertices = (VertexCapacity - std::min(VertexUsed, VertexCapacity)) / vertexSize;
    const std::uint64_t freeIndices = (IndexCapacity - std::min(IndexUsed, IndexCapacity)) / indexSize;
    // The 64-bit product cannot overflow for large triangle counts. The last test keeps the vertex
    // total within 65535, as the indices are 16-bit.
    return freeVertices >= vertices && freeIndices >= 3ull * triangles &&
           std::uint64_t(VertexUsed / vertexSize) + vertices <= 0xFFFFu;
}

// The same test as fits with nothing used yet: if it fails, a reset will not make room for the
// piece either.
bool CAppendMeshBuffer::fitsEmpty(std::uint32_t vertices, std::uint32_t triangles) const
{
    const std::uint32_t vertexSize = VertexSize ? VertexSize : 1;
    const std::uint32_t indexSize = IndexSize ? IndexSize : 2;
    return VertexCapacity / vertexSize >= vertices && IndexCapacity / indexSize >= 3ull * triangles &&
           vertices <= 0xFFFFu;
}

void CAppendMeshBuffer::advance(std::uint32_t vertices, std::uint32_t triangles)
{
    // Vertex numbers are 16-bit; the byte counts are not.
    const std::uint32_t vertexCount = ((vertices & 0xFFFFu) + (VertexUsed / VertexSize & 0xFFFFu)) & 0xFFFFu;
    // With 24-byte vertices and 480 bytes used, adding 10 gives 20 + 10 = 30 vertices, or 720
    // bytes. The max keeps the count from moving back when the 16-bit sum wraps.
    VertexUsed = std::max(VertexUsed, VertexSize * vertexCount);
    // Counted in whole triangles: 120 bytes of 2-byte indices are 20 triangles, and 4 more give
    // 144 bytes.
    IndexUsed = std::max(IndexUsed, IndexSize * 3 * (triangles + IndexUsed / IndexSize / 3));
}

// Describes the same layout over another buffer. Offsets and strides are copied unchanged, so that
// buffer must hold the vertices arranged as they are here.
boost::intrusive_ptr<video::CVertexStreams>
CAppendMeshBuffer::allocateConfiguredVertexStreams(const boost::intrusive_ptr<video::IBuffer>& buffer) const
{
    const video::SVertexStream* slots = VertexStreams->getStreams();
    std::uint32_t mask = 0;
    // One bit per attribute: attribute 3 sets the value 8.
    for (std::uint8_t slot : ConfiguredSlots)
        mask |= 1u << slots[slot].Attribute;
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    for (std::uint8_t slot : ConfiguredSlots)
    {
        const video::SVertexStream& from = slots[slot];
        video::SVertexStream* to = streams->getStream(static_cast<video::E_VERTEX_ATTRIBUTE>(from.Attribute));
        // The end pointer means that the new set has no stream for this attribute.
        if (to == streams->getStreamsEnd())
            continue;
        to->Buffer = buffer;
        to->Offset = from.Offset;
        to->ValueType = from.ValueType;
        to->ComponentCount = from.ComponentCount;
        to->Stride = from.Stride;
    }
    streams->setVertexCount(VertexUsed / (VertexSize ? VertexSize : 1));
    streams->updateHomogeneityInternal(false);
    return streams;
}

} // namespace scene
} // namespace vitrel
