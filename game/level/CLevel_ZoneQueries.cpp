// The level's services that walk its zones: finding objects and spawn points by id, gathering the
// spawn points for the random choice, following a segment from zone to zone through the portals,
// and the ray and sight tests that split their segment along that walk.
#include "game/level/CLevel.h"

#include "game/level/CCollisionManager.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/mp/MpManager.h"

#include <limits>

namespace
{

/// The match's distances from `position` to the nearest enemy and friend of `teamNumber`; without
/// a match nobody is near.
void matchClosestEnemyAndFriend(int teamNumber, const vitrel::core::vector3d<float>& position,
                                float& enemyDistance, float& friendDistance)
{
    enemyDistance = std::numeric_limits<float>::max();
    friendDistance = std::numeric_limits<float>::max();
    if (MpManager::Singleton)
        MpManager::Singleton->MP_GetClosestEnemyAndFriendDistTo(teamNumber, position, friendDistance,
                                                                enemyDistance);
}

} // namespace

CGameObject* CLevel::FindObjectInRoom(int id, IZone* zone) const
{
    return zone != nullptr ? zone->FindObject(id) : nullptr;
}

CGameObject* CLevel::FindObjectInRooms(int id) const
{
    if (m_zonesManager == nullptr)
        return nullptr;
    for (CZone* zone : m_zonesManager->GetZones())
        if (CGameObject* object = zone->FindObject(id))
            return object;
    return nullptr;
}

CSpawnPointObject* CLevel::FindSpawnPointInRooms(int id) const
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

int CLevel::GetRandomSpawnPoint(int teamNumber, bool anyDistance)
{
    return GetRandomSpawnPoint(GatherSpawnCandidates(), teamNumber, anyDistance, &matchClosestEnemyAndFriend);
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

// ---- Ray and sight tests ----

bool CLevel::RayCollision(const vitrel::core::vector3d<float>& start,
                          const vitrel::core::vector3d<float>& end, vitrel::core::vector3d<float>& hitPoint,
                          vitrel::core::triangle3d<float>& hitTriangle, ECollisionTypes& type,
                          bool visibleOnly, bool cullBackFaces)
{
    if (m_collisionManager == nullptr)
    {
        hitPoint = end;
        type = ECT_NotSet;
        return false;
    }
    return m_collisionManager->CollideRayWithWorld(start, end, hitPoint, hitTriangle, type, visibleOnly,
                                                   cullBackFaces);
}

bool CLevel::CollisionCheck(const vitrel::core::vector3d<float>& start, IZone* zone,
                            const vitrel::core::vector3d<float>& end, vitrel::core::vector3d<float>& hitPoint,
                            vitrel::core::triangle3d<float>& hitTriangle, ECollisionTypes& type,
                            bool visibleOnly)
{
    if (m_collisionManager == nullptr)
    {
        hitPoint = end;
        type = ECT_NotSet;
        return false;
    }
    std::vector<CZone*> zones;
    std::vector<vitrel::core::vector3d<float>> points;
    // Only the zones the segment passes through are tested; without a zone (or from a meta zone,
    // which has no portals of its own) the whole world is.
    if (FollowSegmentThroughZones(start, zone, end, zones, points) != nullptr)
        return m_collisionManager->CollideRayWithZones(start, end, hitPoint, hitTriangle, type, visibleOnly,
                                                       zones, points, true);
    return m_collisionManager->CollideRayWithWorld(start, end, hitPoint, hitTriangle, type, visibleOnly,
                                                   true);
}

bool CLevel::CollisionCheck(const vitrel::core::vector3d<float>& start, IZone* zone,
                            const vitrel::core::vector3d<float>& end, vitrel::core::vector3d<float>& hitPoint)
{
    vitrel::core::triangle3d<float> triangle;
    ECollisionTypes type = ECT_NotSet;
    return CollisionCheck(start, zone, end, hitPoint, triangle, type, false);
}

bool CLevel::VisibilityCheck(const vitrel::core::vector3d<float>& start, IZone* startZone,
                             const vitrel::core::vector3d<float>& end, IZone* endZone, bool visibleOnly,
                             bool cullBackFaces)
{
    vitrel::core::vector3d<float> point;
    vitrel::core::triangle3d<float> triangle;
    ECollisionTypes type = ECT_NotSet;
    if (m_collisionManager == nullptr)
        return true;
    auto* to = dynamic_cast<CZone*>(endZone);
    if (to != nullptr && !to->IsMetaZone())
    {
        std::vector<CZone*> zones;
        std::vector<vitrel::core::vector3d<float>> points;
        if (CZone* reached = FollowSegmentThroughZones(start, startZone, end, zones, points))
        {
            // The segment ends in another zone than the target's: a wall or a closed portal lies
            // between them.
            if (reached != to)
                return false;
            return !m_collisionManager->CollideRayWithZones(start, end, point, triangle, type, visibleOnly,
                                                            zones, points, cullBackFaces);
        }
    }
    return !m_collisionManager->CollideRayWithWorld(start, end, point, triangle, type, visibleOnly,
                                                    cullBackFaces);
}
