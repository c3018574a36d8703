#pragma once

#include "engine/collada/IMesh.h"
#include "engine/core/SAllocator.h"

#include <vector>

namespace vitrel
{
namespace collada
{

struct SBufferConfig;
struct SGeometry;

/// The static mesh of one geometry record: one drawable buffer per primitive group, in record
/// order, each with the material and vertex-attribute map the database binds to it. With
/// sharing, each group's buffer is kept in the record's run-time slot and every later mesh of
/// the geometry from the same loaded file draws that same buffer.
class CMesh : public IMesh
{
public:
    /// One entry; each pointer holds one reference.
    struct SBuffer
    {
        boost::intrusive_ptr<scene::CMeshBuffer> Buffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
    };

    /// Builds one entry per group of `geometry`'s mesh (a record of `database`'s file) with no
    /// material. A group whose records fail the checks gets a null buffer (logged); a mesh record
    /// that fails them gives no entries. The box is the record's.
    CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const SGeometry& geometry,
          const SBufferConfig& vertexConfig, const SBufferConfig& indexConfig, bool shareBuffers);
    /// Shares every buffer, material and map of `other` and copies its box; empty id, no buffer
    /// ready.
    CMesh(const CMesh& other);
    ~CMesh() override;

    CMesh& operator=(const CMesh&) = delete;

    boost::intrusive_ptr<scene::IMesh> clone() const override;
    std::uint32_t getMeshBufferCount() const override { return static_cast<std::uint32_t>(m_buffers.size()); }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    void setBoundingBox(const core::aabbox3d<float>& box) override { m_boundingBox = box; }
    int getType() const override { return 0; }

private:
    std::vector<SBuffer, core::SAllocator<SBuffer, 0>> m_buffers;
    core::aabbox3d<float> m_boundingBox;
};

} // namespace collada
} // namespace vitrel
