/*
 * Loads 19 floats, then 3 ints, as two arrays whose elements are told apart only by index.
 */
#include "game/objects/CComponentRemotePlayerComponent.h"

#include "game/objects/CRecordReader.h"

bool CComponentRemotePlayerComponent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentRemotePlayerComponent");
    reader.Read(m_floats);
    reader.Read(m_ints);
    return reader.Ok();
}
