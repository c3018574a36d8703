#pragma once

#include "engine/collada/IColladaSkinTechnique.h"

#include <unordered_map>

namespace vitrel
{
namespace collada
{
namespace detail
{

/// Skinning in the vertex shader from one 4×4 matrix per joint: the skinning matrices go to the
/// material's bone-matrices parameter at each draw (joints past the shader's array are refused by
/// the material and not sent), the weight mask to its weight-mask parameter when it has one.
class CColladaHardwareMatrixSkinTechnique : public IColladaSkinTechnique
{
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;

    bool needOutputBuffer() const override { return false; }
    /// The skinning matrices.
    void prepareCache() override;
    bool init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
              bool perDraw) override;
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    /// The passes read both influence attributes and pass 0's vertex stage declares bone matrices.
    bool checkAvailability(const video::CMaterialRenderer::STechnique& technique) const override;
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    SSkinBuffer& buffer, scene::CMeshBuffer* source) override;

private:
    struct SIds
    {
        std::uint16_t boneMatrices;
        std::uint16_t weightMask;
    };
    /// Parameter ids by material renderer id, looked up once per renderer.
    std::unordered_map<std::uint16_t, SIds> m_ids;
};

} // namespace detail
} // namespace collada
} // namespace vitrel
