/*
 * Reads one hit stage: the threshold, then two strings, at least 4+2+2 = 8 bytes.
 */
#include "game/objects/CContainerHitProperty.h"

#include "game/objects/CRecordReader.h"

bool CContainerHitProperty::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerHitProperty");
    reader.Read(m_threshold);
    reader.Read(m_hitAnimation);
    reader.Read(m_hitSound);
    return reader.Ok();
}
