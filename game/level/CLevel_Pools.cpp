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
    // The object manager the level's records are made by (the level's own unless loading was
    // given another): the pools' templates are looked up in the same library.
    CGameObjectManager* objects = LoadingObjects();
    SetPoolObjectManager(objects);
    if (useLibraryPools && objects != nullptr)
        ILevelPool::Load(static_cast<const CComponentLevelPool*>(
            objects->GetComponentTemplateFromObject(kLibraryPoolsObject, kLevelPoolComponent)));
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
