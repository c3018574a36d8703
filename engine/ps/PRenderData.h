#pragma once

#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{
class CMeshBuffer;
}
namespace video
{
class IVideoDriver;
}
namespace ps
{

/// The geometry a particle system hands the driver: vertex streams laid out like the template
/// mesh, the draw range over the shared or own index buffer, and the bytes of one template copy.
class PRenderData
{
public:
    PRenderData() { DrawRange.PrimitiveType = video::EPT_TRIANGLES; }

    /// Shapes the render streams after `mesh`: new streams when there are none or the mesh carries
    /// an attribute they lack, laid out interleaved in the previous streams' buffer (on first use
    /// an empty client buffer of `driver`, when given).
    void setRenderDataInfo(scene::CMeshBuffer* mesh, video::IVideoDriver* driver);

    boost::intrusive_ptr<video::CVertexStreams> RenderVertexStreams;
    video::CPrimitiveStream DrawRange;
    std::uint32_t BytesPerTemplateCopy = 0;
};

} // namespace ps
} // namespace vitrel
