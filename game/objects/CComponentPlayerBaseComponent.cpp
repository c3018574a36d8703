/*
 * Loads two floats, a rate per second and then a delay in milliseconds, without converting either.
 */
#include "game/objects/CComponentPlayerBaseComponent.h"

#include "game/objects/CRecordReader.h"

bool CComponentPlayerBaseComponent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentPlayerBaseComponent");
    reader.Read(m_healthPerSecond);
    reader.Read(m_delay);
    return reader.Ok();
}
