/*
 * Skins vertices on the CPU: each position, and each normal when both sides have one, is
 * transformed by the weighted sum of its joints' matrices and stored in a proxy mesh buffer.
 * init() sets up the proxy; onPrepareBufferForRendering() then asks the driver for memory for the
 * proxy's streams and, if that succeeds, calls skin(). skin() refreshes the matrices, checks
 * formats and ranges, maps the buffers and fills an SBlendRange, which blendDispatch() passes to
 * the blend loop for the skin's influence count.
 */
#include "engine/collada/CColladaSoftwareSkinTechnique.h"

#include "engine/collada/SSkin.h"
#include "engine/collada/SSkinBuffer.h"
#include "engine/collada/SSkinCache.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace collada
{
namespace detail
{

namespace
{

/// A stream read or written as three floats: its bytes and stride, or null.
struct SFloat3Stream
{
    std::uint8_t* data = nullptr;
    std::uint32_t stride = 0;
};

bool isFloat3(const video::SVertexStream* s)
{
    // More than three components pass too: the blend reads and writes the first three floats and
    // leaves a fourth in the destination untouched.
    return s && s->Buffer && s->ValueType == video::EVAVT_FLOAT && s->ComponentCount >= 3;
}

/// What one blend over a vertex range reads and writes.
struct SBlendRange
{
    // One record per vertex: four joint index bytes, then N float weights from byte 4. For N = 2
    // the indices are bytes 0 and 1 and the weights bytes 4 to 11.
    const std::uint8_t* records;
    std::uint32_t recordStride;
    const core::CMatrix4<float>* matrices;
    std::uint32_t jointCount;
    // The stream pointers address vertex 0, not vertex first, since the loop multiplies the
    // absolute vertex number by the stride.
    const std::uint8_t* sp;
    std::uint32_t sps;
    std::uint8_t* dp;
    std::uint32_t dps;
    const std::uint8_t* sn;
    std::uint32_t sns;
    std::uint8_t* dn;
    std::uint32_t dns;
    std::uint32_t first, end;
};

/// Blends vertices [first, end) by `N` influences: the weighted sum of the joints' affine parts
/// (up to the first zero weight; a joint past the count adds nothing) transforms the position
/// and, with `Normals`, the normal.
template <std::uint32_t N, bool Normals>
void blend(const SBlendRange& r)
{
    for (std::uint32_t v = r.first; v < r.end; ++v)
    {
        const std::uint8_t* record = r.records + std::size_t(v) * r.recordStride;
        // A zero-length array is not legal C++, hence one unused element when N is 0.
        float weights[N > 0 ? N : 1];
        std::memcpy(weights, record + 4, 4u * N);
        // Columns 0–2 (bXY: column X, row Y) and the translation of the blended matrix, kept in
        // registers.
        float b00 = 0, b01 = 0, b02 = 0, b10 = 0, b11 = 0, b12 = 0;
        float b20 = 0, b21 = 0, b22 = 0, b30 = 0, b31 = 0, b32 = 0;
        for (std::uint32_t k = 0; k < N; ++k)
        {
            const float w = weights[k];
            // Weights must be packed to the front: {0.7, 0.3, 0, 0} stops after two joints, while
            // {0.7, 0, 0.3, 0} would lose the 0.3.
            if (w == 0.0f)
                break;
            // Joint indices were checked against the count when the skin was built.
            const std::uint32_t joint = record[k];
            if (joint >= r.jointCount)
                continue;
            const float* m = r.matrices[joint].pointer();
            b00 += w * m[0];
            b01 += w * m[1];
            b02 += w * m[2];
            b10 += w * m[4];
            b11 += w * m[5];
            b12 += w * m[6];
            b20 += w * m[8];
            b21 += w * m[9];
            b22 += w * m[10];
            b30 += w * m[12];
            b31 += w * m[13];
            b32 += w * m[14];
        }
        float in[3], out[3];
        std::memcpy(in, r.sp + std::size_t(v) * r.sps, sizeof in);
        // Example: weights 0.75 and 0.25 on two unrotated joints moved 4 and 8 along x give b00 =
        // 1 and b30 = 5, so a vertex at x = 1 lands at x = 6.
        out[0] = b00 * in[0] + b10 * in[1] + b20 * in[2] + b30;
        out[1] = b01 * in[0] + b11 * in[1] + b21 * in[2] + b31;
        out[2] = b02 * in[0] + b12 * in[1] + b22 * in[2] + b32;
        std::memcpy(r.dp + std::size_t(v) * r.dps, out, sizeof out);
        if (Normals)
        {
            std::memcpy(in, r.sn + std::size_t(v) * r.sns, sizeof in);
            // A normal is a direction, so the translation b30 to b32 is left out.
            out[0] = b00 * in[0] + b10 * in[1] + b20 * in[2];
            out[1] = b01 * in[0] + b11 * in[1] + b21 * in[2];
            out[2] = b02 * in[0] + b12 * in[1] + b22 * in[2];
            std::memcpy(r.dn + std::size_t(v) * r.dns, out, sizeof out);
        }
    }
}

template <std::uint32_t N>
void blendDispatch(const SBlendRange& r)
{
    if (r.sn && r.dn)
        blend<N, true>(r);
    else
        blend<N, false>(r);
}

} // namespace

void CColladaSoftwareSkinTechnique::prepareCache()
{
    prepareMatrices();
}

bool CColladaSoftwareSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                         video::IVideoDriver* driver, bool perDraw)
{
    scene::CMeshBuffer* proxy = initProxyBuffer(source, buffer, m_skin, driver);
    // skin() writes these two proxy streams and reads the source's. If both named one buffer, the
    // next run would start from vertices that are already skinned.
    detail::detachFloat3Stream(*proxy->getVertexStreams(), video::EVA_POSITION);
    detail::detachFloat3Stream(*proxy->getVertexStreams(), video::EVA_NORMAL);
    // A per-draw buffer takes no binding memory here; onPrepareBufferForRendering() asks the
    // driver for memory each time it runs.
    if (perDraw)
        return false;
    const std::uint32_t mask = SkinnedAttributeMask & getPass0AttributeMask(buffer.material.get());
    const video::CPrimitiveStream& primitives = proxy->getPrimitiveStream();
    if (driver)
        driver->getProcessBuffer(video::EPBT_BINDING, primitives.VertexStart, primitives.VertexEnd, mask,
                                 proxy->getVertexStreams(), proxy->getDriverBindingSlot(), true);
    return true;
}

int CColladaSoftwareSkinTechnique::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step,
                                                               video::IVideoDriver* driver,
                                                               SSkinBuffer& buffer,
                                                               scene::CMeshBuffer* source)
{
    scene::CMeshBuffer* proxy = buffer.proxy.get();
    if (!proxy || !driver)
        return video::EDAR_FAILED;
    const std::uint32_t mask = SkinnedAttributeMask & getPass0AttributeMask(buffer.material.get());
    const video::CPrimitiveStream& primitives = proxy->getPrimitiveStream();
    // Registration asks for binding memory, every other step for scratch memory; both requests
    // cover only the primitive's vertex range and the attributes in mask.
    const video::E_DRIVER_ALLOCATION_RESULT result = driver->getProcessBuffer(
        step == EPBS_REGISTRATION ? video::EPBT_BINDING : video::EPBT_SCRATCH, primitives.VertexStart,
        primitives.VertexEnd, mask, proxy->getVertexStreams(), proxy->getDriverBindingSlot(), false);
    // The result is a set of bits, so success is tested with a mask. skin() has to come after the
    // allocation, because it writes into the streams given to that call.
    if ((result & video::EDAR_SUCCESS) != 0)
        skin(buffer, source);
    return result;
}

void CColladaSoftwareSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer* source)
{
    prepareCache();
    scene::CMeshBuffer* proxy = buffer.proxy.get();
    // 255 is turned away here because the value is used below as an index into getStreams().
    if (!proxy || !source || buffer.skinIndicesStream == 255)
        return;
    const video::CVertexStreams& from = *source->getVertexStreams();
    video::CVertexStreams& to = *proxy->getVertexStreams();
    const video::SVertexStream* sourcePosition = from.getStream(video::EVA_POSITION);
    const video::SVertexStream* sourceNormal = from.getStream(video::EVA_NORMAL);
    const video::SVertexStream* position = to.getStream(video::EVA_POSITION);
    const video::SVertexStream* normal = to.getStream(video::EVA_NORMAL);
    const video::SVertexStream& influenceStream = to.getStreams()[buffer.skinIndicesStream];
    const std::uint32_t first = source->getPrimitiveStream().VertexStart;
    const std::uint32_t end = source->getPrimitiveStream().VertexEnd;
    // Positions must be three floats (quantised layouts are not skinned); the range must lie in
    // every buffer read or written.
    if (!isFloat3(sourcePosition) || !isFloat3(position) || !influenceStream.Buffer || end <= first ||
        !sourcePosition->covers(first, end) || !position->covers(first, end))
        return;
    const std::uint32_t recordStride = m_skin.getInfluenceStride();
    // The product is taken in 64 bits so that it cannot wrap. With end = 100 and a stride of 20
    // the buffer needs 2000 bytes, the last record filling bytes 1980 to 1999.
    if (std::uint64_t(end) * recordStride > influenceStream.Buffer->getSize())
        return;
    // Normals are optional: a failed test here skips them, and positions are still skinned.
    const bool normals = isFloat3(sourceNormal) && isFloat3(normal) && sourceNormal->covers(first, end) &&
                         normal->covers(first, end);

    video::SMapBufferRead sourceMap(sourcePosition->Buffer, video::EBRMA_CLIENT);
    video::SMapBufferRead influenceMap(influenceStream.Buffer, video::EBRMA_CLIENT);
    video::SMapBufferWrite positionMap(position->Buffer, video::EBMA_CLIENT_WRITE);
    if (!sourceMap.Pointer || !influenceMap.Pointer || !positionMap.Pointer)
        return;
    const std::uint8_t* sp = static_cast<const std::uint8_t*>(sourceMap.Pointer) + sourcePosition->Offset;
    const std::uint32_t sps = sourcePosition->getEffectiveStride();
    std::uint8_t* dp = static_cast<std::uint8_t*>(positionMap.Pointer) + position->Offset;
    const std::uint32_t dps = position->getEffectiveStride();
    const std::uint8_t* records = static_cast<const std::uint8_t*>(influenceMap.Pointer);

    const std::uint8_t* sn = nullptr;
    std::uint8_t* dn = nullptr;
    std::uint32_t sns = 0, dns = 0;
    // Declared outside the if below, since sn and dn point into these maps until the blend has
    // run.
    video::SMapBufferRead sourceNormalMap(normals ? sourceNormal->Buffer : nullptr, video::EBRMA_CLIENT);
    video::SMapBufferWrite normalMap(normals ? normal->Buffer : nullptr, video::EBMA_CLIENT_WRITE);
    if (normals && sourceNormalMap.Pointer && normalMap.Pointer)
    {
        sn = static_cast<const std::uint8_t*>(sourceNormalMap.Pointer) + sourceNormal->Offset;
        dn = static_cast<std::uint8_t*>(normalMap.Pointer) + normal->Offset;
        sns = sourceNormal->getEffectiveStride();
        dns = normal->getEffectiveStride();
    }

    SBlendRange range;
    range.records = records;
    range.recordStride = recordStride;
    range.matrices = m_cache.matrices.data();
    // Taken from the cached vector itself, so the bound tested in blend() matches the array it
    // guards.
    range.jointCount = static_cast<std::uint32_t>(m_cache.matrices.size());
    range.sp = sp;
    range.sps = sps;
    range.dp = dp;
    range.dps = dps;
    range.sn = sn;
    range.sns = sns;
    range.dn = dn;
    range.dns = dns;
    range.first = first;
    range.end = end;
    // One loop per influence count and normal presence, so that the inner loops unroll.
    switch (m_skin.MaxInfluences)
    {
    case 1:
        blendDispatch<1>(range);
        break;
    case 2:
        blendDispatch<2>(range);
        break;
    case 3:
        blendDispatch<3>(range);
        break;
    case 4:
        blendDispatch<4>(range);
        break;
    default: // 0 influences: every vertex at the origin
        // No weight is read for N = 0, so the blended matrix stays all zero.
        blendDispatch<0>(range);
        break;
    }
}

} // namespace detail
} // namespace collada
} // namespace vitrel
