#include "game/level/CLevel.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoundServices.h"

#include <algorithm>

namespace
{

// The letterbox bars move in and out over this many ms.
constexpr int kLetterboxMs = 200;
// Height in pixels of each letterbox bar when fully in.
constexpr float kLetterboxHeight = 20.0f;
// The HUD widget of the skip button.
constexpr int kSkipButton = 10;

} // namespace

void CLevel::ShowAllControls(bool show)
{
    IHudServices* hud = IHudServices::Get();
    if (hud == nullptr)
        return;
    if (show)
        hud->HudShowAll();
    else
        hud->HudHideAll();
}

void CLevel::StartCinematicEffect(int ms)
{
    m_cinematicTarget = 1.0f;
    m_cinematicTime = ms;
}

void CLevel::EndCinematicEffect(int ms)
{
    m_cinematicTarget = 0.0f;
    m_cinematicTime = ms;
}

void CLevel::UpdateCinematcTimer(int elapsedMs)
{
    if (m_cinematicTime <= 0)
    {
        m_cinematicFactor = m_cinematicTarget;
        return;
    }
    const float step = static_cast<float>(elapsedMs) / static_cast<float>(m_cinematicTime);
    if (m_cinematicFactor < m_cinematicTarget)
        m_cinematicFactor = std::min(m_cinematicFactor + step, m_cinematicTarget);
    else
        m_cinematicFactor = std::max(m_cinematicFactor - step, m_cinematicTarget);
}

int CLevel::GetCinematicLineHeight() const
{
    return static_cast<int>(kLetterboxHeight * m_cinematicFactor);
}

int CLevel::GetCinematicAlpha() const
{
    return static_cast<int>((1.0f - m_cinematicFactor) * 255.0f);
}

void CLevel::StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter, bool showSkip)
{
    IHudServices* hud = IHudServices::Get();
    if (m_sniperZoom && hud)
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
}

void CLevel::SkipCinematic()
{
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->SkipCinematic();
    if (ISoundServices* sound = ISoundServices::Get())
        sound->OnSkipCinematic();
}
