#include "game/level/CWayPointObject.h"

#include "game/level/CZonesManager.h"

bool CWayPointObject::Create(CMemoryStream* stream)
{
    return Load(stream);
}

void CWayPointObject::Init(CZone* zone)
{
    m_isEnabled = m_enabled;
    m_nextWaypoint = nullptr;
    if (m_next >= 0 && CZonesManager::Singleton != nullptr)
        m_nextWaypoint = CZonesManager::Singleton->FindWayPoint(m_next);
}
