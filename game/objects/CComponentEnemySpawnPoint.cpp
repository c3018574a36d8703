/*
 * Loads a spawn point's conditions, limits and id lists.
 */
#include "game/objects/CComponentEnemySpawnPoint.h"

#include "game/objects/CRecordReader.h"

bool CComponentEnemySpawnPoint::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentEnemySpawnPoint");
    reader.Read(m_checkCameraView);
    reader.Read(m_forceCover);
    reader.Read(m_minPlayerDistance);
    // The total limit precedes the limit on living enemies; both are integers, so their order
    // matters.
    reader.Read(m_maxSpawnCount);
    reader.Read(m_maxAliveCount);
    reader.Read(m_enemyTemplateIds);
    reader.Read(m_spawnDelay);
    reader.Read(m_waypointIds);
    return reader.Ok();
}
