/*
 * Builds, tears down and copies a drawable buffer; a clone gets vertex streams of its own but
 * shares the index buffer.
 */
#include "engine/video/CMeshBuffer.h"

#include "engine/video/CDriverBinding.h"

namespace vitrel
{
namespace scene
{

CMeshBuffer::CMeshBuffer(const boost::intrusive_ptr<video::CVertexStreams>& streams,
                         const video::CPrimitiveStream& primitives, bool perSegmentBounds)
    : VertexStreams(streams), PrimitiveStream(primitives), PerSegmentBounds(perSegmentBounds ? 1 : 0)
{
}

CMeshBuffer::~CMeshBuffer()
{
    // The binding is an owned raw pointer and goes first, while the streams and index buffer it
    // was made for are still referenced.
    if (DriverBinding)
    {
        delete DriverBinding;
        DriverBinding = nullptr;
    }
    PrimitiveStream.IndexBuffer.reset();
    VertexStreams.reset();
}

boost::intrusive_ptr<CMeshBuffer> CMeshBuffer::clone() const
{
    boost::intrusive_ptr<video::CVertexStreams> streams;
    // A buffer without streams clones to one without streams.
    if (VertexStreams)
        streams = VertexStreams->clone();
    // The constructor's count of 1 is the creator's: the pointer handed out adopts it.
    return boost::intrusive_ptr<CMeshBuffer>(new CMeshBuffer(streams, PrimitiveStream, PerSegmentBounds != 0),
                                             false);
}

} // namespace scene
} // namespace vitrel
