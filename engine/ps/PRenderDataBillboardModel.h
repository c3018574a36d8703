/*
 * Prepares the vertex and index ranges that draw a particle system as repeated copies of a
 * template mesh. Initialisation shapes the render streams after the template and works out the
 * bytes a full system needs; the owner can then hand over vertex memory of that size. Each step
 * measures the particles against the viewer, rebuilds the box and sorts them, and each draw bakes
 * the sorted particles into the streams and sets the draw range from the number actually baked.
 * Steps and draws share the view matrix, so it has to be written before either runs.
 */
#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/ps/CParticleSystemBaker.h"
#include "engine/ps/IParticleContext.h"
#include "engine/ps/PRenderData.h"
#include "engine/ps/PSLimits.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/EShaderParameterTypes.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

namespace vitrel
{
namespace ps
{

/// Orders particles back to front: the farther from the viewer first.
template <class P>
struct AlphaSort
{
    // The strict comparison gives std::sort the ordering it requires: equal distances compare
    // false both ways, and their relative order is unspecified.
    bool operator()(const P& a, const P& b) const { return a.ViewerDistance > b.ViewerDistance; }
};

/// Turns a system's particles into triangles every draw with a set of bakers (billboard quads or
/// mesh copies), keeps the bounding box and the back-to-front order every step. Reaches the
/// template mesh, material, index buffer and view through named parameters its owner writes.
template <class P, class ShaderParameters, class Color, class Normal, class Position, class TexCoords>
class PRenderDataBillboardModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PRenderDataBillboardModel()
        : DiffuseParameterIndex(0xFFFF), BBox(-1, -1, -1, 1, 1, 1), AllocateBuffer(true),
          Baker(new video::CParticleSystemBaker<P>())
    {
        ViewMatrix.makeIdentity();
        this->AxisLocked[0] = false;
        this->AxisLocked[1] = false;
        // Half-length axes: combined as b - a, -a - b, a - b and a + b, they give corners at ±0.5,
        // a quad of side 1 before any scaling.
        this->Axis[0] = core::vector3d<float>(0.5f, 0, 0);
        this->Axis[1] = core::vector3d<float>(0, 0.5f, 0);
        this->AlignToMotion = false;
        this->registerPParameter(TemplateMesh, "RenderMesh");
        this->registerPParameter(Material, "RenderMaterial");
        this->registerPParameter(ViewMatrix, "ViewMatrix");
        this->registerPParameter(BBox, "BBox");
        this->registerPParameter(AllocateBuffer, "AllocateBuffer");
        this->registerPParameter(RenderBuffer, "RenderBuffer");
        this->registerPParameter(SizeNeeded, "RBufferSizeNeeded");
        this->registerPParameter(IndexBuffer, "OutIndexBuffer");
    }

    ~PRenderDataBillboardModel() override
    {
        delete Baker;
        // Frees the vertex memory only while AllocateBuffer is set; memory received through
        // setRenderBuffer stays with its giver.
        releaseOwnedBuffer();
    }

    PRenderData* getRenderData(int) override
    {
        // The limit is taken before baking, so the baker is never asked for more copies than the
        // indices can draw.
        const std::uint32_t copies = drawableCopies();
        // Stays 0 when nothing can be baked, which turns the vertex and index counts below into an
        // empty draw instead of leaving the previous range.
        std::uint32_t baked = 0;
        if (TemplateMesh && RenderData.RenderVertexStreams && copies > 0)
            baked = Baker->template bake<Color, Normal, Position, TexCoords, ShaderParameters>(
                this, TemplateMesh->getVertexStreams().get(), RenderData.RenderVertexStreams.get(),
                &ViewMatrix, Material, copies);
        const std::uint32_t templateVertices = TemplateMesh && TemplateMesh->getVertexStreams()
                                                   ? TemplateMesh->getVertexStreams()->getVertexCount()
                                                   : 0;
        const std::uint32_t templateIndices =
            TemplateMesh ? TemplateMesh->getPrimitiveStream().IndexCount : 0;
        if (RenderData.RenderVertexStreams)
            RenderData.RenderVertexStreams->setVertexCount(baked * templateVertices);
        RenderData.DrawRange.VertexStart = 0;
        RenderData.DrawRange.VertexEnd = baked * templateVertices;
        // For a quad of 4 vertices and 6 indices, 100 baked copies give a vertex end of 400 and
        // 600 indices.
        RenderData.DrawRange.IndexCount = baked * templateIndices;
        // The copies were counted against the indices the owner handed last: draw with those.
        if (RenderData.RenderVertexStreams)
            RenderData.DrawRange.IndexBuffer = IndexBuffer;
        return &RenderData;
    }

