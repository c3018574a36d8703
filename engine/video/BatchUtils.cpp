/*
 * Holds three independent helpers for merging and shrinking geometry, which share no state beyond
 * their arguments. The first group copies or compares material parameters, choosing the C++ type
 * from the parameter definition. The second rewrites a range of primitives as a 16-bit triangle
 * list inside a larger index buffer, moving the vertex numbers on the way. The third builds a mesh
 * buffer with smaller vertex values in three steps: plan a layout for each source buffer, allocate
 * the storage, then convert stream by stream. Both geometry helpers check sizes before they read
 * or write vertex or index data, and log the range errors they find.
 */
#include "engine/video/BatchUtils.h"

#include "engine/os/Printer.h"
#include "engine/video/CLight.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IShader.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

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

// Copies element by element through a local of type T. The local is reset to `initial` on each
// round, so an element that getParameter leaves unwritten is stored as `initial` and not as its
// predecessor's value.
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

// Both locals start from the same default, so an element that can be read on neither side counts
// as equal. Stops at the first difference.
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

// The tolerance is absolute and applies to each channel separately, so 0.5 and 0.5000005 match
// while 0.5 and 0.50001 do not.
bool colorfEqual(const SColorf& x, const SColorf& y)
{
    constexpr float tolerance = 0.000001f;
    return std::fabs(x.r - y.r) <= tolerance && std::fabs(x.g - y.g) <= tolerance &&
           std::fabs(x.b - y.b) <= tolerance && std::fabs(x.a - y.a) <= tolerance;
}

// Two matrices flagged as identity match without a look at their elements. Otherwise all 16 floats
// must be equal exactly, with no tolerance; a matrix holding a NaN then differs even from its own
// copy.
bool matrixEqual(const CMatrix4<float>& x, const CMatrix4<float>& y)
{
    if (x.getIdentityFlag() && y.getIdentityFlag())
        return true;
    return std::equal(x.pointer(), x.pointer() + 16, y.pointer());
}

} // namespace

// The source's type picks the copy, and the smaller array size limits it: from 8 elements to 4,
// elements 0 to 3 are copied and the rest dropped. The result is true on every path, also when a
// definition is missing or the type has no case, so it does not tell whether a value was copied.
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
    copyMaterialParameters(dst, dst.getTechnique(), src, src.getTechnique());
}

// Matches parameters by their position in the shader, not by name: the same table index gives the
// id on both sides. The destination's shader alone sets the counts, so the source's table must be
// laid out for the same parameter list. Only pass 0 of each technique is looked at, and both
// materials need a renderer.
void copyMaterialParameters(CMaterial& dst, std::uint8_t dstT, const CMaterial& src, std::uint8_t srcT)
{
    const CMaterialRenderer::STechnique* dstTechnique = dst.getMaterialRenderer()->getTechnique(dstT);
    const CMaterialRenderer::STechnique* srcTechnique = src.getMaterialRenderer()->getTechnique(srcT);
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
        // Automatic parameters come first in a stage and are skipped, but they still occupy table
        // entries. With 5 vertex parameters, 2 of them automatic, entries 2 to 4 are copied and
        // the fragment stage starts at entry 5.
        for (std::uint16_t i = shader.getAutomaticParameterCount(stage); i < count; ++i)
        {
            const std::uint16_t dstId = dstPass.BindingTable[stageBase + i];
            const std::uint16_t srcId = srcPass.BindingTable[stageBase + i];
            // An entry outside the material's own parameter ids does not name a material
            // parameter, so it is passed over.
            if (dstId < dstCount && srcId < srcCount)
                copyParameter(dst, dstId, src, srcId);
        }
        stageBase += count;
    }
}

