#include "game/actors/PlayerComponent.h"

#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"

// TEMP_PLACEHOLDER: damage, death, spawning and saves are being written.

void PlayerComponent::ReceiveDamage(const CDamage&) {}
void PlayerComponent::SendHelpCall() {}
void PlayerComponent::PlayHurtSound() {}
void PlayerComponent::PlayDeathSound() {}
void PlayerComponent::StartDeath() {}
bool PlayerComponent::DeathFinished() const { return false; }
void PlayerComponent::UpdateMultiplayerDeath() {}
void PlayerComponent::SpawnPlayer() {}
void PlayerComponent::Respawn() {}
bool PlayerComponent::SaveGame(CSpawnPointObject*) { return false; }
void PlayerComponent::SaveSave(CMemoryStream*) {}
void PlayerComponent::SaveLoad(CMemoryStream*) {}

void PlayerComponent::StartCinematic(const vitrel::core::vector3d<float>&, float)
{
    if (watchingCinematic)
        return;
    if (IHudServices* hud = IHudServices::Get())
        hud->HudSetCrouching(false, true);
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get(); bulletTime && bulletTime->IsActive())
        bulletTime->Deactivate();
    watchingCinematic = true;
    SetState(PLAYER_STATE_CINEMATIC);
    ResetControls();
}

void PlayerComponent::EndCinematic()
{
    watchingCinematic = false;
    SetState(PLAYER_STATE_NORMAL);
    ResetControls();
    aimYawOffset = 0.0f;
}

void PlayerComponent::BeforeReload() {}
