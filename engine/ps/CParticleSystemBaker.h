#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSBillboardBakers.h"
#include "engine/ps/PSGenericBakers.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vitrel
{
namespace video
{

/// Writes one copy of a template mesh per particle into a system's render streams: camera-facing
/// quads with the billboard bakers, turned mesh copies with the generic ones. Never writes past
/// the output buffer: copies that do not fit are not baked.
template <class P>
class CParticleSystemBaker
{
public:
    /// Bakes the first `maxCopies` particles (all by default) and answers how many were baked.
    template <class ColorBaker, class NormalBaker, class PositionBaker, class TexCoordsBaker,
              class ShaderParametersBaker>
    std::uint32_t bake(const ps::IParticleContext<P>* context, const CVertexStreams* templateStreams,
                       CVertexStreams* outStreams, const core::CMatrix4<float>* viewMatrix,
                       const boost::intrusive_ptr<CMaterial>& material, std::uint32_t maxCopies = 0xFFFFFFFFu)
    {
        (void)material;
        if (!context || !templateStreams || !outStreams || outStreams->getStreamCount() == 0 ||
            templateStreams->getStreamCount() == 0)
            return 0;
        SVertexStream& first = outStreams->getStreams()[0];
        const SVertexStream& templateFirst = templateStreams->getStreams()[0];
        if (!first.Buffer || !templateFirst.Buffer)
            return 0;
        const std::uint32_t templateVertices = templateStreams->getVertexCount();
        const std::size_t block = std::size_t(templateVertices) * first.Stride;
        std::size_t copies = std::min<std::size_t>(context->Particles.size(), maxCopies);
        if (block == 0 || copies == 0)
            return 0;
        const std::size_t room =
            first.Buffer->getSize() > first.Offset ? first.Buffer->getSize() - first.Offset : 0;
        copies = std::min(copies, room / block);
        // A template laid out like the output is copied a whole block at a time; one with another
        // layout (a wider vertex: attributes the vertex memory leaves out) attribute by attribute.
        const bool sameLayout = hasSameLayout(*templateStreams, *outStreams);
        if (sameLayout && templateFirst.Buffer->getSize() < templateFirst.Offset + block)
            return 0;
        if (copies == 0)
            return 0;

        std::uint8_t* out = static_cast<std::uint8_t*>(first.Buffer->map(EBMA_CLIENT_WRITE));
        if (!out)
            return 0;
        const std::uint8_t* in = static_cast<const std::uint8_t*>(
            static_cast<const IBuffer&>(*templateFirst.Buffer).map(EBRMA_CLIENT));
        if (!in)
        {
            first.Buffer->unmap();
            return 0;
        }
        std::uint8_t* base = out + first.Offset;
        if (sameLayout)
        {
            for (std::size_t q = 0; q < copies; ++q)
                std::memcpy(base + q * block, in + templateFirst.Offset, block);
        }
        else
        {
            copyByAttribute(*templateStreams, in, templateFirst.Buffer->getSize(), *outStreams, out,
                            first.Buffer.get(), templateVertices, copies);
        }
        templateFirst.Buffer->unmap();

        // Where each written attribute starts and its stride; null for one the output lacks or
        // keeps in another buffer.
        struct SOut
        {
            std::uint8_t* Data = nullptr;
            std::size_t Stride = 0;
        };
        auto locate = [&](E_VERTEX_ATTRIBUTE attribute)
        {
            SOut o;
            const SVertexStream* s = outStreams->getStream(attribute);
            if (s && s->Buffer == first.Buffer)
            {
                o.Data = out + s->Offset;
                o.Stride = s->Stride;
            }
            return o;
        };
        const SOut position = locate(EVA_POSITION);
        const SOut normal = locate(EVA_NORMAL);
        const SOut texCoord = locate(EVA_TEXCOORD0);
        const SOut color = locate(EVA_COLOR0);

        const auto& particles = context->Particles;
        if constexpr (std::is_same<PositionBaker, ps::PSBillboardPositionBaker<P>>::value)
        {
            static const core::CMatrix4<float> identity;
            PositionBaker::prepareBatch(context, viewMatrix ? *viewMatrix : identity);
            for (std::size_t q = 0; q < copies; ++q)
            {
                const P& p = particles[q];
                TexCoordsBaker::getPerParticleTexCoords(context, p);
                ColorBaker::getPerParticleColor(context, p);
                PositionBaker::getPerParticlePosition(context, p);
                const core::vector3d<float> centre = PositionBaker::Pivot + p.Position;
                for (std::size_t k = 0; k < 4; ++k)
                {
                    const std::size_t v = q * 4 + k;
                    PositionBaker::Position[8] = centre + PositionBaker::Position[4 + k] * p.Size;
                    if (position.Data)
                        std::memcpy(position.Data + v * position.Stride, &PositionBaker::Position[8], 12);
                    if (normal.Data)
                        std::memcpy(normal.Data + v * normal.Stride, &NormalBaker::Normal, 12);
                    if (texCoord.Data)
                        std::memcpy(texCoord.Data + v * texCoord.Stride, &TexCoordsBaker::TexCoords[k], 8);
                    if (color.Data)
                        std::memcpy(color.Data + v * color.Stride, &ColorBaker::Color.color, 4);
                }
            }
        }
        else if (position.Data)
        {
            PositionBaker::SceneNodeWorldMat = context->getWorldMatrixPtr();
            for (std::size_t q = 0; q < copies; ++q)
            {
                const P& p = particles[q];
                PositionBaker::getPerParticleRotation(p);
                for (std::size_t k = 0; k < templateVertices; ++k)
                {
                    std::uint8_t* d = position.Data + (q * templateVertices + k) * position.Stride;
                    core::vector3d<float> t;
                    std::memcpy(&t, d, 12);
                    PositionBaker::Position = PositionBaker::getPerVertexPosition(p, t);
                    std::memcpy(d, &PositionBaker::Position, 12);
                }
            }
        }
        first.Buffer->unmap();
        return static_cast<std::uint32_t>(copies);
    }

private:
    /// Whether every output attribute of the first output buffer lies at the same place of a vertex
    /// of the same size in the template's first buffer.
    static bool hasSameLayout(const CVertexStreams& templateStreams, const CVertexStreams& outStreams)
    {
        const SVertexStream& in = templateStreams.getStreams()[0];
        const SVertexStream& out = outStreams.getStreams()[0];
        if (in.Stride != out.Stride)
            return false;
        for (const SVertexStream* o = outStreams.getStreams(); o != outStreams.getStreamsEnd(); ++o)
        {
            if (o->Buffer != out.Buffer)
                continue;
            const SVertexStream* t = templateStreams.getStream(static_cast<E_VERTEX_ATTRIBUTE>(o->Attribute));
            if (!t || t->Buffer != in.Buffer || t->Offset - in.Offset != o->Offset - out.Offset ||
                t->getValueBytes() != o->getValueBytes())
                return false;
        }
        return true;
    }

    /// Copies each attribute the output's first buffer `outBuffer` carries from the template
    /// (`in`, `inSize` bytes), vertex by vertex, into `copies` copies of `vertices` vertices; an
    /// attribute the template lacks, or one that either buffer cannot hold, is left alone.
    static void copyByAttribute(const CVertexStreams& templateStreams, const std::uint8_t* in,
                                std::size_t inSize, CVertexStreams& outStreams, std::uint8_t* out,
                                const IBuffer* outBuffer, std::uint32_t vertices, std::size_t copies)
    {
        const IBuffer* inBuffer = templateStreams.getStreams()[0].Buffer.get();
        const std::size_t outSize = outBuffer->getSize();
        for (const SVertexStream* o = outStreams.getStreams(); o != outStreams.getStreamsEnd(); ++o)
        {
            if (o->Buffer.get() != outBuffer)
                continue;
            const SVertexStream* t = templateStreams.getStream(static_cast<E_VERTEX_ATTRIBUTE>(o->Attribute));
            if (!t || t->Buffer.get() != inBuffer)
                continue;
            const std::size_t bytes = std::min(t->getValueBytes(), o->getValueBytes());
            const std::size_t total = copies * vertices;
            if (bytes == 0 || t->Offset + std::size_t(vertices - 1) * t->Stride + bytes > inSize ||
                o->Offset + (total - 1) * o->Stride + bytes > outSize)
                continue;
            for (std::size_t v = 0; v < total; ++v)
                std::memcpy(out + o->Offset + v * o->Stride, in + t->Offset + (v % vertices) * t->Stride,
                            bytes);
        }
    }
};

} // namespace video
} // namespace vitrel
