// The level's side of its object pools.
#include "game/level/CLevel.h"

void CLevel::UpdatePools(int dt)
{
    ILevelPool::Update(dt);
}

void CLevel::ResetPools()
{
    ILevelPool::Reset();
}
