/*
 * Builds a drawable mesh from a geometry record. The constructor checks the record, then takes
 * each group's buffer from the file's run-time slot or creates it, and finally copies the recorded
 * box. Clones go through the copy constructor and share the buffers instead of building new ones.
 */
#include "engine/collada/CMesh.h"

#include "engine/collada/CResFile.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/SGeometry.h"
#include "engine/core/matrix4.h"
#include "engine/scene/CMeshBufferList_Impl.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{

template class scene::CMeshBufferList<collada::IMesh>;

namespace collada
{

void IMesh::setTransform(video::IVideoDriver* driver, const core::CMatrix4<float>& matrix)
{
    driver->setTransform(video::ETS_WORLD, matrix);
}

CMesh::CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const SGeometry& geometry,
             const SBufferConfig& vertexConfig, const SBufferConfig& indexConfig, bool shareBuffers)
    : CMeshBufferList(database)
{
    setObjectID(geometry.Id.c_str());
    CResFile* resFile = database.getResFile();
    // Leaving here keeps the id already set, but no entries and no recorded box.
    if (!resFile || !checkMesh(resFile->getFile(), geometry))
        return;
    res::File& file = resFile->getFile();
    SMesh& mesh = *geometry.Mesh.get();
    const std::uint32_t count = mesh.getGroupCount();
    if (count != 0)
        m_buffers.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SMeshBuffer& group = mesh.Groups.get()[i];
        boost::intrusive_ptr<scene::CMeshBuffer> buffer;
        if (shareBuffers)
            buffer = file.getObject(group.MeshBuffer);
        if (!buffer && driver && checkMeshGroup(file, geometry, i))
            buffer.reset(new scene::CMeshBuffer(driver, file, mesh, i, vertexConfig, indexConfig), false);
        // A null buffer is pushed too, so that entry i still belongs to group i.
        m_buffers.push_back(SBuffer{buffer, nullptr, nullptr});
        // Fills the slot only while it is empty, so a buffer that was found there is not stored
        // again.
        if (shareBuffers && buffer && !file.getObject(group.MeshBuffer))
            file.setObject(group.MeshBuffer, buffer.get());
    }
    m_boundingBox =
        core::aabbox3d<float>(mesh.Min[0], mesh.Min[1], mesh.Min[2], mesh.Max[0], mesh.Max[1], mesh.Max[2]);
}

CMesh::CMesh(const CMesh& other) : CMeshBufferList(other.m_database)
{
    m_buffers = other.m_buffers;
    m_boundingBox = other.m_boundingBox;
}

CMesh::~CMesh() = default;

boost::intrusive_ptr<scene::IMesh> CMesh::clone() const
{
    return boost::intrusive_ptr<scene::IMesh>(new CMesh(*this));
}

} // namespace collada
} // namespace vitrel
