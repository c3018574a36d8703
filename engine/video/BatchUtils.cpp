#include "engine/video/BatchUtils.h"

#include "engine/os/Printer.h"
#include "engine/video/CLight.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IShader.h"
#include "engine/video/ITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vitrel
{
namespace core
{

using namespace video;

namespace
{

template <class T>
void copyValues(CMaterial& dst, std::uint16_t dstId, const CMaterial& src, std::uint16_t srcId,
                std::uint32_t count, const T& initial)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        T value = initial;
        src.getParameter(srcId, i, value);
        dst.setParameter(dstId, i, value);
    }
}

template <class T>
bool equalValues(const CMaterial& a, std::uint16_t aId, const CMaterial& b, std::uint16_t bId,
                 std::uint32_t count, bool (*equal)(const T&, const T&))
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        T x{};
        T y{};
        a.getParameter(aId, i, x);
        b.getParameter(bId, i, y);
        if (!equal(x, y))
            return false;
    }
    return true;
}

template <class T>
bool exactlyEqual(const T& x, const T& y)
{
    return x == y;
}

bool colorfEqual(const SColorf& x, const SColorf& y)
{
    constexpr float tolerance = 0.000001f;
    return std::fabs(x.r - y.r) <= tolerance && std::fabs(x.g - y.g) <= tolerance &&
           std::fabs(x.b - y.b) <= tolerance && std::fabs(x.a - y.a) <= tolerance;
}

bool matrixEqual(const CMatrix4<float>& x, const CMatrix4<float>& y)
{
    if (x.getIdentityFlag() && y.getIdentityFlag())
        return true;
    return std::equal(x.pointer(), x.pointer() + 16, y.pointer());
}

} // namespace

bool copyParameter(CMaterial& dst, std::uint16_t dstId, const CMaterial& src, std::uint16_t srcId)
{
    const SShaderParameterDef* srcDef = src.getParameterDef(srcId);
    const SShaderParameterDef* dstDef = dst.getParameterDef(dstId);
    if (!srcDef || !dstDef)
        return true;
    const std::uint32_t count = std::min(dstDef->ArraySize, srcDef->ArraySize);
    switch (srcDef->ValueType)
    {
    case ESPVT_INT:
        copyValues(dst, dstId, src, srcId, count, 0);
        break;
    case ESPVT_INT2:
        copyValues(dst, dstId, src, srcId, count, vector2d<int>());
        break;
    case ESPVT_INT3:
        copyValues(dst, dstId, src, srcId, count, vector3d<int>());
        break;
    case ESPVT_INT4:
        copyValues(dst, dstId, src, srcId, count, vector4d<int>());
        break;
    case ESPVT_FLOAT:
        copyValues(dst, dstId, src, srcId, count, 0.0f);
        break;
    case ESPVT_FLOAT2:
        copyValues(dst, dstId, src, srcId, count, vector2d<float>());
        break;
    case ESPVT_FLOAT3:
        copyValues(dst, dstId, src, srcId, count, vector3d<float>());
        break;
    case ESPVT_FLOAT4:
        copyValues(dst, dstId, src, srcId, count, vector4d<float>());
        break;
    case ESPVT_FLOAT4X4:
        copyValues(dst, dstId, src, srcId, count, CMatrix4<float>());
        break;
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT:
        copyValues(dst, dstId, src, srcId, count, boost::intrusive_ptr<ITexture>());
        break;
    case ESPVT_COLOR:
        copyValues(dst, dstId, src, srcId, count, SColor());
        break;
    case ESPVT_COLORF:
        copyValues(dst, dstId, src, srcId, count, SColorf(0, 0, 0, 1));
        break;
    case ESPVT_LIGHT:
        copyValues(dst, dstId, src, srcId, count, boost::intrusive_ptr<CLight>());
        break;
    default:
        break;
    }
    return true;
}

