/*
 * Loads one hit body; with an empty bone name the fixed-size fields and string prefix add up to
 * 8+24+8+2+4 = 46 bytes.
 */
#include "game/objects/CContainerCapsule.h"

#include "game/objects/CRecordReader.h"

bool CContainerCapsule::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerCapsule");
    reader.Read(m_length);
    reader.Read(m_radius);
    reader.Read(m_offset);
    reader.Read(m_rotation);
    reader.Read(m_mpDamageFactor);
    reader.Read(m_spDamageFactor);
    reader.Read(m_boneName);
    reader.Read(m_bodySet);
    return reader.Ok();
}
