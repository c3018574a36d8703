// The level's services that walk its zones: finding objects and spawn points by id, gathering the
// spawn points for the random choice, and following a segment from zone to zone through the
// portals for the ray and sight tests.
#include "game/level/CLevel.h"

#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"

namespace
{
CLevel::ClosestEnemyAndFriendFn s_closestEnemyAndFriend = nullptr;
} // namespace

CGameObject* CLevel::FindObjectInRoom(int id, IZone* zone)
{
    return zone != nullptr ? zone->FindObject(id) : nullptr;
}

CGameObject* CLevel::FindObjectInRooms(int id)
{
    if (m_zonesManager == nullptr)
        return nullptr;
    for (CZone* zone : m_zonesManager->GetZones())
        if (CGameObject* object = zone->FindObject(id))
            return object;
    return nullptr;
}

CSpawnPointObject* CLevel::FindSpawnPointInRooms(int id)
{
    if (m_zonesManager == nullptr)
        return nullptr;
    for (CZone* zone : m_zonesManager->GetZones())
        if (CSpawnPointObject* spawnPoint = zone->FindSpawnPoint(id))
            return spawnPoint;
    return nullptr;
}

std::vector<CLevel::SSpawnCandidate> CLevel::GatherSpawnCandidates() const
{
    std::vector<SSpawnCandidate> candidates;
    if (m_zonesManager == nullptr)
        return candidates;
    for (CZone* zone : m_zonesManager->GetZones())
        for (CSpawnPointObject* spawnPoint : zone->GetSpawnPoints())
            candidates.push_back(
                SSpawnCandidate{spawnPoint->GetId(), spawnPoint->IsForCops(), spawnPoint->GetPosition()});
    return candidates;
}

void CLevel::SetClosestEnemyAndFriendReader(ClosestEnemyAndFriendFn reader)
{
    s_closestEnemyAndFriend = reader;
}

int CLevel::GetRandomSpawnPoint(int teamNumber, bool anyDistance)
{
    return GetRandomSpawnPoint(GatherSpawnCandidates(), teamNumber, anyDistance, s_closestEnemyAndFriend);
}

CZone* CLevel::FollowSegmentThroughZones(const vitrel::core::vector3d<float>& start, IZone* zone,
                                         const vitrel::core::vector3d<float>& end, std::vector<CZone*>& zones,
                                         std::vector<vitrel::core::vector3d<float>>& points) const
{
    zones.clear();
    points.clear();
    // Every zone of the level is a `CZone`; a meta zone has no portals of its own to follow.
    CZone* from = dynamic_cast<CZone*>(zone);
    if (from == nullptr || from->IsMetaZone())
        return nullptr;
    return from->CheckChangedZone(start, end, zones, points, nullptr);
}
