// The mesh buffer's construction from a geometry record. The class lives with the driver that
// draws it; this constructor lives here, with the records it reads.

#include "engine/collada/File.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SBufferConfig.h"
#include "engine/collada/SGeometry.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <new>

namespace vitrel
{
namespace scene
{

namespace
{

using namespace video;
using Inspection = detail::SVertexAttributeTypeInspection;

/// Primitive types by the group's primitive code.
const E_PRIMITIVE_TYPE PrimitiveTypes[collada::SMeshBuffer::EP_COUNT] = {
    EPT_TRIANGLES, EPT_TRIANGLE_STRIP, EPT_LINES, EPT_LINE_STRIP, EPT_LINE_LOOP};

/// Descriptors of the scratch array: one per attribute the streams can take.
constexpr std::uint32_t DescriptorCount = 30;

/// Uploads `buffer` once when the configuration asks for it, unless it is client memory or on
/// the device and clean already.
void uploadNow(IBuffer& buffer, const collada::SBufferConfig& config)
{
    if (!config.uploadNow || buffer.getUsage() == EBU_CLIENT_MEMORY)
        return;
    const std::uint8_t flags = buffer.getFlags();
    if ((flags & IBuffer::EBF_HAS_STORAGE) != 0 && (flags & IBuffer::EBF_DIRTY) == 0)
        return;
    buffer.bindImpl(config.releaseClientData != 0);
}

/// The buffer kept in `slot`, its usage set to the configuration's; or a new buffer over `data`
/// (not owned: it points at the loaded record data), kept in `slot`. Then the upload rule.
boost::intrusive_ptr<IBuffer> takeBuffer(IVideoDriver* driver, res::File& file,
                                         res::ObjectSlot<IBuffer>& slot, E_BUFFER_TYPE type,
                                         const collada::SBufferConfig& config, std::uint32_t size, void* data)
{
    const E_BUFFER_USAGE usage = static_cast<E_BUFFER_USAGE>(config.usage);
    boost::intrusive_ptr<IBuffer> buffer(file.getObject(slot));
    if (buffer)
    {
        if (buffer->getUsage() != usage)
            buffer->setUsage(usage);
    }
    else
    {
        buffer = driver->createBuffer(type, usage, size, data, false);
        if (!buffer)
            return buffer;
        file.setObject(slot, buffer.get());
    }
    uploadNow(*buffer, config);
    return buffer;
}

/// The scratch descriptors from the process-buffer heap, constructed and destroyed in place.
class CScratchDescriptors
{
public:
    CScratchDescriptors()
        : m_block(core::allocProcessBuffer(static_cast<int>(DescriptorCount * sizeof(SVertexStreamData))))
    {
        if (m_block)
        {
            for (std::uint32_t i = 0; i < DescriptorCount; ++i)
                new (m_block + i * sizeof(SVertexStreamData)) SVertexStreamData();
        }
    }
    ~CScratchDescriptors()
    {
        if (!m_block)
            return;
        for (std::uint32_t i = 0; i < DescriptorCount; ++i)
            get()[i].~SVertexStreamData();
        core::releaseProcessBuffer(m_block);
    }
    CScratchDescriptors(const CScratchDescriptors&) = delete;
    CScratchDescriptors& operator=(const CScratchDescriptors&) = delete;

