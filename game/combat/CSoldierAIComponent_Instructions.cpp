#include "game/combat/CSoldierAIComponent.h"

void CSoldierAIComponent::SA_ProcessScriptInstruction(int instruction, int parameter)
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::SA_ProcessScriptInstruction(instruction, parameter);
}

void CSoldierAIComponent::ApproachTarget(bool run)
{
    // TEMP_PLACEHOLDER
    (void)run;
}

void CSoldierAIComponent::GetNewPosition(vitrel::core::vector3d<float>& point, bool shortStep)
{
    // TEMP_PLACEHOLDER
    (void)point;
    (void)shortStep;
}
