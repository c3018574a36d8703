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
    return s && s->Buffer && s->ValueType == video::EVAVT_FLOAT && s->ComponentCount >= 3;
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
    detail::detachFloat3Stream(*proxy->getVertexStreams(), video::EVA_POSITION);
    detail::detachFloat3Stream(*proxy->getVertexStreams(), video::EVA_NORMAL);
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
    const video::E_DRIVER_ALLOCATION_RESULT result = driver->getProcessBuffer(
        step == EPBS_REGISTRATION ? video::EPBT_BINDING : video::EPBT_SCRATCH, primitives.VertexStart,
        primitives.VertexEnd, mask, proxy->getVertexStreams(), proxy->getDriverBindingSlot(), false);
    if ((result & video::EDAR_SUCCESS) != 0)
        skin(buffer, source);
    return result;
}

void CColladaSoftwareSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer* source)
{
    prepareCache();
    scene::CMeshBuffer* proxy = buffer.proxy.get();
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
    if (std::uint64_t(end) * recordStride > influenceStream.Buffer->getSize())
        return;
    const bool normals = isFloat3(sourceNormal) && isFloat3(normal) && sourceNormal->covers(first, end) &&
                         normal->covers(first, end);

    video::SMapBufferRead sourceMap(sourcePosition->Buffer, video::EBRMA_CLIENT);
    video::SMapBufferRead influenceMap(influenceStream.Buffer, video::EBRMA_CLIENT);
    video::SMapBufferWrite positionMap(position->Buffer, video::EBMA_CLIENT_WRITE);
    if (!sourceMap.Pointer || !influenceMap.Pointer || !positionMap.Pointer)
        return;
    const std::uint8_t* sp = static_cast<const std::uint8_t*>(sourceMap.Pointer) + sourcePosition->Offset;
    const std::uint32_t sps = detail::strideOf(*sourcePosition);
    std::uint8_t* dp = static_cast<std::uint8_t*>(positionMap.Pointer) + position->Offset;
    const std::uint32_t dps = detail::strideOf(*position);
    const std::uint8_t* records = static_cast<const std::uint8_t*>(influenceMap.Pointer);

    const std::uint8_t* sn = nullptr;
    std::uint8_t* dn = nullptr;
    std::uint32_t sns = 0, dns = 0;
    video::SMapBufferRead sourceNormalMap(normals ? sourceNormal->Buffer : nullptr, video::EBRMA_CLIENT);
    video::SMapBufferWrite normalMap(normals ? normal->Buffer : nullptr, video::EBMA_CLIENT_WRITE);
    if (normals && sourceNormalMap.Pointer && normalMap.Pointer)
    {
        sn = static_cast<const std::uint8_t*>(sourceNormalMap.Pointer) + sourceNormal->Offset;
        dn = static_cast<std::uint8_t*>(normalMap.Pointer) + normal->Offset;
        sns = detail::strideOf(*sourceNormal);
        dns = detail::strideOf(*normal);
    }

    const std::uint32_t n = m_skin.MaxInfluences;
    const core::CMatrix4<float>* matrices = m_cache.matrices.data();
    const std::uint32_t jointCount = static_cast<std::uint32_t>(m_cache.matrices.size());
    for (std::uint32_t v = first; v < end; ++v)
    {
        const std::uint8_t* record = records + std::size_t(v) * recordStride;
        float weights[4];
        std::memcpy(weights, record + 4, 4u * n);
        float in[3], out[3] = {0, 0, 0}, inN[3] = {0, 0, 0}, outN[3] = {0, 0, 0};
        std::memcpy(in, sp + std::size_t(v) * sps, sizeof in);
        if (sn)
            std::memcpy(inN, sn + std::size_t(v) * sns, sizeof inN);
        for (std::uint32_t k = 0; k < n && weights[k] != 0.0f; ++k)
        {
            // Joint indices were checked against the count when the skin was built.
            const std::uint32_t joint = record[k];
            if (joint >= jointCount)
                continue;
            const float* m = matrices[joint].pointer();
            const float w = weights[k];
            out[0] += w * (m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12]);
            out[1] += w * (m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13]);
            out[2] += w * (m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14]);
            if (sn)
            {
                outN[0] += w * (m[0] * inN[0] + m[4] * inN[1] + m[8] * inN[2]);
                outN[1] += w * (m[1] * inN[0] + m[5] * inN[1] + m[9] * inN[2]);
                outN[2] += w * (m[2] * inN[0] + m[6] * inN[1] + m[10] * inN[2]);
            }
        }
        std::memcpy(dp + std::size_t(v) * dps, out, sizeof out);
        if (dn)
            std::memcpy(dn + std::size_t(v) * dns, outN, sizeof outN);
    }
}

} // namespace detail
} // namespace collada
} // namespace vitrel
