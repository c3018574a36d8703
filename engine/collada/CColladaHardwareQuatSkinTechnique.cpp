/*
 * Turns each joint's skinning matrix into a dual quaternion and hands the two halves to the vertex
 * shader as arrays of four-component vectors. prepareCache() converts only while the cache's
 * dual-quaternion bit is set, so draws between two updates reuse the result; skin() calls it first
 * and then writes the arrays to the material. checkAvailability() asks for two separate quaternion
 * arrays, and skin() looks for such a pair through the renderer and keeps the ids in m_ids.
 */
#include "engine/collada/CColladaHardwareQuatSkinTechnique.h"

#include "engine/collada/SSkinBuffer.h"
#include "engine/collada/SSkinCache.h"
#include "engine/video/CMaterial.h"
#include "engine/video/SShaderParameterDef.h"

namespace vitrel
{
namespace collada
{
namespace detail
{

core::dual_quaternion CColladaHardwareQuatSkinTechnique::toDualQuaternion(const core::CMatrix4<float>& k)
{
    core::dual_quaternion out;
    out.Real = k; // the rotation, normalised
    const core::quaternion& q = out.Real;
    // The translation sits in elements 12 to 14. With no rotation, q = (0, 0, 0, 1), and t = (2,
    // 0, 0), the dual part comes out as (1, 0, 0, 0), half the translation.
    const float tx = k[12], ty = k[13], tz = k[14];
    // ½ · (t, 0) ⊗ q.
    out.Dual.X = 0.5f * (tx * q.W + ty * q.Z - tz * q.Y);
    out.Dual.Y = 0.5f * (-tx * q.Z + ty * q.W + tz * q.X);
    out.Dual.Z = 0.5f * (tx * q.Y - ty * q.X + tz * q.W);
    out.Dual.W = -0.5f * (tx * q.X + ty * q.Y + tz * q.Z);
    return out;
}

void CColladaHardwareQuatSkinTechnique::prepareCache()
{
    if ((m_cache.flags & SSkinCache::ESCF_DUAL_QUATERNIONS) == 0)
        return;
    // Sized before the walk, because the lambda writes by index and operator[] does not grow a
    // vector.
    m_cache.dualQuaternions.resize(resolveJoints());
    forEachSkinningMatrix([this](std::uint32_t i, const core::CMatrix4<float>& k) {
        m_cache.dualQuaternions[i] = toDualQuaternion(k);
    });
    // Cleared only once the entries are written; until the bit is set again, prepareCache()
    // returns at once.
    m_cache.flags &= ~SSkinCache::ESCF_DUAL_QUATERNIONS;
}

bool CColladaHardwareQuatSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                             video::IVideoDriver* driver, bool)
{
    return initForShader(buffer, source, driver);
}

int CColladaHardwareQuatSkinTechnique::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step,
                                                                   video::IVideoDriver*, SSkinBuffer& buffer,
                                                                   scene::CMeshBuffer* source)
{
    return prepareForShader(step, buffer, source);
}

bool CColladaHardwareQuatSkinTechnique::checkAvailability(
    const video::CMaterialRenderer::STechnique& technique) const
{
    if (!readsInfluences(technique) || technique.PassCount == 0 || !technique.Passes[0].Shader)
        return false;
    const video::IShader& shader = *technique.Passes[0].Shader;
    const std::uint16_t a = shader.getParameterID(video::ESPT_BONE_QUATERNIONS, video::ESS_VERTEX, 0);
    // Has to return before a + 1 is formed: 0xFFFF + 1 cast to 16 bits is 0, which would start the
    // second search from the beginning.
    if (a == 0xFFFF)
        return false;
    const std::uint16_t b =
        shader.getParameterID(video::ESPT_BONE_QUATERNIONS, video::ESS_VERTEX, static_cast<std::uint16_t>(a + 1));
    // Equal sub-ids would send both ids to one slot in skin(), leaving the other half without a
    // receiver.
    if (b == 0xFFFF ||
        shader.getParameter(video::ESS_VERTEX, a).SubID == shader.getParameter(video::ESS_VERTEX, b).SubID)
        return false;
    promoteInfluenceBuffer();
    return true;
}

void CColladaHardwareQuatSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer*)
{
    prepareCache();
    video::CMaterial* material = buffer.material.get();
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!renderer)
        return;
    const std::uint32_t key = material->getSortHash();
    auto found = m_ids.find(key);
    if (found == m_ids.end())
    {
        // Both slots start as 0xFFFF, the id that means no parameter, and keep it unless a
        // definition claims them.
        SIds ids{{0xFFFF, 0xFFFF}, renderer->getParameterID(video::ESPT_WEIGHT_MASK, 0)};
        const std::uint16_t a = renderer->getParameterID(video::ESPT_BONE_QUATERNIONS, 0);
        const std::uint16_t b = a == 0xFFFF ? a
                                            : renderer->getParameterID(video::ESPT_BONE_QUATERNIONS,
                                                                       static_cast<std::uint16_t>(a + 1));
        // Each id goes to the slot its sub-id names; a sub-id other than 0 or 1 names no slot
        // (it would index past the pair).
        for (const std::uint16_t id : {a, b})
            if (const video::SShaderParameterDef* def = renderer->getParameterDef(id))
                if (def->SubID < 2)
                    ids.parts[def->SubID] = id;
        found = m_ids.emplace(key, ids).first;
    }
    const SIds& ids = found->second;
    for (std::uint32_t i = 0; i < m_cache.dualQuaternions.size(); ++i)
    {
        const core::dual_quaternion& dq = m_cache.dualQuaternions[i];
        material->setParameter(ids.parts[0], i, core::vector4d<float>(dq.Real.X, dq.Real.Y, dq.Real.Z, dq.Real.W));
        material->setParameter(ids.parts[1], i, core::vector4d<float>(dq.Dual.X, dq.Dual.Y, dq.Dual.Z, dq.Dual.W));
    }
    if (ids.weightMask != 0xFFFF)
        material->setParameter(ids.weightMask, 0u, getWeightMask());
}

} // namespace detail
} // namespace collada
} // namespace vitrel
