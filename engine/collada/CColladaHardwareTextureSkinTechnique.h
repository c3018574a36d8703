#pragma once

#include "engine/collada/IColladaSkinTechnique.h"

#include <unordered_map>

namespace vitrel
{
namespace collada
{
namespace detail
{

/// Skinning in the vertex shader from a floating-point texture, "TextureSkin", holding the rows
/// of each joint's skinning matrix as four texels (texel 4i + r is row r of Kᵢ). The texture is
/// registered with the texture manager and shared by the skins that use this technique; each
/// writes its joints into it before a draw that follows an animation update. The shader gets the
/// texture and the reciprocal of its width.
class CColladaHardwareTextureSkinTechnique : public IColladaSkinTechnique
{
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;

    bool needOutputBuffer() const override { return false; }
    /// The bone texture (made or replaced by a wider one when needed), behind its cache bit.
    void prepareCache() override;
    /// Keeps `driver` for the texture, then as the other shader techniques.
    bool init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
              bool perDraw) override;
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    /// The passes read both influence attributes, pass 0's vertex stage declares the bone texture
    /// and its parameters, and the bone texture can be made (a driver that refuses it sends the
    /// buffer on to the next technique).
    bool checkAvailability(const video::CMaterialRenderer::STechnique& technique) const override;
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    SSkinBuffer& buffer, scene::CMeshBuffer* source) override;

    /// The reciprocal of the bone texture's width; 0 before it is made.
    float getTexelScale() const { return m_texelScale; }

private:
    /// The cache's bone texture when it holds 4 texels per joint; otherwise a new one of `driver`
    /// (a registered "TextureSkin" too narrow for this skin is replaced). False when none.
    bool ensureBoneTexture(video::IVideoDriver* driver) const;

    struct SIds
    {
        std::uint16_t texture;
        std::uint16_t params;
        std::uint16_t weightMask;
    };
    video::IVideoDriver* m_driver = nullptr;
    mutable float m_texelScale = 0;
    /// Parameter ids by the material's sort hash for its current technique.
    std::unordered_map<std::uint32_t, SIds> m_ids;
};

} // namespace detail
} // namespace collada
} // namespace vitrel
