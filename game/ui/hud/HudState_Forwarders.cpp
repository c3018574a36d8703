/*
 * Passes HUD calls on to the child objects that do the work: the crosshair, the radar, the pickup
 * and multiplayer notices and the hints. The children are used without a null test, so they must
 * exist before a call arrives. Arguments go through as given, except where a method converts or
 * masks them.
 */
#include "game/ui/hud/HudState.h"

#include "game/mp/MpManager.h"
#include "game/ui/hud/CrosshairManager.h"
#include "game/ui/hud/MPNotifier.h"
#include "game/ui/hud/PickableNotifier.h"
#include "game/ui/hud/UIHint.h"

namespace Menus
{
void HudState::ShowCrosshair(bool show)
{
    m_crosshair->ShowCrosshair(show);
}

// The number is cast to the enum with no range check, so the caller must pass a value that
// ECrosshairType defines.
void HudState::SetCrosshairType(int type)
{
    m_crosshair->SetCrosshairType(static_cast<CrosshairManager::ECrosshairType>(type));
}

void HudState::SetCrosshairColorTransform(unsigned multiply, unsigned add)
{
    m_crosshair->SetCrosshairColorTransform(multiply, add);
}

void HudState::SetCrosshairScale(float scale)
{
    m_crosshair->SetCrosshairScale(scale);
}

void HudState::SetCrosshairPosition(int x, int y)
{
    m_crosshair->SetCrosshairPosition(x, y);
}

void HudState::ShowHitIndicator(const vitrel::core::vector3d<float>& position)
{
    m_crosshair->ShowHitIndicator(position);
}

void HudState::SetTargetObjective(vitrel::core::vector3d<float> position)
{
    m_radar->SetObjective(position);
}

void HudState::AddRadarTarget(CGameObject* target)
{
    m_radar->AddTarget(target);
}

void HudState::RemoveRadarTarget(CGameObject* target)
{
    m_radar->RemoveTarget(target);
}

void HudState::ClearRadarTargets()
{
    m_radar->ClearTargets();
}

void HudState::PickNotify(int kind, int amount)
{
    m_pickableNotifier->PickNotify(kind, amount);
}

void HudState::ShowUIHint(int id, bool show)
{
    m_uiHints->ShowUIHint(id, show);
}

// Unlike the other notifier calls here, this one is dropped outside a multiplayer game.
void HudState::ShowKillerInfo()
{
    if (MpManager::InMultiplayerGame())
        m_mpNotifier->ShowKillerInfo();
}

void HudState::AddKillNotification(int killerId, int victimId, int weaponId, bool headshot)
{
    m_mpNotifier->AddKillNotification(killerId, victimId, weaponId, headshot);
}

// Only the low four bits of the flags reach the notifier: 0x13 arrives as 0x3.
void HudState::AddXPNotification(int experience, int flags)
{
    m_mpNotifier->AddXPNotification(experience, flags & 0xF);
}

void HudState::AddNotification(int playerId, int kind)
{
    m_mpNotifier->AddNotification(playerId, kind);
}
} // namespace Menus
