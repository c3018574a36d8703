#include "game/level/CLevel.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/TEMP_c69b_services.h"

namespace
{

// The letterbox bars move in and out over this many ms.
constexpr int kLetterboxMs = 200;

} // namespace

void CLevel::StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter, bool showSkip)
{
    TEMP_c69b_ICinematicHud* hud = TEMP_c69b_ICinematicHud::Get();
    if (TEMP_c69b_ICinematicSound* sound = TEMP_c69b_ICinematicSound::Get())
        sound->OnStartCinematic();
    if (TEMP_c69b_ICinematicPlayer* player = TEMP_c69b_ICinematicPlayer::Get())
        player->StartCinematic(direction, parameter);
    if (hud)
    {
        hud->ShowAllControls(false);
        hud->StartCinematicEffect(kLetterboxMs);
        hud->ShowCrosshair(false);
        if (showSkip)
            hud->ShowSkipButton(true);
    }
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartCinematic();
    if (hud)
        hud->HideTextHint();
}

void CLevel::EndCinematic(bool showControls)
{
    TEMP_c69b_ICinematicHud* hud = TEMP_c69b_ICinematicHud::Get();
    TEMP_c69b_ICinematicPlayer* player = TEMP_c69b_ICinematicPlayer::Get();
    if (TEMP_c69b_ICinematicSound* sound = TEMP_c69b_ICinematicSound::Get())
        sound->OnStopCinematic();
    if (player)
        player->EndCinematic();
    if (hud)
    {
        if (showControls)
            hud->ShowAllControls(true);
        hud->EndCinematicEffect(kLetterboxMs);
        if (player && player->IsCurrentWeaponSniper())
            hud->EnterSniperMode();
        else
            hud->ShowCrosshair(true);
        hud->ShowSkipButton(false);
    }
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->EndCinematic();
    if (hud)
        hud->HideTextHint();
}

void CLevel::SkipCinematic()
{
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->SkipCinematic();
    if (TEMP_c69b_ICinematicSound* sound = TEMP_c69b_ICinematicSound::Get())
        sound->OnSkipCinematic();
}
