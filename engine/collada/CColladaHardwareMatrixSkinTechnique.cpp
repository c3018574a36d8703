/*
 * Sends a skin's joint matrices to the vertex shader, which does the blending. checkAvailability()
 * decides whether a material technique can take them; at draw time skin() refreshes the cached
 * matrices, finds the parameter ids for the material's renderer and writes one matrix per joint
 * into the material. The ids are remembered in m_ids, so the lookup by parameter type happens once
 * for each renderer id.
 */
#include "engine/collada/CColladaHardwareMatrixSkinTechnique.h"

#include "engine/collada/SSkinBuffer.h"
#include "engine/collada/SSkinCache.h"
#include "engine/video/CMaterial.h"

namespace vitrel
{
namespace collada
{
namespace detail
{

void CColladaHardwareMatrixSkinTechnique::prepareCache()
{
    prepareMatrices();
}

bool CColladaHardwareMatrixSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                               video::IVideoDriver* driver, bool)
{
    return initForShader(buffer, source, driver);
}

int CColladaHardwareMatrixSkinTechnique::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step,
                                                                     video::IVideoDriver*,
                                                                     SSkinBuffer& buffer,
                                                                     scene::CMeshBuffer* source)
{
    return prepareForShader(step, buffer, source);
}

bool CColladaHardwareMatrixSkinTechnique::checkAvailability(
    const video::CMaterialRenderer::STechnique& technique) const
{
    // PassCount is tested before Passes[0] is touched, so a technique with no passes is refused
    // without reading one.
    if (!readsInfluences(technique) || technique.PassCount == 0 || !technique.Passes[0].Shader)
        return false;
    if (technique.Passes[0].Shader->getParameterID(video::ESPT_BONE_MATRICES, video::ESS_VERTEX, 0) == 0xFFFF)
        return false;
    // Reached only after the tests above have passed; a refused technique returns before this
    // call.
    promoteInfluenceBuffer();
    return true;
}

void CColladaHardwareMatrixSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer*)
{
    prepareCache();
    video::CMaterial* material = buffer.material.get();
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!renderer)
        return;
    auto found = m_ids.find(renderer->getID());
    if (found == m_ids.end())
        found = m_ids
                    .emplace(renderer->getID(), SIds{renderer->getParameterID(video::ESPT_BONE_MATRICES, 0),
                                                     renderer->getParameterID(video::ESPT_WEIGHT_MASK, 0)})
                    .first;
    const SIds& ids = found->second;
    // The joint index is also the array element: matrices[3] goes to element 3 of the bone-matrix
    // parameter.
    for (std::uint32_t i = 0; i < m_cache.matrices.size(); ++i)
        material->setParameter(ids.boneMatrices, i, m_cache.matrices[i]);
    if (ids.weightMask != 0xFFFF)
        material->setParameter(ids.weightMask, 0u, getWeightMask());
}

} // namespace detail
} // namespace collada
} // namespace vitrel