void copyMaterialParameters(CMaterial& dst, const CMaterial& src)
{
    const CMaterialRenderer::STechnique* dstTechnique =
        dst.getMaterialRenderer()->getTechnique(dst.getTechnique());
    const CMaterialRenderer::STechnique* srcTechnique =
        src.getMaterialRenderer()->getTechnique(src.getTechnique());
    if (!dstTechnique || !srcTechnique || !dstTechnique->PassCount || !srcTechnique->PassCount)
        return;
    const SRenderPass& dstPass = dstTechnique->Passes[0];
    const SRenderPass& srcPass = srcTechnique->Passes[0];
    if (!dstPass.Shader || !dstPass.BindingTable || !srcPass.BindingTable)
        return;
    const IShader& shader = *dstPass.Shader;
    const std::uint16_t dstCount = dst.getMaterialRenderer()->getParameterCount();
    const std::uint16_t srcCount = src.getMaterialRenderer()->getParameterCount();
    // The tables hold one entry per shader parameter, vertex stage first.
    std::uint32_t stageBase = 0;
    for (const E_SHADER_STAGE stage : {ESS_VERTEX, ESS_FRAGMENT})
    {
        const std::uint16_t count = shader.getParameterCount(stage);
        for (std::uint16_t i = shader.getAutomaticParameterCount(stage); i < count; ++i)
        {
            const std::uint16_t dstId = dstPass.BindingTable[stageBase + i];
            const std::uint16_t srcId = srcPass.BindingTable[stageBase + i];
            if (dstId < dstCount && srcId < srcCount)
                copyParameter(dst, dstId, src, srcId);
        }
        stageBase += count;
    }
}

bool compareParameter(const CMaterial& a, std::uint16_t aId, const CMaterial& b, std::uint16_t bId)
{
    const SShaderParameterDef* da = a.getParameterDef(aId);
    const SShaderParameterDef* db = b.getParameterDef(bId);
    if (!da || !db)
        return da == db;
    if (da->ArraySize != db->ArraySize || da->ValueType != db->ValueType)
        return false;
    const std::uint32_t n = da->ArraySize;
    switch (da->ValueType)
    {
    case ESPVT_INT:
        return equalValues<int>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_INT2:
        return equalValues<vector2d<int>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_INT3:
        return equalValues<vector3d<int>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_INT4:
        return equalValues<vector4d<int>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_FLOAT:
        return equalValues<float>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_FLOAT2:
        return equalValues<vector2d<float>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_FLOAT3:
        return equalValues<vector3d<float>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_FLOAT4:
        return equalValues<vector4d<float>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_FLOAT4X4:
        return equalValues<CMatrix4<float>>(a, aId, b, bId, n, matrixEqual);
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT:
        return equalValues<boost::intrusive_ptr<ITexture>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_COLOR:
        return equalValues<SColor>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_COLORF:
        return equalValues<SColorf>(a, aId, b, bId, n, colorfEqual);
    case ESPVT_LIGHT:
        return equalValues<boost::intrusive_ptr<CLight>>(a, aId, b, bId, n, exactlyEqual);
    default:
        return true;
    }
}

namespace
{

/// Counts the triangles a rewrite produces and the source indices it reads (from the stream's
/// offset); both 0 for types that produce nothing.
void rewriteExtent(const CPrimitiveStream& src, std::uint32_t first, std::uint32_t end,
                   std::uint64_t& triangles, std::uint64_t& sourceIndexEnd)
{
    triangles = 0;
    sourceIndexEnd = 0;
    const std::uint64_t range = end > first ? end - first : 0;
    const bool indexed = src.IndexBuffer && src.IndexType != EIT_NONE;
    const std::uint64_t n = src.VertexEnd > src.VertexStart ? src.VertexEnd - src.VertexStart : 0;
    switch (src.PrimitiveType)
    {
    case EPT_TRIANGLES:
        triangles = indexed ? range : n / 3;
        sourceIndexEnd = indexed && range ? 3ull * end : 0;
        break;
    case EPT_TRIANGLE_FAN:
    case EPT_TRIANGLE_STRIP:
        triangles = indexed ? range : (n >= 3 ? n - 2 : 0);
        sourceIndexEnd = indexed && range ? std::uint64_t(end) + 2 : 0;
        break;
    case EPT_QUADS:
    case EPT_QUAD_STRIP:
        triangles = range;
        break;
    default:
        break;
    }
}

} // namespace