// Two missing definitions count as equal, one missing as different. Array size and type must agree
// before values are read, because the element type is taken from `a` alone and used for both
// sides.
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
        // Textures, like lights below, are compared by pointer: two objects with the same content
        // are different.
        return equalValues<boost::intrusive_ptr<ITexture>>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_COLOR:
        return equalValues<SColor>(a, aId, b, bId, n, exactlyEqual);
    case ESPVT_COLORF:
        return equalValues<SColorf>(a, aId, b, bId, n, colorfEqual);
    case ESPVT_LIGHT:
        return equalValues<boost::intrusive_ptr<CLight>>(a, aId, b, bId, n, exactlyEqual);
    // A type without a case cannot be read here, so equal size and type are enough to count as
    // equal.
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
    // An empty or reversed range gives 0 instead of wrapping to a huge unsigned count. The range
    // matters for indexed sources and quads; unindexed triangle types are counted from their
    // vertices.
    const std::uint64_t range = end > first ? end - first : 0;
    const bool indexed = src.IndexBuffer && src.IndexType != EIT_NONE;
    const std::uint64_t n = src.VertexEnd > src.VertexStart ? src.VertexEnd - src.VertexStart : 0;
    switch (src.PrimitiveType)
    {
    case EPT_TRIANGLES:
        // An unindexed list of 12 vertices gives 4 triangles. An indexed list up to primitive 10
        // reads 30 indices.
        triangles = indexed ? range : n / 3;
        sourceIndexEnd = indexed && range ? 3ull * end : 0;
        break;
    case EPT_TRIANGLE_FAN:
    case EPT_TRIANGLE_STRIP:
        // Each triangle after the first adds one vertex, so 12 vertices give 10 triangles, and an
        // indexed strip up to primitive 10 reads 12 indices.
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

// Writes the triangles at 6 bytes each, starting at triangle `dstFirstTriangle` after the
// destination's offset. The destination must hold 16-bit indices; its type is not examined. Range
// checks come before mapping, so a failed call leaves the destination's indices as they were. A
// source that yields no triangles is a success, even without a destination buffer.
bool overridePrimitiveStream(const CPrimitiveStream& src, std::uint32_t firstPrimitive,
                             std::uint32_t endPrimitive, CPrimitiveStream& dst,
                             std::uint32_t dstFirstTriangle, int vertexOffset)
{
    std::uint64_t triangles = 0;
    std::uint64_t sourceIndexEnd = 0;
    rewriteExtent(src, firstPrimitive, endPrimitive, triangles, sourceIndexEnd);
    if (triangles == 0)
        return true;
    // The sum is formed in 64 bits so that it cannot wrap and pass the test. With offset 0, first
    // triangle 10 and 4 triangles, the buffer needs 84 bytes.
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
            // The destination is already mapped at this point and has to be released before
            // leaving.
            dst.IndexBuffer->unmap();
            return false;
        }
        in += src.Offset;
    }
    std::uint8_t* const start = out + dst.Offset + 6ull * dstFirstTriangle;
    std::uint16_t* w = reinterpret_cast<std::uint16_t*>(start);
    // The offset is kept modulo 65536, which makes negative offsets work: −4 becomes 65532, and
    // index 10 plus 65532 wraps to 6 when cut back to 16 bits. The moved index must itself fit in
    // 16 bits.
    const std::uint16_t offset = static_cast<std::uint16_t>(vertexOffset);
    // Index k is counted from the stream's offset. Copying the bytes avoids relying on that offset
    // being aligned.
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
        // With nothing to add, a list already has its final form and is moved as one block;
        // memmove also allows the two ranges to overlap. Unindexed vertices are numbered from 0,
        // so `vertexOffset` alone has to place them.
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
            // Every fan triangle shares the stream's first index, also when the range starts
            // later: primitive 5 reads indices 0, 6 and 7.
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
                // Every second strip triangle has its first two corners swapped to keep the
                // winding. The parity is that of the primitive in the whole strip, not in the
                // range: a range starting at primitive 3 begins with indices 4, 3, 5.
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

