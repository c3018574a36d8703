/*
 * Reads one meta zone entry, which consists of a zone number alone.
 */
#include "game/objects/CContainerMetaZone.h"

#include "game/objects/CRecordReader.h"

bool CContainerMetaZone::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerMetaZone");
    reader.Read(m_zone);
    return reader.Ok();
}
