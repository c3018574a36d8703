#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoundServices.h"

#include <algorithm>

namespace
{

// The letterbox bars move in and out over this many ms.
constexpr int kLetterboxMs = 200;
// The HUD widget of the skip button.
constexpr int kSkipButton = 10;

} // namespace

void CLevel::StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter, bool showSkip)
{
    IHudServices* hud = IHudServices::Get();
    if (m_bSniperZoom && hud)
        hud->HudSniperZoomOut();
    if (ISoundServices* sound = ISoundServices::Get())
        sound->OnStartCinematic();
    if (IPlayerServices* players = IPlayerServices::Get())
        players->StartCinematic(m_player, direction, parameter);
    ShowAllControls(false);
    StartCinematicEffect(kLetterboxMs);
    if (hud)
    {
        hud->HudShowCrosshair(false);
        if (showSkip)
            hud->SetButtonVisible(kSkipButton, true);
    }
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartCinematic();
    if (hud)
        hud->HudHideTextHint();
    // Nothing of the fight goes on during the cinematic: no pick-up billboards, no shots, no hurt
    // effects, and no soldier of the active zones keeps its shooting sound.
    ILevelSystems* systems = ILevelSystems::Get();
    if (systems)
    {
        systems->SetPickupBillboardsVisible(false);
        systems->StopShooting();
    }
    // The player services clear them when the player has a base component.
    if (IPlayerServices* players = IPlayerServices::Get())
        players->ClearHurtEffects(m_player);
    if (systems && m_zonesManager)
        for (CZone* zone : m_zonesManager->GetZones())
            if (zone->GetActiveCount() > 0)
                for (CGameObject* object : zone->GetObjects())
                    systems->StopShootSound(object);
}

void CLevel::EndCinematic(bool showControls)
{
    IHudServices* hud = IHudServices::Get();
    IPlayerServices* players = IPlayerServices::Get();
    if (ISoundServices* sound = ISoundServices::Get())
        sound->OnStopCinematic();
    if (players)
        players->EndCinematic(m_player);
    if (showControls)
        ShowAllControls(true);
    EndCinematicEffect(kLetterboxMs);
    if (hud)
    {
        if (players && players->IsCurrentWeaponSniper(m_player))
            hud->HudEnableSniperMode(true);
        else
            hud->HudShowCrosshair(true);
        hud->SetButtonVisible(kSkipButton, false);
    }
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->EndCinematic();
    if (hud)
        hud->HudHideTextHint();
    if (ILevelSystems* systems = ILevelSystems::Get())
        systems->SetPickupBillboardsVisible(true);
}

void CLevel::SkipCinematic()
{
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->SkipCinematic();
    if (ISoundServices* sound = ISoundServices::Get())
        sound->OnSkipCinematic();
}
