#include "game/objects/CComponentAwareness.h"

#include "game/objects/CRecordReader.h"

bool CComponentAwareness::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentAwareness");
    reader.Read(m_calmViewDistance);
    reader.Read(m_calmViewAngle);
    reader.Read(m_alertViewDistance);
    reader.Read(m_alertViewAngle);
    reader.Read(m_nearDistance);
    reader.Read(m_range);
    reader.Read(m_meleeRange);
    reader.Read(m_eyeHeight);
    reader.Read(m_value);
    return reader.Ok();
}
