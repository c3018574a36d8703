/*
 * Loads the fire-trail AI record, one float followed by two integers.
 */
#include "game/objects/CComponentFireTrailAI.h"

#include "game/objects/CRecordReader.h"

bool CComponentFireTrailAI::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentFireTrailAI");
    reader.Read(m_value);
    reader.Read(m_value1);
    reader.Read(m_value2);
    return reader.Ok();
}
