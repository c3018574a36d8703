/*
 * Loads a mesh record: the scene file name, five material flags, then the batch ids as text.
 */
#include "game/objects/CComponentMesh.h"

#include "game/objects/CRecordReader.h"

bool CComponentMesh::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentMesh");
    reader.Read(m_meshFile);
    reader.Read(m_screenTexture);
    reader.Read(m_scrolling);
    // Both fade flags are stored as read; the rule that fade in wins over fade out is not applied
    // here.
    reader.Read(m_fadeIn);
    reader.Read(m_fadeOut);
    reader.Read(m_pointLight);
    reader.Read(m_batchIds);
    return reader.Ok();
}
