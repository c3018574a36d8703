#include "game/actors/PlayerComponent.h"

// TEMP_PLACEHOLDER: the frame update is being written.

void PlayerComponent::Update(int dt) { UpdateTimers(dt); }
bool PlayerComponent::UpdateNormal(int) { return true; }
void PlayerComponent::UpdateMinigame(int) {}
