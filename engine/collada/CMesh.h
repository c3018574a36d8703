#pragma once

#include "engine/collada/IMesh.h"
#include "engine/scene/CMeshBufferList.h"

namespace vitrel
{

extern template class scene::CMeshBufferList<collada::IMesh>;

namespace collada
{

struct SBufferConfig;
struct SGeometry;

/// The static mesh of one geometry record: one drawable buffer per primitive group, in record
/// order, each with the material and vertex-attribute map the database binds to it. With
/// sharing, each group's buffer is kept in the record's run-time slot and every later mesh of
/// the geometry from the same loaded file draws that same buffer.
class CMesh : public scene::CMeshBufferList<IMesh>
{
public:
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
    int getType() const override { return 0; }
};

} // namespace collada
} // namespace vitrel