bool overridePrimitiveStream(const CPrimitiveStream& src, std::uint32_t firstPrimitive,
                             std::uint32_t endPrimitive, CPrimitiveStream& dst,
                             std::uint32_t dstFirstTriangle, int vertexOffset)
{
    std::uint64_t triangles = 0;
    std::uint64_t sourceIndexEnd = 0;
    rewriteExtent(src, firstPrimitive, endPrimitive, triangles, sourceIndexEnd);
    if (triangles == 0)
        return true;
    if (!dst.IndexBuffer || std::uint64_t(dst.Offset) + 6ull * (std::uint64_t(dstFirstTriangle) + triangles) >
                                dst.IndexBuffer->getSize())
    {
        os::Printer::log("overridePrimitiveStream: triangles past the destination index buffer", ELL_ERROR);
        return false;
    }
    const bool indexed = src.IndexBuffer && src.IndexType != EIT_NONE;
    if (indexed && (src.IndexType != EIT_16BIT ||
                    std::uint64_t(src.Offset) + 2ull * sourceIndexEnd > src.IndexBuffer->getSize()))
    {
        os::Printer::log("overridePrimitiveStream: primitives past the source index buffer", ELL_ERROR);
        return false;
    }

    std::uint8_t* out = static_cast<std::uint8_t*>(dst.IndexBuffer->map(EBMA_CLIENT_WRITE));
    if (!out)
        return false;
    const std::uint8_t* in = nullptr;
    if (indexed)
    {
        in = static_cast<const std::uint8_t*>(
            static_cast<const IBuffer*>(src.IndexBuffer.get())->map(EBRMA_CLIENT));
        if (!in)
        {
            dst.IndexBuffer->unmap();
            return false;
        }
        in += src.Offset;
    }
    std::uint8_t* const start = out + dst.Offset + 6ull * dstFirstTriangle;
    std::uint16_t* w = reinterpret_cast<std::uint16_t*>(start);
    const std::uint16_t offset = static_cast<std::uint16_t>(vertexOffset);
    auto index = [in](std::uint64_t k)
    {
        std::uint16_t v;
        std::memcpy(&v, in + 2 * k, 2);
        return v;
    };
    auto put = [&w, offset](std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const std::uint16_t t[3] = {static_cast<std::uint16_t>(a + offset),
                                    static_cast<std::uint16_t>(b + offset),
                                    static_cast<std::uint16_t>(c + offset)};
        std::memcpy(w, t, sizeof(t));
        w += 3;
    };
    const std::uint32_t count = static_cast<std::uint32_t>(triangles);
    switch (src.PrimitiveType)
    {
    case EPT_TRIANGLES:
        if (indexed && offset == 0)
            std::memmove(start, in + 6ull * firstPrimitive, 6ull * count);
        else
            for (std::uint32_t t = 0; t < count; ++t)
            {
                const std::uint64_t p = indexed ? 3ull * (firstPrimitive + t) : 3ull * t;
                if (indexed)
                    put(index(p), index(p + 1), index(p + 2));
                else
                    put(std::uint32_t(p), std::uint32_t(p + 1), std::uint32_t(p + 2));
            }
        break;
    case EPT_TRIANGLE_FAN:
        for (std::uint32_t t = 0; t < count; ++t)
        {
            if (indexed)
                put(index(0), index(firstPrimitive + t + 1ull), index(firstPrimitive + t + 2ull));
            else
                put(0, t + 1, t + 2);
        }
        break;
    case EPT_TRIANGLE_STRIP:
        for (std::uint32_t t = 0; t < count; ++t)
        {
            if (indexed)
            {
                const std::uint64_t p = std::uint64_t(firstPrimitive) + t;
                if (p % 2 == 0)
                    put(index(p), index(p + 1), index(p + 2));
                else
                    put(index(p + 1), index(p), index(p + 2));
            }
            else if (t % 2 == 0)
                put(t, t + 1, t + 2);
            else
                put(t, t + 2, t + 1);
        }
        break;
    default:
        // Quads are not rewritten: the reserved room gets triangles that draw nothing.
        for (std::uint32_t t = 0; t < count; ++t)
            put(0, 0, 0);
        break;
    }
    if (indexed)
        static_cast<const IBuffer*>(src.IndexBuffer.get())->unmap();
    dst.IndexBuffer->unmap();
    return true;
}

} // namespace core
} // namespace vitrel
