/*
 * Holds a static mesh's buffers and the box around them. Adding a buffer leaves the box alone, so
 * recalculateBoundingBox has to follow once the buffers are in place.
 */
#include "engine/scene/CMesh.h"

#include "engine/scene/CMeshBufferList_Impl.h"

namespace vitrel
{
namespace scene
{

template class CMeshBufferList<IMesh>;

CMesh::CMesh() : CMeshBufferList(0) {}

CMesh::~CMesh()
{
    clear();
}

boost::intrusive_ptr<IMesh> CMesh::clone() const
{
    boost::intrusive_ptr<CMesh> copy(new CMesh());
    // Copies the pointers, not what they point to: both meshes share buffers, materials and maps,
    // while later calls to addMeshBuffer or setMaterial affect one mesh only.
    copy->m_buffers = m_buffers;
    copy->m_boundingBox = m_boundingBox;
    return copy;
}

void CMesh::addMeshBuffer(const boost::intrusive_ptr<CMeshBuffer>& buffer,
                          const boost::intrusive_ptr<video::CMaterial>& material,
                          const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (!buffer)
        return;
    m_buffers.push_back(SBuffer{buffer, material, map});
}

void CMesh::recalculateBoundingBox()
{
    if (m_buffers.empty())
    {
        m_boundingBox = core::aabbox3d<float>(0, 0, 0, 0, 0, 0);
        return;
    }
    for (std::size_t i = 0; i < m_buffers.size(); ++i)
    {
        const CMeshBuffer& buffer = *m_buffers[i].MeshBuffer;
        const video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
        core::aabbox3d<float> box(0, 0, 0, 0, 0, 0);
        if (buffer.getVertexStreams())
            buffer.getVertexStreams()->computeBoundingBox(primitives.VertexStart, primitives.VertexEnd, box);
        // The first box replaces the old value; merging it instead would keep the previous box,
        // such as the initial -1 to 1, inside the result.
        if (i == 0)
            m_boundingBox = box;
        else
            m_boundingBox.addInternalBox(box);
    }
}

void CMesh::clear()
{
    // Each entry releases its map, then its material, then its buffer (members in reverse order).
    decltype(m_buffers)().swap(m_buffers);
}

} // namespace scene
} // namespace vitrel
