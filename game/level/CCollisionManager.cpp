#include "game/level/CCollisionManager.h"

CCollisionManager::CCollisionManager()
{
    m_zones.emplace_back();
}

int CCollisionManager::AddCollisionZone()
{
    m_zones.emplace_back();
    return static_cast<int>(m_zones.size()) - 1;
}

int CCollisionManager::GetComponentCount(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_zones.size()))
        return 0;
    return static_cast<int>(m_zones[static_cast<std::size_t>(index)].components.size());
}
