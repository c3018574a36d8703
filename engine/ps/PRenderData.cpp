#include "engine/ps/PRenderData.h"

#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace ps
{

void PRenderData::setRenderDataInfo(scene::CMeshBuffer* mesh, video::IVideoDriver* driver)
{
    if (!mesh || !mesh->getVertexStreams())
        return;
    const video::CVertexStreams& source = *mesh->getVertexStreams();
    const std::uint32_t mask = source.getActiveAttributeMask();
    boost::intrusive_ptr<video::IBuffer> buffer;
    if (RenderVertexStreams && RenderVertexStreams->getStreamCount() > 0)
        buffer = RenderVertexStreams->getStreams()[0].Buffer;
    if (!RenderVertexStreams || (mask & ~RenderVertexStreams->getAttributeMask()) != 0)
        RenderVertexStreams = video::CVertexStreams::allocate(mask);
    // An empty client buffer, so that vertex memory handed over later (`setRenderBuffer`) has a
    // buffer object to live in; the driver's per-frame memory replaces it when used instead.
    if (!buffer && driver)
        buffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, false);
    const std::uint16_t stride = RenderVertexStreams->setupStreams(buffer, mask);
    BytesPerTemplateCopy = static_cast<std::uint32_t>(stride) * source.getVertexCount();
}

} // namespace ps
} // namespace vitrel
