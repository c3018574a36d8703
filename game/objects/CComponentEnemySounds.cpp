/*
 * Loads an enemy's voice settings, the sound group first and then a flag.
 */
#include "game/objects/CComponentEnemySounds.h"

#include "game/objects/CRecordReader.h"

bool CComponentEnemySounds::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentEnemySounds");
    reader.Read(m_soundGroup);
    reader.Read(m_flag);
    return reader.Ok();
}
