#include "game/level/CZonesManager.h"

#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"

#include <algorithm>

CZonesManager* CZonesManager::Singleton = nullptr;

CZonesManager::CZonesManager()
{
    Singleton = this;
}

CZonesManager::~CZonesManager()
{
    for (CZone* zone : m_zones)
        delete zone;
    m_zones.clear();
    for (CZonePortal* portal : m_portals)
        delete portal;
    m_portals.clear();
    if (Singleton == this)
        Singleton = nullptr;
}

void CZonesManager::AddZone(CZone* zone)
{
    m_zones.push_back(zone);
}

void CZonesManager::AddPortal(CZonePortal* portal)
{
    m_portals.push_back(portal);
}

void CZonesManager::RemoveGlobalObject(CGameObject* object)
{
    auto found = std::find(m_globalObjects.begin(), m_globalObjects.end(), object);
    if (found != m_globalObjects.end())
        m_globalObjects.erase(found);
}

CZone* CZonesManager::FindZone(int id) const
{
    for (CZone* zone : m_zones)
        if (zone->GetZoneId() == id)
            return zone;
    return nullptr;
}

int CZonesManager::FindZoneIndex(int id) const
{
    for (std::size_t i = 0; i < m_zones.size(); ++i)
        if (m_zones[i]->GetZoneId() == id)
            return static_cast<int>(i);
    return -1;
}

CZonePortal* CZonesManager::FindPortal(int id) const
{
    for (CZonePortal* portal : m_portals)
        if (portal->GetId() == id)
            return portal;
    return nullptr;
}

CWayPointObject* CZonesManager::FindWayPoint(int id) const
{
    for (CZone* zone : m_zones)
        if (CWayPointObject* waypoint = zone->GetWayPoint(id))
            return waypoint;
    return nullptr;
}

CGameObject* CZonesManager::FindObject(int id)
{
    for (CZone* zone : m_zones)
        if (CGameObject* object = zone->FindObject(id))
            return object;
    return nullptr;
}

void CZonesManager::UpdateVisibility(const vitrel::scene::SViewFrustum* cameraFrustum)
{
    if (!cameraFrustum)
        return;
    ++m_visibilityUpdates;
    // Portal tracing comes with the zones' scene nodes; until then no zone is marked visible.
}

void CZonesManager::TeleportInZone(IZone* zone)
{
    m_currentZone = zone;
}