    boost::intrusive_ptr<video::CVertexStreams> getRenderVertexStreams() override
    {
        return RenderData.RenderVertexStreams;
    }

    std::uint32_t getRenderBufferSizeNeeded() const override { return SizeNeeded; }

    void setRenderBuffer(void* buffer, unsigned size) override
    {
        if (!buffer)
            return;
        // Must come before the pointer and the flag change: it reads both to decide whether the
        // old memory is to be freed.
        releaseOwnedBuffer();
        RenderBuffer = buffer;
        RenderBufferSize = size;
        AllocateBuffer = false;
        // There is a buffer object to attach the memory to only after initPRenderDataModel has set
        // up the streams.
        if (video::IBuffer* b = firstBuffer())
            b->reset(size, buffer, false);
    }

    void initPRenderDataModel() override
    {
        if (!TemplateMesh || !Material)
            return;
        video::CMaterialRenderer* renderer = Material->getMaterialRenderer().get();
        // Has to precede the size computation, which uses the BytesPerTemplateCopy set here.
        RenderData.setRenderDataInfo(TemplateMesh, renderer ? renderer->getDriver() : nullptr);
        RenderData.DrawRange.IndexType = video::EIT_16BIT;
        RenderData.DrawRange.VertexStart = 0;
        RenderData.DrawRange.VertexEnd = 0;
        RenderData.DrawRange.IndexCount = 0;
        // Multiplied in 64 bits and clamped, so a large product cannot wrap to a small size. With
        // 120 copies of 96 bytes each the result is 11520.
        SizeNeeded = static_cast<std::uint32_t>(std::min<unsigned long long>(
            static_cast<unsigned long long>(maxCopies()) * RenderData.BytesPerTemplateCopy, 0xFFFFFFFFull));
        RenderData.DrawRange.IndexBuffer = IndexBuffer;
        DiffuseParameterIndex = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR)
                                         : static_cast<std::uint16_t>(0xFFFF);
    }

    void initPRenderData(iterator, iterator) override {}

