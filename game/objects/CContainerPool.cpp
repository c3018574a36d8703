/*
 * Reads a pool's three integers in the order template, initial count, limit; no object is created
 * here.
 */
#include "game/objects/CContainerPool.h"

#include "game/objects/CRecordReader.h"

bool CContainerPool::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerPool");
    reader.Read(m_templateId);
    reader.Read(m_initialCount);
    reader.Read(m_limit);
    return reader.Ok();
}
