/*
 * Loads an actor's group membership, a record of one integer id.
 */
#include "game/objects/CComponentEnemyGroup.h"

#include "game/objects/CRecordReader.h"

bool CComponentEnemyGroup::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentEnemyGroup");
    reader.Read(m_groupId);
    return reader.Ok();
}