    void applyPRenderData(iterator first, iterator last) override
    {
        // Starts inverted so that the first particle replaces both edges; an empty range leaves
        // the box inverted.
        BBox.MinEdge = core::vector3d<float>(FLT_MAX, FLT_MAX, FLT_MAX);
        BBox.MaxEdge = core::vector3d<float>(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        const core::vector3d<float> viewer(ViewMatrix[12], ViewMatrix[13], ViewMatrix[14]);
        for (iterator p = first; p != last; ++p)
        {
            // The squared distance orders particles the same way as the distance and saves a
            // square root. It must be set for the whole range before the sort reads it.
            p->ViewerDistance = p->Position.getDistanceFromSQ(viewer);
            const float h = p->Size * 0.5f;
            const core::vector3d<float> lo(p->Position.X - h, p->Position.Y - h, p->Position.Z - h);
            const core::vector3d<float> hi(p->Position.X + h, p->Position.Y + h, p->Position.Z + h);
            BBox.MinEdge =
                core::vector3d<float>(std::min(BBox.MinEdge.X, lo.X), std::min(BBox.MinEdge.Y, lo.Y),
                                      std::min(BBox.MinEdge.Z, lo.Z));
            BBox.MaxEdge =
                core::vector3d<float>(std::max(BBox.MaxEdge.X, hi.X), std::max(BBox.MaxEdge.Y, hi.Y),
                                      std::max(BBox.MaxEdge.Z, hi.Z));
        }
        // Moves the particles themselves, so an iterator or index kept from before this step may
        // afterwards refer to another particle.
        std::sort(first, last, AlphaSort<P>());
    }

    /// The most template copies one draw may hold: what the index buffer covers and what 16-bit
    /// indices can number (65536 vertices).
    std::uint32_t drawableCopies() const
    {
        std::uint32_t copies =
            static_cast<std::uint32_t>(std::min<std::size_t>(this->Particles.size(), 0xFFFFFFFFu));
        if (!TemplateMesh || !TemplateMesh->getVertexStreams())
            return 0;
        const std::uint32_t vertices = TemplateMesh->getVertexStreams()->getVertexCount();
        const std::uint32_t indices = TemplateMesh->getPrimitiveStream().IndexCount;
        if (vertices == 0)
            return 0;
        // For a 4-vertex template this allows 16384 copies; a template of more than 65536 vertices
        // allows none.
        copies = std::min(copies, 65536u / vertices);
        if (indices > 0)
        {
            // Two bytes per index: a 1200-byte buffer holds 600 indices, enough for 100 copies of
            // a 6-index quad. Without an index buffer an indexed template draws nothing, while a
            // template without indices skips this limit.
            const std::uint32_t held = IndexBuffer ? IndexBuffer->getSize() / 2u : 0u;
            copies = std::min(copies, held / indices);
        }
        return copies;
    }

    // Not owned: the destructor leaves the mesh alone, so it must outlive its use here.
    scene::CMeshBuffer* TemplateMesh = nullptr;
    boost::intrusive_ptr<video::CMaterial> Material;
    std::uint16_t DiffuseParameterIndex;
    PRenderData RenderData;
    core::CMatrix4<float> ViewMatrix;
    core::aabbox3d<float> BBox;
    // True while RenderBuffer belongs to this model and is to be freed by it; setRenderBuffer
    // clears it.
    bool AllocateBuffer;
    void* RenderBuffer = nullptr;
    std::uint32_t RenderBufferSize = 0;
    // Computed at initialisation only; a later change of the particle maximum shows here after the
    // next initPRenderDataModel.
    std::uint32_t SizeNeeded = 0;
    video::CParticleSystemBaker<P>* Baker;
    boost::intrusive_ptr<video::IBuffer> IndexBuffer;

private:
    // The attributes are interleaved in one buffer, so the first stream's buffer stands for all of
    // them. Null until streams exist.
    video::IBuffer* firstBuffer()
    {
        if (!RenderData.RenderVertexStreams || RenderData.RenderVertexStreams->getStreamCount() == 0)
            return nullptr;
        return RenderData.RenderVertexStreams->getStreams()[0].Buffer.get();
    }

    void releaseOwnedBuffer()
    {
        if (AllocateBuffer && RenderBuffer)
        {
            VitrelFree(RenderBuffer);
            // Detaches the freed memory, so the buffer object does not keep a dangling address.
            if (video::IBuffer* b = firstBuffer())
                b->reset(0, nullptr, false);
        }
        RenderBuffer = nullptr;
    }

    /// The most particles the system may hold: "MaxParticles" plus the magnitude of its variation
    /// where the kind has one, held to what one draw can number; no limit counts as that bound.
    std::uint32_t maxCopies()
    {
        long long maximum = 0;
        // The parameter is looked up by type as well as name: signed first, then the unsigned form
        // that PGenerationModel registers.
        if (std::int32_t* m = this->template getParameter<std::int32_t>("MaxParticles", false))
            maximum = *m;
        else if (std::uint32_t* u = this->template getParameter<std::uint32_t>("MaxParticles", false))
            maximum = *u;
        if (std::int32_t* v = this->template getParameter<std::int32_t>("MaxParticlesVariation", false))
            maximum += std::llabs(static_cast<long long>(*v));
        const std::uint32_t vertices =
            TemplateMesh->getVertexStreams() ? TemplateMesh->getVertexStreams()->getVertexCount() : 0;
        // Zero vertices give a bound of 0, which avoids the division and makes the needed size 0.
        const long long bound = vertices ? 65536 / vertices : 0;
        if (maximum <= 0 || maximum > bound)
            maximum = bound;
        return static_cast<std::uint32_t>(maximum);
    }
};

} // namespace ps
} // namespace vitrel
