/*
 * Reads the three integers of an enemy entry as one array, 3×4 = 12 bytes.
 */
#include "game/objects/CContainerEnemy.h"

#include "game/objects/CRecordReader.h"

bool CContainerEnemy::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerEnemy");
    reader.Read(m_values);
    return reader.Ok();
}
