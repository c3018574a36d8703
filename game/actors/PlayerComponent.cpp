#include "game/actors/PlayerComponent.h"

#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"

// TEMP_PLACEHOLDER: life cycle, states and events are being written.

PlayerComponent::PlayerComponent(CGameObject* owner) : IComponent(owner), CPlayerControl(owner) {}

PlayerComponent::~PlayerComponent() = default;

void PlayerComponent::OnEvent(int, const void*) {}
void PlayerComponent::Load(CMemoryStream*) {}
void PlayerComponent::Init() {}
void PlayerComponent::ReInit() {}
void PlayerComponent::ResetComponent() {}
void PlayerComponent::Enable(bool on) { IComponent::Enable(on); }

void PlayerComponent::SetState(int s)
{
    previousState = state;
    state = s;
}

void PlayerComponent::EnableMinigame(bool) {}
void PlayerComponent::ForceAnimWalk(bool) {}
void PlayerComponent::ForceWalk(bool on) { forcedWalk = on; }
void PlayerComponent::SetCommonAnim(const char*, bool) {}
void PlayerComponent::SetSprinting(bool on, bool) { sprinting = on; }
void PlayerComponent::SetAutoSprint(bool on) { autoSprint = on; }
void PlayerComponent::ForceReleaseButtons() {}

bool PlayerComponent::IsCrouching() const
{
    IHudServices* hud = IHudServices::Get();
    return hud && hud->HudIsCrouching();
}

bool PlayerComponent::IsMoving() const
{
    return controlVelocity.X != 0.0f || controlVelocity.Y != 0.0f || controlVelocity.Z != 0.0f;
}

void PlayerComponent::UpdateTimers(int dt)
{
    if (spawnProtectionTimer > 0)
        spawnProtectionTimer -= dt;
    if (aimTimer > 0)
        aimTimer -= dt;
}

void PlayerComponent::LeaveState(int) {}
void PlayerComponent::EnterState(int) {}
void PlayerComponent::OnAnimationEvent(const char*) {}
