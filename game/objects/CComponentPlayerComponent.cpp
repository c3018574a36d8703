/*
 * Loads the local player's settings, single values mixed with arrays of 3, 10 and 3 elements.
 */
#include "game/objects/CComponentPlayerComponent.h"

#include "game/objects/CRecordReader.h"

bool CComponentPlayerComponent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentPlayerComponent");
    reader.Read(m_name);
    reader.Read(m_values1);
    reader.Read(m_jumpHeight);
    reader.Read(m_multiplayerJumpHeight);
    // Stored exactly as read; the 0.0001 scale is not applied here.
    reader.Read(m_value);
    reader.Read(m_explosionPush);
    reader.Read(m_values2);
    reader.Read(m_values3);
    return reader.Ok();
}
