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
    if (DriverBinding)
    {
        delete DriverBinding;
        DriverBinding = nullptr;
    }
    PrimitiveStream.IndexBuffer.reset();
    VertexStreams.reset();
}

} // namespace scene
} // namespace vitrel
