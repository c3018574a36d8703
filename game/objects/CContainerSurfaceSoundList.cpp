/*
 * Reads one footstep sound name, an element of a surface's sound list.
 */
#include "game/objects/CContainerSurfaceSoundList.h"

#include "game/objects/CRecordReader.h"

bool CContainerSurfaceSoundList::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSurfaceSoundList");
    reader.Read(m_name);
    return reader.Ok();
}
