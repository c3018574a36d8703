#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace collada
{
struct SBufferConfig;
struct SMesh;
} // namespace collada
namespace res
{
class File;
}
namespace video
{
class CDriverBinding;
class IVideoDriver;
} // namespace video

namespace scene
{

/// One drawable piece of geometry: vertex streams and a primitive stream, drawn with one material,
/// and the driver binding that the driver makes on demand for it. The driver draws it, so it lives
/// in the driver's library. The count starts at 1, held by the creator.
class CMeshBuffer : public IReferenceCounted
{
public:
    /// Takes references on `streams` and the primitive stream's index buffer.
    CMeshBuffer(const boost::intrusive_ptr<video::CVertexStreams>& streams,
                const video::CPrimitiveStream& primitives, bool perSegmentBounds);
    /// The buffer of primitive group `group` of `mesh`, a geometry record of the loaded `file`.
    /// GPU buffers are made once per group, interleaved block or stream and kept in the file's
    /// side table through the record's run-time slots; a later build reuses them, changing their
    /// usage to the configuration's. The group must have passed the Collada library's record
    /// checks (`collada::checkMeshGroup`), which also defines this constructor: it reads records
    /// of that library, which sits above this one.
    CMeshBuffer(video::IVideoDriver* driver, res::File& file, collada::SMesh& mesh, unsigned int group,
                const collada::SBufferConfig& vertexConfig, const collada::SBufferConfig& indexConfig);
    /// Deletes the driver binding, then drops the index buffer and the vertex streams.
    ~CMeshBuffer() override;

    CMeshBuffer(const CMeshBuffer&) = delete;
    CMeshBuffer& operator=(const CMeshBuffer&) = delete;

    /// A new buffer (count 1 for the caller) with a clone of the vertex streams, the same index
    /// buffer (shared), the same offset, counts, vertex range, index and primitive types and bounds
    /// flag, and no driver binding.
    boost::intrusive_ptr<CMeshBuffer> clone() const;

    const boost::intrusive_ptr<video::CVertexStreams>& getVertexStreams() const { return VertexStreams; }
    boost::intrusive_ptr<video::CVertexStreams>& getVertexStreams() { return VertexStreams; }
    const video::CPrimitiveStream& getPrimitiveStream() const { return PrimitiveStream; }
    video::CPrimitiveStream& getPrimitiveStream() { return PrimitiveStream; }
    /// The slot passed to `IVideoDriver::draw`, where the driver keeps its per-buffer data.
    video::CDriverBinding** getDriverBindingSlot() { return &DriverBinding; }
    bool hasPerSegmentBounds() const { return PerSegmentBounds != 0; }
    /// Batch meshes flag the buffers of batches that hold moving segments.
    void setPerSegmentBounds(bool on) { PerSegmentBounds = on ? 1 : 0; }

protected:
    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
    video::CPrimitiveStream PrimitiveStream;
    video::CDriverBinding* DriverBinding = nullptr;
    std::uint8_t PerSegmentBounds;
};

} // namespace scene
} // namespace vitrel
