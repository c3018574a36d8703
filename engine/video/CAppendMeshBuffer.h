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

    /// Points stream `slot` at the vertex buffer with `offset`, `valueType` and `componentCount`
    /// (stride 0 until `adjustStride`) and lists the slot as configured.
    void configureStream(std::uint8_t slot, int offset, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE valueType,
                         std::uint16_t componentCount);
    /// Gives every configured slot `stride`, which becomes the vertex size; ends a layout.
    void adjustStride(std::uint16_t stride);
    /// Unmaps the buffers, forgets the appended geometry and empties every configured slot, ready
    /// for a new layout. Buffers and capacities stay.
    void reset();

    /// Whether a piece of `vertices` vertices and `triangles` triangles fits after what is
    /// appended already: the room left in both buffers and the 16-bit vertex numbers.
    bool fits(std::uint32_t vertices, std::uint32_t triangles) const;
    /// Whether the piece would fit the buffer emptied; a piece that does not can never be baked in.
    bool fitsEmpty(std::uint32_t vertices, std::uint32_t triangles) const;
    /// Counts a baked piece of `vertices` vertices and `triangles` triangles as used.
    void advance(std::uint32_t vertices, std::uint32_t triangles);

    /// New streams holding exactly the configured slots, pointing into `buffer` with the same
    /// layout, for the vertices appended so far.
    boost::intrusive_ptr<video::CVertexStreams>
    allocateConfiguredVertexStreams(const boost::intrusive_ptr<video::IBuffer>& buffer) const;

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
