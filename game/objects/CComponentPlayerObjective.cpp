/*
 * Loads an objective's start flag, successor and reach distance; the successor stays an object id
 * and is not looked up here.
 */
#include "game/objects/CComponentPlayerObjective.h"

#include "game/objects/CRecordReader.h"

bool CComponentPlayerObjective::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentPlayerObjective");
    reader.Read(m_current);
    reader.Read(m_nextObjective);
    reader.Read(m_radius);
    return reader.Ok();
}
