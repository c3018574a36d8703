#pragma once

#include "engine/scene/CMeshBufferList.h"

namespace vitrel
{
namespace scene
{

extern template class CMeshBufferList<IMesh>;

/// The static mesh: buffers in drawing order, each with an optional material and vertex-attribute
/// map, and one box. Starts with a reference count of 0 for the first intrusive pointer.
class CMesh : public CMeshBufferList<IMesh>
{
public:
    /// No buffers; the box (−1, −1, −1)–(1, 1, 1).
    CMesh();
    ~CMesh() override;

    boost::intrusive_ptr<IMesh> clone() const override;

    /// Appends the entry; nothing for a null buffer. The box is left as it is.
    void addMeshBuffer(const boost::intrusive_ptr<CMeshBuffer>& buffer,
                       const boost::intrusive_ptr<video::CMaterial>& material,
                       const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map);
    /// The box of every buffer's vertex range, merged; all zeros without buffers.
    void recalculateBoundingBox();
    /// Releases every entry and frees the array; the box keeps its value.
    void clear();
};

} // namespace scene
} // namespace vitrel
