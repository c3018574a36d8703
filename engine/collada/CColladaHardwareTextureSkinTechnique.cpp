#include "engine/collada/CColladaHardwareTextureSkinTechnique.h"

#include "engine/collada/SSkin.h"
#include "engine/collada/SSkinBuffer.h"
#include "engine/collada/SSkinCache.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace collada
{
namespace detail
{

namespace
{

const char* const BoneTextureName = "TextureSkin";

std::uint32_t nextPowerOfTwo(std::uint32_t n)
{
    std::uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

/// Whether `texture` holds `texels` float texels: joints are written as four floats a texel, which
/// a texture of another format (one the driver substituted, or another texture of that name) does
/// not have room for.
bool holds(const video::ITexture& texture, std::uint32_t texels)
{
    return texture.getPixelFormat() == video::RGBA32F && texture.getWidth() >= texels;
}

} // namespace

bool CColladaHardwareTextureSkinTechnique::ensureBoneTexture(video::IVideoDriver* driver) const
{
    const std::uint32_t joints = m_skin.JointCount > 0 ? static_cast<std::uint32_t>(m_skin.JointCount) : 0;
    const std::uint32_t needed = 4u * joints;
    video::CTextureManager* manager = driver ? driver->getTextureManager() : nullptr;
    if (m_cache.boneTexture && holds(*m_cache.boneTexture, needed))
        return true;
    if (m_cache.boneTexture)
    {
        // Too narrow for this skin, or not float texels: leaves the registry, so that the name
        // takes a fitting one.
        const boost::intrusive_ptr<video::ITexture> narrow = std::move(m_cache.boneTexture);
        if (manager)
            manager->removeTexture(narrow.get(), true);
    }
    if (!manager)
        return false;
    const std::uint32_t texels = std::max(needed, 1u);
    const std::uint32_t width =
        driver->queryFeature(video::EVDF_TEXTURE_NPOT) ? texels : nextPowerOfTwo(texels);
    boost::intrusive_ptr<video::ITexture> texture;
    {
        video::SScopedDriverOption noMipmaps(driver, video::EVDO_MIPMAPS, false);
        const core::dimension2d<int> size(static_cast<int>(width), 1);
        texture = manager->addTexture(size, BoneTextureName, video::RGBA32F, true);
        // The name is registered for a skin with fewer joints (or with texels of another
        // format): that texture is replaced before anything is written to it (its holders keep it).
        if (texture && !holds(*texture, needed))
        {
            manager->removeTexture(texture.get(), true);
            texture = manager->addTexture(size, BoneTextureName, video::RGBA32F, true);
        }
    }
    if (!texture || !holds(*texture, needed))
    {
        os::Printer::logf(ELL_WARNING,
                          "Bone texture of %u float texels not made; the skin is drawn another way", width);
        return false;
    }
    texture->setMinFilter(video::ETFT_NEAREST);
    texture->setMagFilter(video::ETFT_NEAREST);
    m_cache.boneTexture = texture;
    m_texelScale = 1.0f / static_cast<float>(texture->getWidth());
    return true;
}

void CColladaHardwareTextureSkinTechnique::prepareCache()
{
    if ((m_cache.flags & SSkinCache::ESCF_BONE_TEXTURE) == 0)
        return;
    resolveJoints();
    if (!ensureBoneTexture(m_driver))
        return;
    video::SMapTextureWrite map(m_cache.boneTexture, video::EBMA_WRITE);
    if (!map.Data)
        return;
    float* texels = static_cast<float*>(map.Data);
    // Texel 4i + r is row r of Kᵢ, so that its dot product with (x, y, z, 1) is coordinate r.
    forEachSkinningMatrix([texels](std::uint32_t i, const core::CMatrix4<float>& k) {
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 4; ++c)
                texels[16u * i + 4u * r + c] = k[4u * c + r];
    });
    m_cache.flags &= ~SSkinCache::ESCF_BONE_TEXTURE;
}

bool CColladaHardwareTextureSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                                video::IVideoDriver* driver, bool)
{
    m_driver = driver;
    return initForShader(buffer, source, driver);
}

int CColladaHardwareTextureSkinTechnique::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step,
                                                                      video::IVideoDriver*,
                                                                      SSkinBuffer& buffer,
                                                                      scene::CMeshBuffer* source)
{
    return prepareForShader(step, buffer, source);
}

bool CColladaHardwareTextureSkinTechnique::checkAvailability(
    const video::CMaterialRenderer::STechnique& technique) const
{
    if (!readsInfluences(technique) || technique.PassCount == 0 || !technique.Passes[0].Shader)
        return false;
    const video::IShader& shader = *technique.Passes[0].Shader;
    if (shader.getParameterID(video::ESPT_BONE_TEXTURE, video::ESS_VERTEX, 0) == 0xFFFF ||
        shader.getParameterID(video::ESPT_BONE_TEXTURE_PARAMS, video::ESS_VERTEX, 0) == 0xFFFF)
        return false;
    if (!ensureBoneTexture(m_driver ? m_driver : shader.getDriver()))
        return false;
    promoteInfluenceBuffer();
    return true;
}

void CColladaHardwareTextureSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer*)
{
    prepareCache();
    video::CMaterial* material = buffer.material.get();
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!renderer || !m_cache.boneTexture)
        return;
    const std::uint32_t key = material->getSortHash();
    auto found = m_ids.find(key);
    if (found == m_ids.end())
        found = m_ids
                    .emplace(key, SIds{renderer->getParameterID(video::ESPT_BONE_TEXTURE, 0),
                                       renderer->getParameterID(video::ESPT_BONE_TEXTURE_PARAMS, 0),
                                       renderer->getParameterID(video::ESPT_WEIGHT_MASK, 0)})
                    .first;
    const SIds& ids = found->second;
    material->setParameter(ids.texture, 0u, m_cache.boneTexture);
    material->setParameter(ids.params, 0u, m_texelScale);
    if (ids.weightMask != 0xFFFF)
        material->setParameter(ids.weightMask, 0u, getWeightMask());
}

} // namespace detail
} // namespace collada
} // namespace vitrel
