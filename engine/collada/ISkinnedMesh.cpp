/*
 * Chooses the world matrix for skinned meshes and hands back the scratch storage a draw used. The
 * two are linked through the ready bit of buffer 0, which influences the matrix.
 */
#include "engine/collada/ISkinnedMesh.h"

#include "engine/collada/IColladaSkinTechnique.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace collada
{

core::CMatrix4<float> ISkinnedMesh::getTransform(const core::CMatrix4<float>& matrix) const
{
    // A ready buffer 0 gives the identity even with skinning off; the node's matrix returns once
    // its bit is cleared.
    if (m_skinningEnabled || isBufferReady(0))
        return core::CMatrix4<float>();
    return matrix;
}

void ISkinnedMesh::setTransform(video::IVideoDriver* driver, const core::CMatrix4<float>& matrix)
{
    if (driver)
        driver->setTransform(video::ETS_WORLD, getTransform(matrix));
}

void ISkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index)
{
    const bool wasDisabled = !m_skinningEnabled;
    if (wasDisabled)
        setIsSkinningEnabled(true);
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = getMeshBuffer(index);
    if (driver && buffer)
    {
        // Limits the release to attributes that are both skinned and used by the material's pass
        // 0.
        const std::uint32_t mask =
            detail::SkinnedAttributeMask & detail::getPass0AttributeMask(getMaterial(index).get());
        driver->releaseProcessBuffer(video::EPBT_SCRATCH, buffer->getVertexStreams(),
                                     buffer->getPrimitiveStream().VertexStart, mask, nullptr);
    }
    // Cleared even without a driver or buffer.
    setBufferReady(index, false);
    if (wasDisabled)
        setIsSkinningEnabled(false);
}

} // namespace collada
} // namespace vitrel
