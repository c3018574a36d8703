/*
 * Loads the list of zone numbers, which is the record's only field.
 */
#include "game/objects/CComponentMetaZone.h"

#include "game/objects/CRecordReader.h"

bool CComponentMetaZone::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentMetaZone");
    reader.Read(m_zones);
    return reader.Ok();
}
