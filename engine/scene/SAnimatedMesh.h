#pragma once

#include "engine/core/SAllocator.h"
#include "engine/scene/IAnimatedMesh.h"

#include <vector>

namespace vitrel
{
namespace scene
{

/// An animated mesh as a plain list of per-frame meshes, frame 0 first, with the box of all
/// frames. Buffers and materials are those of frame 0. Starts with a reference count of 0.
class SAnimatedMesh : public IAnimatedMesh
{
public:
    /// Starts with `mesh` as frame 0 (none for null) and the box of the frames.
    explicit SAnimatedMesh(const boost::intrusive_ptr<IMesh>& mesh = nullptr,
                           E_ANIMATED_MESH_TYPE type = EAMT_UNKNOWN);
    ~SAnimatedMesh() override;

    boost::intrusive_ptr<IMesh> clone() const override;
    std::uint32_t getMeshBufferCount() const override;
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    void setBoundingBox(const core::aabbox3d<float>& box) override { m_boundingBox = box; }

    std::uint32_t getFrameCount() const override { return static_cast<std::uint32_t>(m_meshes.size()); }
    /// The mesh of `frame`; null outside the frames. The other arguments are not used.
    boost::intrusive_ptr<IMesh> getMesh(std::int32_t frame, std::int32_t detailLevel = 255,
                                        std::int32_t startFrameLoop = -1,
                                        std::int32_t endFrameLoop = -1) override;
    E_ANIMATED_MESH_TYPE getMeshType() const override { return m_type; }

    /// Appends the next frame; nothing for null. The box is left as it is.
    void addMesh(const boost::intrusive_ptr<IMesh>& mesh);
    /// Frame 0's box with every further frame's box merged in, as the frames stand; all zeros
    /// without frames.
    void recalculateBoundingBox();

private:
    core::aabbox3d<float> m_boundingBox;
    std::vector<boost::intrusive_ptr<IMesh>, core::SAllocator<boost::intrusive_ptr<IMesh>, 0>> m_meshes;
    E_ANIMATED_MESH_TYPE m_type;
};

} // namespace scene
} // namespace vitrel
