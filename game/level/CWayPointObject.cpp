/*
 * Reads a waypoint's record and links the waypoint to its successor, looking in the given zone
 * first and then through the zones manager.
 */
#include "game/level/CWayPointObject.h"

#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"

bool CWayPointObject::Create(CMemoryStream* stream)
{
    return Load(stream);
}

void CWayPointObject::Init(CZone* zone)
{
    m_isEnabled = m_enabled;
    m_nextWaypoint = zone != nullptr ? zone->GetWayPoint(m_next) : nullptr;
    if (m_nextWaypoint == nullptr && m_next >= 0 && CZonesManager::Singleton != nullptr)
        m_nextWaypoint = CZonesManager::Singleton->FindWayPoint(m_next);
}
