#pragma once

#include "engine/collada/IColladaSkinTechnique.h"

namespace vitrel
{
namespace collada
{
namespace detail
{

/// Skinning on the CPU: positions and normals are blended by the joints' skinning matrices into
/// driver process storage whenever the driver hands out storage that must be filled. Accepts
/// every material technique.
class CColladaSoftwareSkinTechnique : public IColladaSkinTechnique
{
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;

    bool needOutputBuffer() const override { return true; }
    /// The skinning matrices.
    void prepareCache() override;
    /// The proxy with Position and Normal off the shared buffers; without `perDraw`, persistent
    /// storage asked of the driver and true.
    bool init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
              bool perDraw) override;
    /// Blends positions (and normals when both sides have them) of the source's vertex range.
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    bool checkAvailability(const video::CMaterialRenderer::STechnique&) const override { return true; }
    /// Asks for process storage (kept by the binding at step 0, scratch otherwise) and skins
    /// when fresh storage was given; the driver's answer.
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
};

} // namespace detail
} // namespace collada
} // namespace vitrel
