/*
 * Loads the enemy list before the two integers, which start only where its last element ends.
 */
#include "game/objects/CContainerWave.h"

#include "game/objects/CRecordReader.h"

bool CContainerWave::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerWave");
    reader.ReadList(m_enemies);
    reader.Read(m_value1);
    reader.Read(m_value2);
    return reader.Ok();
}
