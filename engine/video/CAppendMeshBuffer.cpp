#include "engine/video/CAppendMeshBuffer.h"

#include "engine/video/IVideoDriver.h"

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
    if (!clientOnly)
        buffer->bindImpl(false);
    if (buffer->getFlags() & video::IBuffer::EBF_HAS_STORAGE)
        return;
    buffer->reset(size, size ? new std::uint8_t[size]() : nullptr, true);
    if (!clientOnly)
        buffer->bindImpl(false);
}

} // namespace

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
    if (MappedVertices)
        VertexBuffer->unmap();
    if (MappedIndices)
        IndexBuffer->unmap();
    MappedVertices = nullptr;
    MappedIndices = nullptr;
}

} // namespace scene
} // namespace vitrel
