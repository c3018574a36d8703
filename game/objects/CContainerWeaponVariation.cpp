/*
 * Loads the primary list, then the secondary; each has its own count, so either may be empty.
 */
#include "game/objects/CContainerWeaponVariation.h"

#include "game/objects/CRecordReader.h"

bool CContainerWeaponVariation::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerWeaponVariation");
    reader.ReadList(m_primary);
    reader.ReadList(m_secondary);
    return reader.Ok();
}
