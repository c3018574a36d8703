#pragma once

#include "engine/collada/IMesh.h"
#include "engine/core/matrix4.h"

namespace vitrel
{
namespace collada
{

/// A mesh deformed by a skeleton of joint scene nodes (the skinned mesh, the modular skinned
/// mesh). Skinned vertices are placed in world space by their joints, so while skinning is on
/// the world transformation is the identity.
class ISkinnedMesh : public IMesh
{
public:
    /// Selects and, when needed, initialises the skin technique of buffer `index`.
    virtual void updateTechnique(unsigned int index) = 0;
    /// Computes buffer `index`'s skinned data.
    virtual void skin(unsigned int index) = 0;
    /// Whether any buffer skins on the CPU into process storage.
    virtual bool needOutputBuffer() const = 0;
    virtual void setIsSkinningEnabled(bool enabled) { m_skinningEnabled = enabled; }
    /// The matrix `setTransform` would set for the node's transformation `matrix`: the identity
    /// while skinning is on or buffer 0 is ready, else `matrix`.
    virtual core::CMatrix4<float> getTransform(const core::CMatrix4<float>& matrix) const;

    bool isSkinningEnabled() const { return m_skinningEnabled; }
    /// The driver's world transformation: `getTransform(matrix)`.
    void setTransform(video::IVideoDriver* driver, const core::CMatrix4<float>& matrix) override;
    /// Gives back buffer `index`'s scratch process storage (skinning turned on for the call) and
    /// clears its ready bit.
    void releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index) override;
    void setBoundingBox(const core::aabbox3d<float>&) override {}

protected:
    explicit ISkinnedMesh(const CColladaDatabase& database) : IMesh(database) {}

    bool m_skinningEnabled = true;
};

} // namespace collada
} // namespace vitrel
