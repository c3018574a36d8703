#include "game/level/CZonesManager.h"

#include "game/objects/ILevelServices.h"

CZonesManager* CZonesManager::Singleton = nullptr;

CZonesManager::CZonesManager()
{
    Singleton = this;
}

CZonesManager::~CZonesManager()
{
    if (Singleton == this)
        Singleton = nullptr;
}

void CZonesManager::UpdateVisibility(const vitrel::scene::SViewFrustum* cameraFrustum)
{
    if (!cameraFrustum)
        return;
    ++m_visibilityUpdates;
    // Zones, portals and their frustum lists come with the level's zone records; without zones no
    // zone is visible and no frustum list is set.
}

CGameObject* CZonesManager::FindObject(int id)
{
    ILevelServices* level = ILevelServices::Get();
    return level != nullptr ? level->FindObject(id) : nullptr;
}

void CZonesManager::TeleportInZone(IZone* zone)
{
    m_currentZone = zone;
}
