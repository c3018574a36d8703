/*
 * Loads a surface type and its counted sound list; without sounds it takes 4+4 = 8 bytes.
 */
#include "game/objects/CContainerSoundsForSurfaces.h"

#include "game/objects/CRecordReader.h"

bool CContainerSoundsForSurfaces::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSoundsForSurfaces");
    reader.Read(m_surface);
    reader.ReadList(m_sounds);
    return reader.Ok();
}
