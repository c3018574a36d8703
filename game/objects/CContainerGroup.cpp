/*
 * Loads two separately counted lists, so a group with both empty still takes 4+4 = 8 bytes.
 */
#include "game/objects/CContainerGroup.h"

#include "game/objects/CRecordReader.h"

bool CContainerGroup::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerGroup");
    reader.ReadList(m_zones);
    reader.ReadList(m_metaZones);
    return reader.Ok();
}
