#pragma once

#include "engine/core/SAllocator.h"
#include "engine/scene/IMesh.h"

#include <utility>
#include <vector>

namespace vitrel
{
namespace scene
{

/// The buffer table that the static meshes share: buffers in drawing order, each with an optional
/// material and vertex-attribute map, and one box, with the accessors of `IMesh` over them.
/// `Base` is `IMesh` or a mesh interface derived from it; its constructor arguments pass through.
/// The member functions are defined in CMeshBufferList_Impl.h and instantiated once per base by the
/// mesh that uses it.
template <class Base>
class CMeshBufferList : public Base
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

    std::uint32_t getMeshBufferCount() const override { return static_cast<std::uint32_t>(m_buffers.size()); }
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    /// Replaces the map, then the material, of entry `index`; nothing when out of range.
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    void setBoundingBox(const core::aabbox3d<float>& box) override { m_boundingBox = box; }

protected:
    /// No buffers; the box (−1, −1, −1)–(1, 1, 1).
    template <class... Args>
    explicit CMeshBufferList(Args&&... args)
        : Base(std::forward<Args>(args)...), m_boundingBox(-1, -1, -1, 1, 1, 1)
    {
    }

    std::vector<SBuffer, core::SAllocator<SBuffer, 0>> m_buffers;
    core::aabbox3d<float> m_boundingBox;
};

} // namespace scene
} // namespace vitrel
