#pragma once

#include "engine/collada/IColladaSkinTechnique.h"
#include "engine/core/dual_quaternion.h"

#include <unordered_map>

namespace vitrel
{
namespace collada
{
namespace detail
{

/// Skinning in the vertex shader from one unit dual quaternion per joint: the real parts go to
/// the bone-quaternion parameter of sub-id 0, the dual parts to that of sub-id 1, at each draw.
/// Scale and shear of the skinning matrices are not representable and are lost.
class CColladaHardwareQuatSkinTechnique : public IColladaSkinTechnique
{
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;

    bool needOutputBuffer() const override { return false; }
    /// The dual quaternions, behind their cache bit.
    void prepareCache() override;
    bool init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
              bool perDraw) override;
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    /// The passes read both influence attributes and pass 0's vertex stage declares two bone
    /// quaternion arrays of different sub-ids.
    bool checkAvailability(const video::CMaterialRenderer::STechnique& technique) const override;
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    SSkinBuffer& buffer, scene::CMeshBuffer* source) override;

    /// The dual quaternion of `k`'s rotation and translation.
    static core::dual_quaternion toDualQuaternion(const core::CMatrix4<float>& k);

private:
    struct SIds
    {
        /// Receivers of the real (0) and dual (1) parts.
        std::uint16_t parts[2];
        std::uint16_t weightMask;
    };
    /// Parameter ids by the material's sort hash for its current technique.
    std::unordered_map<std::uint32_t, SIds> m_ids;
};

} // namespace detail
} // namespace collada
} // namespace vitrel
