/*
 * Reads a scene file name and an instance count; building the instances happens elsewhere.
 */
#include "game/objects/CContainerSegment.h"

#include "game/objects/CRecordReader.h"

bool CContainerSegment::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSegment");
    reader.Read(m_sceneFile);
    reader.Read(m_instances);
    return reader.Ok();
}
