/*
 * Loads a jump zone's settings, a flag and then the camera switch budget.
 */
#include "game/objects/CComponentJumpZone.h"

#include "game/objects/CRecordReader.h"

bool CComponentJumpZone::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentJumpZone");
    reader.Read(m_flag);
    reader.Read(m_cameraSwitches);
    return reader.Ok();
}
