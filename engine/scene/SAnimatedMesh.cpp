/*
 * Keeps an animation as a list of whole meshes, one per frame, and answers buffer and material
 * queries from the first of them. Adding a frame does not touch the bounding box, so a caller who
 * adds several has to recompute it afterwards. An empty list is valid: queries then give 0 or
 * null, and setting a material does nothing.
 */
#include "engine/scene/SAnimatedMesh.h"

#include "engine/video/CMeshBuffer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"

namespace vitrel
{
namespace scene
{

SAnimatedMesh::SAnimatedMesh(const boost::intrusive_ptr<IMesh>& mesh, E_ANIMATED_MESH_TYPE type)
    : IAnimatedMesh(0), m_type(type)
{
    addMesh(mesh);
    recalculateBoundingBox();
}

SAnimatedMesh::~SAnimatedMesh() = default;

// Builds an empty mesh and copies the pointer list, so both objects share the frame meshes and a
// later change inside a frame shows in both. The box is copied rather than recomputed because
// setBoundingBox may have replaced the computed one.
boost::intrusive_ptr<IMesh> SAnimatedMesh::clone() const
{
    boost::intrusive_ptr<SAnimatedMesh> copy(new SAnimatedMesh(nullptr, m_type));
    copy->m_meshes = m_meshes;
    copy->m_boundingBox = m_boundingBox;
    return copy;
}

std::uint32_t SAnimatedMesh::getMeshBufferCount() const
{
    return m_meshes.empty() ? 0 : m_meshes[0]->getMeshBufferCount();
}

boost::intrusive_ptr<CMeshBuffer> SAnimatedMesh::getMeshBuffer(std::uint32_t index) const
{
    return m_meshes.empty() ? nullptr : m_meshes[0]->getMeshBuffer(index);
}

boost::intrusive_ptr<video::CMaterial> SAnimatedMesh::getMaterial(std::uint32_t index) const
{
    return m_meshes.empty() ? nullptr : m_meshes[0]->getMaterial(index);
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
SAnimatedMesh::getMaterialVertexAttributeMap(std::uint32_t index) const
{
    return m_meshes.empty() ? nullptr : m_meshes[0]->getMaterialVertexAttributeMap(index);
}

void SAnimatedMesh::setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                                const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (!m_meshes.empty())
        m_meshes[0]->setMaterial(index, material, map);
}

boost::intrusive_ptr<IMesh> SAnimatedMesh::getMesh(std::int32_t frame, std::int32_t, std::int32_t,
                                                   std::int32_t)
{
    if (frame < 0 || static_cast<std::size_t>(frame) >= m_meshes.size())
        return nullptr;
    return m_meshes[static_cast<std::size_t>(frame)];
}

void SAnimatedMesh::addMesh(const boost::intrusive_ptr<IMesh>& mesh)
{
    if (mesh)
        m_meshes.push_back(mesh);
}

void SAnimatedMesh::recalculateBoundingBox()
{
    m_boundingBox = core::aabbox3d<float>(0, 0, 0, 0, 0, 0);
    if (m_meshes.empty())
        return;
    // Starts from a real frame, since merging into the zero box would pull the origin in: a lone
    // box from 5 to 6 would become 0 to 6.
    m_boundingBox = m_meshes[0]->getBoundingBox();
    for (std::size_t i = 1; i < m_meshes.size(); ++i)
        m_boundingBox.addInternalBox(m_meshes[i]->getBoundingBox());
}

} // namespace scene
} // namespace vitrel
