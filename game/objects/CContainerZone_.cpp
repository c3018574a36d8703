/*
 * Reads a zone record's one field, `m_zone`, through a `CRecordReader`.
 */
#include "game/objects/CContainerZone_.h"

#include "game/objects/CRecordReader.h"

bool CContainerZone_::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerZone_");
    reader.Read(m_zone);
    return reader.Ok();
}
