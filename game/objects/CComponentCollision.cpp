/*
 * Restores a collision record from the stream; the triangle count comes last, directly ahead of
 * the triangles it announces.
 */
#include "game/objects/CComponentCollision.h"

#include "game/objects/CRecordReader.h"

bool CComponentCollision::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentCollision");
    reader.Read(m_static);
    reader.Read(m_enabled);
    reader.Read(m_option);
    reader.Read(m_name);
    reader.ReadList(m_links);
    reader.Read(m_triangleCount);
    return reader.Ok();
}
