/*
 * Shows one of two Flash menus over the state below and takes it away again on release. Create,
 * Release and Update each ask afresh whether a multiplayer match runs: in a match the sounds and
 * the level below go on, outside one both stand still until the menu closes.
 */
#include "app/GS_InGameMenuFlash.h"

#include "game/mp/MpManager.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashManager.h"

namespace
{

void PlayAtOrigin(const char* label)
{
    if (QoroSoundManager* sound = QoroSoundManager::Singleton)
        sound->Play(label, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

} // namespace

int GS_InGameMenuFlash::Create()
{
    FlashManager* ui = FlashManager::GetInstance();
    if (MpManager::InMultiplayerGame())
    {
        ui->PushMenu("MpInGameMenu", false);
    }
    else
    {
        ui->PushMenu("InGameMenuState", false);
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->PauseAllSounds();
    }
    // Started after PauseAllSounds, so that the pause does not catch it.
    PlayAtOrigin("sfx_pause");
    return 1;
}

void GS_InGameMenuFlash::Release()
{
    PlayAtOrigin("sfx_unpause");
    if (!MpManager::InMultiplayerGame() && QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->ResumeAllSounds();
    FlashManager* ui = FlashManager::GetInstance();
    // A menu stack that is already empty is left alone.
    if (ui->GetDepth() > 0)
        ui->PopMenu();
}

void GS_InGameMenuFlash::Update()
{
    // The match goes on under the menu; a single-player level stands still.
    if (MpManager::InMultiplayerGame())
        if (gxGameState* below = GetParent(0))
            below->Update();
}

void GS_InGameMenuFlash::Render()
{
    if (gxGameState* below = GetParent(0))
        below->Render();
}
