/*
 * Loads one jump; the clip name comes before two floats, at least 2+4+4 = 10 bytes.
 */
#include "game/objects/CContainerJump.h"

#include "game/objects/CRecordReader.h"

bool CContainerJump::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerJump");
    reader.Read(m_animation);
    reader.Read(m_trajectory);
    reader.Read(m_speed);
    return reader.Ok();
}