namespace
{

/// One source stream's move into its destination buffer.
struct SQuantizationOpData
{
    // Points into the source mesh's stream array, so it is valid only while that mesh buffer keeps
    // its streams.
    const SVertexStream* Source;
    boost::intrusive_ptr<IBuffer> Destination;
    std::uint32_t Offset;
    E_VERTEX_ATTRIBUTE_VALUE_TYPE ValueType;
    std::uint16_t ComponentCount;
    // Stays 0 until the vertex size of the whole destination buffer is known.
    std::uint16_t Stride;
};

/// A destination buffer made for one source buffer, with its running vertex layout.
struct SBufferData
{
    // Serves as the lookup key: streams that share a source buffer also share a destination and
    // stay interleaved.
    const IBuffer* Source;
    boost::intrusive_ptr<IBuffer> Destination;
    // End of the last stream placed so far; after the sizing step it holds the padded stride.
    std::uint16_t VertexSize;
    std::uint16_t Alignment;
};

std::uint32_t typeSize(E_VERTEX_ATTRIBUTE_VALUE_TYPE type)
{
    return video::detail::SVertexAttributeTypeInspection::valueSize(type);
}

float readFloat(const std::uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

/// The nearest stored integer of `value` truncated toward zero, within ±`limit`.
std::int32_t clampTruncate(float value, std::int32_t limit)
{
    // Only NaN differs from itself; it becomes 0. The limits are tested before the cast because
    // converting a float outside the integer's range is undefined. With limit 127, 126.9 gives 126
    // and −200 gives −127.
    if (!(value == value))
        return 0;
    if (value >= float(limit))
        return limit;
    if (value <= -float(limit))
        return -limit;
    return static_cast<std::int32_t>(value);
}

void storeInteger(std::uint8_t* at, E_VERTEX_ATTRIBUTE_VALUE_TYPE type, std::int32_t value)
{
    if (type == EVAVT_BYTE)
    {
        const std::int8_t v = static_cast<std::int8_t>(value);
        std::memcpy(at, &v, 1);
    }
    else
    {
        const std::int16_t v = static_cast<std::int16_t>(value);
        std::memcpy(at, &v, 2);
    }
}

/// Quantises `axes` float components per vertex to shorts around the extent's centre; fills the
/// record's scale and centre.
void quantizeAxes(const std::uint8_t* in, std::uint32_t inStride, std::uint8_t* out, std::uint32_t outStride,
                  std::uint32_t vertexCount, std::uint32_t axes, CVertexStreams::SDequantisation& record)
{
    // Three slots bound `axes` to 3; the planning step therefore chooses this conversion only for
    // streams of up to three components.
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    for (std::uint32_t v = 0; v < vertexCount; ++v)
        for (std::uint32_t a = 0; a < axes; ++a)
        {
            const float x = readFloat(in + std::uint64_t(v) * inStride + 4 * a);
            if (v == 0 || x < low[a])
                low[a] = x;
            if (v == 0 || x > high[a])
                high[a] = x;
        }
    float centre[3] = {0, 0, 0};
    float scale[3] = {0, 0, 0};
    for (std::uint32_t a = 0; a < axes; ++a)
    {
        centre[a] = (low[a] + high[a]) * 0.5f;
        // The whole extent is spread over 65535 steps. For values 0 to 10 the centre is 5: 10 maps
        // to 32767.5 and is clamped to 32767, 5 maps to 0, and 0 maps to −32767.
        scale[a] = (high[a] - low[a]) * (1.0f / 65535.0f);
    }
    for (std::uint32_t v = 0; v < vertexCount; ++v)
        for (std::uint32_t a = 0; a < axes; ++a)
        {
            const float x = readFloat(in + std::uint64_t(v) * inStride + 4 * a);
            // A flat axis stores 0: every value decodes to the centre.
            const std::int32_t q =
                scale[a] == 0.0f ? 0 : clampTruncate((x - centre[a]) * (1.0f / scale[a]), 32767);
            storeInteger(out + std::uint64_t(v) * outStride + 2 * a, EVAVT_SHORT, q);
        }
    // Axes beyond `axes` keep scale 0 and offset 0.
    record.Scale = core::vector3d<float>(scale[0], scale[1], scale[2]);
    record.Offset = core::vector3d<float>(centre[0], centre[1], centre[2]);
}

} // namespace

// Returns a new mesh buffer and leaves the source's vertices alone, or null when a stream cannot
// be read or the result is too large. Float texture coordinates are shrunk wherever possible,
// normals to bytes or shorts by `shortNormals`, and positions only on request. Other streams keep
// their type but may get a new offset and stride.
boost::intrusive_ptr<scene::CMeshBuffer> createQuantizedBuffer(const scene::CMeshBuffer& meshBuffer,
                                                               bool shortNormals, bool quantizePositions,
                                                               IVideoDriver* driver)
{
    const CVertexStreams& source = *meshBuffer.getVertexStreams();
    const std::uint32_t vertexCount = source.getVertexCount();

    // Plan: a destination buffer per source buffer, each stream's place and type in it.
    std::vector<SBufferData> buffers;
    std::vector<SQuantizationOpData> operations;
    std::uint32_t mask = 0;
    std::uint32_t texCoordCount = 0;
    for (const SVertexStream* s = source.getStreams(); s != source.getStreamsEnd(); ++s)
    {
        if (!s->Buffer)
            continue;
        // Conversion reads the client copy directly, so a buffer without one is refused unless
        // there are no vertices to read.
        if (!s->Buffer->getData() && vertexCount)
        {
            os::Printer::log("createQuantizedBuffer: a vertex stream has no client data", ELL_ERROR);
            return nullptr;
        }
        // The last vertex needs only its value, not a full stride: offset 12, stride 32, 100
        // vertices and 12 value bytes end at 12 + 3168 + 12 = 3192.
        const std::uint64_t last =
            vertexCount
                ? s->Offset + std::uint64_t(vertexCount - 1) * s->getEffectiveStride() + s->getValueBytes()
                : 0;
        if (last > s->Buffer->getSize())
        {
            os::Printer::log("createQuantizedBuffer: a vertex stream ends before its last vertex", ELL_ERROR);
            return nullptr;
        }
        mask |= 1u << s->Attribute;
        auto found = std::find_if(buffers.begin(), buffers.end(),
                                  [&](const SBufferData& b) { return b.Source == s->Buffer.get(); });
        if (found == buffers.end())
        {
            // Created empty, because its size depends on streams still to come.
            buffers.push_back({s->Buffer.get(),
                               driver->createBuffer(EBT_VERTEX, s->Buffer->getUsage(), 0, nullptr, true), 0,
                               0});
            // push_back may move the array, so the iterator is taken anew.
            found = buffers.end() - 1;
        }
        const E_VERTEX_ATTRIBUTE_VALUE_TYPE from = static_cast<E_VERTEX_ATTRIBUTE_VALUE_TYPE>(s->ValueType);
        E_VERTEX_ATTRIBUTE_VALUE_TYPE type = from;
        const bool floats = from == EVAVT_FLOAT;
        if (s->Attribute >= EVA_TEXCOORD0 && s->Attribute <= EVA_TEXCOORD15)
        {
            // Only float coordinates of up to three components, on channels the flags word can mark.
            texCoordCount = std::max<std::uint32_t>(texCoordCount, s->Attribute - EVA_TEXCOORD0 + 1u);
            if (floats && s->ComponentCount <= 3 && s->Attribute - EVA_TEXCOORD0 <= 12)
                type = EVAVT_SHORT;
        }
        else if (s->Attribute == EVA_NORMAL && floats)
            type = shortNormals ? EVAVT_SHORT : EVAVT_BYTE;
        else if (s->Attribute == EVA_POSITION && quantizePositions && floats && s->ComponentCount <= 3)
            type = EVAVT_SHORT;
        const std::uint32_t size = typeSize(type);
        found->Alignment = static_cast<std::uint16_t>(std::max<std::uint32_t>(found->Alignment, size));
        // Rounds the start up to a multiple of the component size. After a 6-byte short position
        // and a 3-byte normal the size is 9, so short texture coordinates start at 10 and two of
        // them end at 14.
        const std::uint32_t offset = (found->VertexSize + size - 1) / size * size;
        found->VertexSize = static_cast<std::uint16_t>(offset + size * s->ComponentCount);
        operations.push_back({s, found->Destination, offset, type, s->ComponentCount, 0});
    }

    // Size: every destination buffer gets its whole storage at once.
    for (SBufferData& b : buffers)
    {
        const std::uint32_t alignment = b.Alignment ? b.Alignment : 1;
        // Padding keeps the following vertices aligned too: a 12-byte float position with a 3-byte
        // normal takes 15 bytes and gets a stride of 16.
        const std::uint32_t stride = (b.VertexSize + alignment - 1) / alignment * alignment;
        const std::uint64_t bytes = std::uint64_t(stride) * vertexCount;
        if (bytes > 0xFFFFFFFFull)
        {
            os::Printer::log("createQuantizedBuffer: the quantised vertices exceed 4 GiB", ELL_ERROR);
            return nullptr;
        }
        // The array is zero-initialised, so padding bytes have a defined value.
        b.Destination->reset(static_cast<std::uint32_t>(bytes), bytes ? new std::uint8_t[bytes]() : nullptr,
                             true);
        b.VertexSize = static_cast<std::uint16_t>(stride);
        // Strides can be handed out only now, since a later stream may have widened the vertex
        // after an earlier one was planned.
        for (SQuantizationOpData& op : operations)
            if (op.Destination == b.Destination)
                op.Stride = static_cast<std::uint16_t>(stride);
    }

    boost::intrusive_ptr<CVertexStreams> streams =
        CVertexStreams::allocate(vertexCount, mask, static_cast<std::uint8_t>(texCoordCount),
                                 static_cast<std::uint8_t>(operations.size()), nullptr, nullptr);
    std::uint16_t flags = streams->getFlags();
    CVertexStreams::SDequantisation* table = streams->getDequantisationTable();

    // Fill, the i-th operation into the i-th slot.
    SVertexStream* slot = streams->getStreams();
    for (const SQuantizationOpData& op : operations)
    {
        const SVertexStream& src = *op.Source;
        const std::uint8_t* in = static_cast<const std::uint8_t*>(src.Buffer->getData()) + src.Offset;
        std::uint8_t* out = static_cast<std::uint8_t*>(op.Destination->getData());
        if (out)
            out += op.Offset;
        const std::uint32_t inStride = src.getEffectiveStride();
        const E_VERTEX_ATTRIBUTE_VALUE_TYPE from = static_cast<E_VERTEX_ATTRIBUTE_VALUE_TYPE>(src.ValueType);
        if (out && vertexCount)
        {
            // An unchanged type needs no conversion, but source and destination strides may
            // differ, so values are copied vertex by vertex.
            if (op.ValueType == from)
            {
                const std::uint32_t bytes = typeSize(from) * op.ComponentCount;
                for (std::uint32_t v = 0; v < vertexCount; ++v)
                    std::memcpy(out + std::uint64_t(v) * op.Stride, in + std::uint64_t(v) * inStride, bytes);
            }
            else if (src.Attribute == EVA_NORMAL)
            {
                // Normals are scaled by a fixed limit instead of their extent, so they need no
                // table record or flag. As bytes, 0.5 becomes 63 and −1 becomes −127; components
                // beyond ±1 are clamped.
                const std::int32_t limit = op.ValueType == EVAVT_SHORT ? 32767 : 127;
                for (std::uint32_t v = 0; v < vertexCount; ++v)
                    for (std::uint32_t a = 0; a < op.ComponentCount; ++a)
                        storeInteger(out + std::uint64_t(v) * op.Stride + typeSize(op.ValueType) * a,
                                     op.ValueType,
                                     clampTruncate(
                                         readFloat(in + std::uint64_t(v) * inStride + 4 * a) * limit, limit));
            }
            else if (src.Attribute == EVA_POSITION)
            {
                // Record 0 belongs to the position; texture channel k uses record 1 + k.
                quantizeAxes(in, inStride, out, op.Stride, vertexCount, op.ComponentCount, table[0]);
                flags |= CVertexStreams::EVSF_QUANTIZED_POSITION;
            }
            else
            {
                const std::uint32_t k = src.Attribute - EVA_TEXCOORD0;
                quantizeAxes(in, inStride, out, op.Stride, vertexCount, op.ComponentCount, table[1 + k]);
                // Channel k is marked by bit 3 + k. Channel 12 takes bit 15, the last of the
                // 16-bit word, which is why the plan leaves higher channels as floats.
                flags |= static_cast<std::uint16_t>(1u << (3 + k));
            }
        }
        // The search only moves forward, so the source streams must come in the attribute order of
        // the new slots. Running past the end stops the filling.
        while (slot != streams->getStreamsEnd() && slot->Attribute != src.Attribute)
            ++slot;
        if (slot == streams->getStreamsEnd())
            break;
        slot->Buffer = op.Destination;
        slot->Offset = op.Offset;
        slot->ValueType = op.ValueType;
        slot->ComponentCount = op.ComponentCount;
        slot->Stride = op.Stride;
        ++slot;
    }
    // The flags were gathered in a local copy and take effect only here, after the loop has filled
    // the slots.
    streams->setFlags(flags);
    streams->updateHomogeneityInternal(false);

    // Vertex count and order are unchanged, so the source's indices still fit and the primitive
    // stream is passed on as it is.
    const CPrimitiveStream& primitives = meshBuffer.getPrimitiveStream();
    // With false the pointer adopts the new object's initial reference instead of adding a second
    // one, which would keep it from being freed.
    return boost::intrusive_ptr<scene::CMeshBuffer>(
        new scene::CMeshBuffer(streams, primitives, meshBuffer.hasPerSegmentBounds()), false);
}

} // namespace core
} // namespace vitrel
