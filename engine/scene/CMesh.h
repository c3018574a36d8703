#pragma once

#include "engine/core/SAllocator.h"
#include "engine/scene/IMesh.h"

#include <vector>

namespace vitrel
{
namespace scene
{

/// The static mesh: buffers in drawing order, each with an optional material and vertex-attribute
/// map, and one box. Starts with a reference count of 0 for the first intrusive pointer.
class CMesh : public IMesh
{
public:
    /// One entry; the mesh holds a reference on each object it points to. Released map first,
    /// then material, then buffer.
    struct SBuffer
    {
        boost::intrusive_ptr<CMeshBuffer> MeshBuffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
    };

    /// No buffers; the box (−1, −1, −1)–(1, 1, 1).
    CMesh();
    ~CMesh() override;

    boost::intrusive_ptr<IMesh> clone() const override;
    std::uint32_t getMeshBufferCount() const override { return static_cast<std::uint32_t>(m_buffers.size()); }
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    void setBoundingBox(const core::aabbox3d<float>& box) override { m_boundingBox = box; }

    /// Appends the entry; nothing for a null buffer. The box is left as it is.
    void addMeshBuffer(const boost::intrusive_ptr<CMeshBuffer>& buffer,
                       const boost::intrusive_ptr<video::CMaterial>& material,
                       const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map);
    /// The box of every buffer's vertex range, merged; all zeros without buffers.
    void recalculateBoundingBox();
    /// Releases every entry and frees the array; the box keeps its value.
    void clear();

private:
    std::vector<SBuffer, core::SAllocator<SBuffer, 0>> m_buffers;
    core::aabbox3d<float> m_boundingBox;
};

} // namespace scene
} // namespace vitrel
