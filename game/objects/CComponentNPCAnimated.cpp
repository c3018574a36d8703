/*
 * Loads the character's animation files as one list of CContainerAnimFile entries.
 */
#include "game/objects/CComponentNPCAnimated.h"

#include "game/objects/CRecordReader.h"

bool CComponentNPCAnimated::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentNPCAnimated");
    reader.ReadList(m_files);
    return reader.Ok();
}
