/*
 * Reads one primary weapon choice, the template id ahead of its cumulative weight.
 */
#include "game/objects/CContainerPrimaryWeapon.h"

#include "game/objects/CRecordReader.h"

bool CContainerPrimaryWeapon::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerPrimaryWeapon");
    reader.Read(m_weapon);
    reader.Read(m_weight);
    return reader.Ok();
}