    SVertexStreamData* get() const { return reinterpret_cast<SVertexStreamData*>(m_block); }

private:
    char* m_block;
};

} // namespace

CMeshBuffer::CMeshBuffer(video::IVideoDriver* driver, res::File& file, collada::SMesh& mesh,
                         unsigned int group, const collada::SBufferConfig& vertexConfig,
                         const collada::SBufferConfig& indexConfig)
    : PerSegmentBounds(0)
{
    collada::SMeshBuffer& record = mesh.Groups.get()[group];

    // Primitive stream.
    PrimitiveStream.PrimitiveType = static_cast<std::uint16_t>(PrimitiveTypes[record.Primitive]);
    PrimitiveStream.VertexStart = record.MinIndex;
    PrimitiveStream.VertexEnd = record.MaxIndex + 1;
    PrimitiveStream.IndexType = static_cast<std::uint16_t>(record.is32Bit() ? EIT_32BIT : EIT_16BIT);
    PrimitiveStream.IndexCount = record.IndexCount;
    PrimitiveStream.Offset = 0;

    // Index buffer.
    PrimitiveStream.IndexBuffer =
        takeBuffer(driver, file, record.IndexBuffer, EBT_INDEX, indexConfig,
                   record.IndexCount * record.getIndexBytes(), record.Indices.get());

    // One buffer for an interleaved block.
    collada::SInterleavedVertices* block = mesh.getInterleaved();
    boost::intrusive_ptr<IBuffer> blockBuffer;
    if (block)
        blockBuffer = takeBuffer(driver, file, block->Buffer, EBT_VERTEX, vertexConfig,
                                 block->Stride * mesh.Count, block->Data.get());

    // Stream descriptors.
    collada::SMeshAttribute attributes[collada::MaxMeshAttributes];
    std::uint32_t mask = 0;
    const std::uint32_t count = collada::collectMeshAttributes(record, attributes, mask);
    CScratchDescriptors scratch;
    SVertexStreamData* descriptors = scratch.get();
    const std::uint32_t vertexCount =
        collada::getMeshVertexCount(mesh, static_cast<std::uint32_t>(record.Position));
    for (std::uint32_t a = 0; descriptors && a < count; ++a)
    {
        SVertexStreamData& d = descriptors[a];
        const std::uint32_t k = attributes[a].Stream;
        if (block)
        {
            d.Buffer = blockBuffer;
            d.Offset = block->Offsets[k];
            d.ValueType = static_cast<std::uint16_t>(block->ValueTypes[k]);
            d.ComponentCount = static_cast<std::uint16_t>(block->ComponentCounts[k]);
            d.Stride = static_cast<std::uint16_t>(block->Stride);
            continue;
        }
        collada::SVertexStreamRecord& stream = mesh.getStreams()[k];
        const std::uint32_t valueBytes = stream.ComponentCount * Inspection::valueSize(stream.ValueType);
        d.Buffer = takeBuffer(driver, file, stream.Buffer, EBT_VERTEX, vertexConfig, vertexCount * valueBytes,
                              stream.Data.get());
        d.Offset = 0;
        d.ValueType = static_cast<std::uint16_t>(stream.ValueType);
        d.ComponentCount = static_cast<std::uint16_t>(stream.ComponentCount);
        d.Stride = static_cast<std::uint16_t>(valueBytes);
    }

    // Vertex streams.
    VertexStreams = CVertexStreams::allocate(mask);
    if (!VertexStreams)
        return;
    VertexStreams->setupStreams(descriptors, 0xFFFFFFFFu, false);
    VertexStreams->setVertexCount(block ? mesh.Count : 0);

    // Dequantisation of positions and texture coordinates.
    if (!block)
        return;
    std::uint16_t flags = VertexStreams->getFlags();
    CVertexStreams::SDequantisation* table = VertexStreams->getDequantisationTable();
    for (std::uint32_t slot = 0; slot < count && slot < 5; ++slot)
    {
        const E_VERTEX_ATTRIBUTE attribute = attributes[slot].Attribute;
        if (attribute != static_cast<E_VERTEX_ATTRIBUTE>(EVA_POSITION + slot))
            break;
        const std::uint32_t k = attributes[slot].Stream;
        const float* values = k < block->Dequantisation.size() ? block->Dequantisation[k].get() : nullptr;
        if (!values)
            continue;
        table[slot].Scale.set(values[0], values[1], values[2]);
        table[slot].Offset.set(values[3], values[4], values[5]);
        flags = static_cast<std::uint16_t>(flags | (4u << slot));
    }
    VertexStreams->setFlags(flags);
}

} // namespace scene
} // namespace vitrel
