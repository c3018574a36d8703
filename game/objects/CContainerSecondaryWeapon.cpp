/*
 * Reads one secondary weapon choice; its two integers follow the same layout as a primary one.
 */
#include "game/objects/CContainerSecondaryWeapon.h"

#include "game/objects/CRecordReader.h"

bool CContainerSecondaryWeapon::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSecondaryWeapon");
    reader.Read(m_weapon);
    reader.Read(m_weight);
    return reader.Ok();
}
