// The level's side of its object pools.
#include "game/level/CLevel.h"

#include "game/objects/CComponentLevelPool.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObjectManager.h"

namespace
{
/// The library object whose pool component a level's pools record may ask for.
constexpr int kLibraryPoolsObject = 13598;
constexpr int kLevelPoolComponent = 56;
} // namespace

void CLevel::ApplyPoolsRecord(const std::vector<CContainerPool>& entries, bool useLibraryPools)
{
    SetPoolObjectManager(m_gameObjectManager);
    if (useLibraryPools && m_gameObjectManager != nullptr)
        ILevelPool::Load(static_cast<const CComponentLevelPool*>(
            m_gameObjectManager->GetComponentTemplateFromObject(kLibraryPoolsObject, kLevelPoolComponent)));
    ILevelPool::Load(entries);
    InitPools();
}

void CLevel::UpdatePools(int dt)
{
    ILevelPool::Update(dt);
}

void CLevel::ResetPools()
{
    ILevelPool::Reset();
}
