// Level operations that the frame calls and that come with the spawn points' scripts and the
// in-game menu.
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"

#include <string>

namespace
{

/// The player state in which the pause menu gives the camera back its field of view, and the HUD
/// buttons it shows again then (stance, sprint).
constexpr int kPlayerStateDive = 4;
constexpr int kStanceButton = 13;
constexpr int kSprintButton = 15;

} // namespace

void CLevel::RunPendingSpawnScript()
{
    CSpawnPointObject* spawnPoint = FindSpawnPointInRooms(m_pendingSpawnScriptId);
    m_pendingSpawnScriptId = 0;
    if (spawnPoint)
        spawnPoint->SpawnedHere();
}

void CLevel::OpenIngameMenu()
{
    EnableControls(false);
    HideFingerSlideTrace();

    // In a match the match's music stops while the menu is open.
    if (MpManager::InMultiplayerGame())
        MpManager::Singleton->MP_StopMusic();

    // The dive narrows the view; the pause menu gives it back.
    IPlayerServices::SPlayerView view;
    IPlayerServices* players = IPlayerServices::Get();
    if (players && players->ReadPlayer(m_player, view) && view.State == kPlayerStateDive)
    {
        if (ILevelSystems* systems = ILevelSystems::Get())
            systems->RestoreCameraFov(m_gameCamera);
        if (IHudServices* hud = IHudServices::Get())
        {
            hud->SetButtonVisible(kStanceButton, true);
            hud->SetButtonVisible(kSprintButton, true);
        }
    }

    // Over the summary screen and the confirmation box the pause menu does not open.
    IHudServices* hud = IHudServices::Get();
    const std::string menu = hud ? hud->GetCurrentMenuName() : std::string();
    if (menu == "IgmSummaryScreen" || menu == "ConfrimForActionMenuState")
        return;
    LEVEL_PushIngameMenu();
}
