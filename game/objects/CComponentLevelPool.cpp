/*
 * Loads the level's pool descriptions, a record holding one list.
 */
#include "game/objects/CComponentLevelPool.h"

#include "game/objects/CRecordReader.h"

bool CComponentLevelPool::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentLevelPool");
    reader.ReadList(m_pools);
    return reader.Ok();
}
