#include "game/combat/CSoldierAIComponent.h"

Structs::SA_State* CSoldierAIComponent::SA_CreateStateData(int type, CMemoryStream* stream)
{
    // TEMP_PLACEHOLDER
    return CStateAutomatComponent::SA_CreateStateData(type, stream);
}

StateAutomat::State* CSoldierAIComponent::SA_CreateState(StateAutomat& automat, const Structs::SA_State& tpl)
{
    // TEMP_PLACEHOLDER
    return CStateAutomatComponent::SA_CreateState(automat, tpl);
}

int CSoldierAIComponent::SA_CheckCondition(const StateAutomat::State& state, int condition)
{
    // TEMP_PLACEHOLDER
    return CStateAutomatComponent::SA_CheckCondition(state, condition);
}

void CSoldierAIComponent::SA_OnFocusGain(StateAutomat::State& state)
{
    CStateAutomatComponent::SA_OnFocusGain(state);
}

void CSoldierAIComponent::SA_OnUpdate(StateAutomat::State& state, int elapsedMs)
{
    CStateAutomatComponent::SA_OnUpdate(state, elapsedMs);
}

void CSoldierAIComponent::SA_OnFocusLost(StateAutomat::State& state)
{
    CStateAutomatComponent::SA_OnFocusLost(state);
}
