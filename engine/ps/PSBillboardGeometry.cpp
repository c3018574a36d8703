/*
 * Builds the geometry that billboard particles of one kind share: a template quad of four vertices
 * and a 16-bit index buffer numbering many such quads. Callers enter through prepare, which makes
 * the quad once, caps the request and grows the indices only when it exceeds the recorded count.
 * The two free functions do the building and touch no shared state; the results sit in static
 * members, a separate set for each particle kind.
 */
#include "engine/ps/PSBillboardGeometry.h"

#include "engine/core/VitrelMemory.h"
#include "engine/os/Printer.h"
#include "engine/ps/PSLimits.h"
#include "engine/ps/SParticle.h"
#include "engine/ps/VNPSParticle.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace ps
{

const std::uint16_t BillboardIndices[6] = {0, 1, 2, 0, 2, 3};

boost::intrusive_ptr<scene::CMeshBuffer> createBillboardMeshBuffer(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::IBuffer> indices =
        driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, sizeof BillboardIndices,
                             const_cast<std::uint16_t*>(BillboardIndices), false);
    boost::intrusive_ptr<video::IBuffer> vertices =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    if (!indices || !vertices)
        return nullptr;
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(0x60003u);
    // The vertex buffer starts empty because its size depends on the stride, known only once the
    // streams are laid out.
    const std::uint16_t stride = streams->setupStreams(vertices, 0x60003u);
    void* data = VitrelAlloc(std::size_t(stride) * 4, memory::EMH_DEFAULT);
    vertices->reset(stride * 4u, data, true);
    if (const video::SVertexStream* tex = streams->getStream(video::EVA_TEXCOORD0))
    {
        static const float coords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        auto* base = static_cast<std::uint8_t*>(data) + tex->Offset;
        for (int k = 0; k < 4; ++k)
            std::memcpy(base + k * tex->Stride, coords[k], 8);
    }
    streams->setVertexCount(4);
    const video::CPrimitiveStream primitives(indices, 0, 6, 0, 4, video::EIT_16BIT, video::EPT_TRIANGLES);
    return boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives, false),
                                                    false);
}

bool growQuadIndexBuffer(video::IVideoDriver* driver, boost::intrusive_ptr<video::IBuffer>& buffer, int quads)
{
    if (!buffer)
        buffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    if (!buffer)
        return false;
    const std::uint32_t bytes = static_cast<std::uint32_t>(quads) * 6u * 2u;
    if (buffer->getSize() < bytes)
        buffer->reset(bytes, VitrelAlloc(bytes, memory::EMH_DEFAULT), true);
    auto* out = static_cast<std::uint16_t*>(buffer->getData());
    // Quad 1 gets 4, 5, 6, 4, 6, 7. Quad 16383, the last that prepare allows, ends at vertex
    // 65535, the highest a 16-bit index can hold. Writing restarts at quad 0 because reset swaps
    // in fresh memory.
    for (int q = 0; q < quads; ++q)
        for (int t = 0; t < 6; ++t)
            out[q * 6 + t] = static_cast<std::uint16_t>(4 * q + BillboardIndices[t]);
    return true;
}

template <class P>
bool PSBillboardGeometry<P>::prepare(video::IVideoDriver* driver, long long maxParticles)
{
    if (!driver)
        return false;
    if (!BillboardMeshBuffer)
    {
        BillboardMeshBuffer = createBillboardMeshBuffer(driver);
        if (!BillboardMeshBuffer)
            return false;
    }
    // Compared as long long, before the narrowing to int below, so a huge request is capped rather
    // than truncated.
    if (maxParticles > PS_MAX_BILLBOARD_QUADS)
    {
        os::Printer::logf(ELL_WARNING, "Particle billboards: %lld quads asked for, %d drawn at most",
                          maxParticles, PS_MAX_BILLBOARD_QUADS);
        maxParticles = PS_MAX_BILLBOARD_QUADS;
    }
    if (maxParticles > BillboardMaxParticles)
    {
        if (!growQuadIndexBuffer(driver, OutBillboardIndexBuffer, static_cast<int>(maxParticles)))
            return false;
        // Recorded only after success, so a failed growth is tried again on the next call.
        BillboardMaxParticles = static_cast<int>(maxParticles);
    }
    return true;
}

template class PSBillboardGeometry<SParticle>;
template class PSBillboardGeometry<VNPSParticle>;

} // namespace ps
} // namespace vitrel
