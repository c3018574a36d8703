#include "game/combat/CSoldierAIComponent.h"

bool CSoldierAIComponent::ChooseCover()
{
    // TEMP_PLACEHOLDER
    return false;
}

void CSoldierAIComponent::ReserveCover(CCoverPoint* point)
{
    // TEMP_PLACEHOLDER
    LeaveCurrentCover();
    cover = point;
}

void CSoldierAIComponent::LeaveCurrentCover()
{
    // TEMP_PLACEHOLDER
    cover = nullptr;
    timeInCover = 0;
    inCover = false;
}

bool CSoldierAIComponent::CheckCoverIsSafe(CCoverPoint* point)
{
    // TEMP_PLACEHOLDER
    return point != nullptr;
}

bool CSoldierAIComponent::CheckCoverIsBehind(CCoverPoint* point)
{
    // TEMP_PLACEHOLDER
    return point == nullptr;
}

bool CSoldierAIComponent::IsNearCover(CCoverPoint* point)
{
    // TEMP_PLACEHOLDER
    return false;
}

bool CSoldierAIComponent::CheckCanJumpToCover(CCoverPoint* point)
{
    // TEMP_PLACEHOLDER
    return false;
}
