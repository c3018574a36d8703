#pragma once

#include "engine/video/CMeshBuffer.h"
#include "engine/video/IBuffer.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}

namespace scene
{

/// A mesh buffer of fixed capacity into which many small draws are copied one after another, to
/// be drawn or stored as one piece. It holds the storage, the interleaved layout and the fill
/// levels; a batch baker copies the geometry in. The driver makes its run-time batching buffers
/// of this kind, so it lives in the driver's library.
class CAppendMeshBuffer : public CMeshBuffer
{
public:
    /// Streams for `attributeMask` (Position always), a vertex buffer of `vertexBytes` and a 16-bit
    /// index buffer of `indexBytes` made by `driver` with `usage`; buffers that get no driver
    /// storage get client memory of their full size.
    CAppendMeshBuffer(std::uint32_t vertexBytes, std::uint32_t indexBytes, video::IVideoDriver* driver,
                      video::E_BUFFER_USAGE usage, std::uint32_t attributeMask);
    /// Unmaps the buffers when they are mapped.
    ~CAppendMeshBuffer() override;

    /// Forgets the appended geometry; layout, buffers and mapping stay.
    void clear()
    {
        VertexUsed = 0;
        IndexUsed = 0;
    }

    /// Bytes.
    std::uint32_t VertexCapacity;
    std::uint32_t VertexUsed = 0;
    std::uint32_t IndexCapacity;
    std::uint32_t IndexUsed = 0;
    /// Bytes per vertex of the configured layout; 1 until one is configured.
    std::uint32_t VertexSize = 1;
    std::uint32_t IndexSize = 2;
    /// Starts of the buffers while they are mapped for writing, else null.
    std::uint8_t* MappedVertices = nullptr;
    std::uint8_t* MappedIndices = nullptr;
    boost::intrusive_ptr<video::IBuffer> VertexBuffer;
    boost::intrusive_ptr<video::IBuffer> IndexBuffer;
    /// The stream slots configured since the last reset, in order: the vertex format.
    std::vector<std::uint8_t> ConfiguredSlots;
};

} // namespace scene
} // namespace vitrel
