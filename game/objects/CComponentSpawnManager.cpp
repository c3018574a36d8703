/*
 * Loads a list of integers through Read, then the waves, which are container entries, through
 * ReadList.
 */
#include "game/objects/CComponentSpawnManager.h"

#include "game/objects/CRecordReader.h"

bool CComponentSpawnManager::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentSpawnManager");
    reader.Read(m_values);
    reader.ReadList(m_waves);
    return reader.Ok();
}
