#include "app/GS_InGameConnectionLost.h"

#include "game/mp/MpManager.h"
#include "game/shop/CGameSettings.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashManager.h"

int GS_InGameConnectionLost::Create()
{
    m_updateCount = 0;
    if (MpManager* mp = MpManager::Singleton)
    {
        mp->m_stillInRoom = false;
        mp->m_transportKind = 0;
    }
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_iMenuReturnTarget = 0;
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->StopAllSounds(100);
    return 1;
}

void GS_InGameConnectionLost::Release()
{
    if (QoroSoundManager* sound = QoroSoundManager::Singleton)
    {
        sound->Play("sfx_dealer_int_wrong_answer", vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
        if (!(MpManager::Singleton && MpManager::Singleton->IsMultiplayerGame()))
            sound->ResumeAllSounds();
    }
    FlashManager* ui = FlashManager::GetInstance();
    if (ui->GetDepth() > 0)
        ui->PopMenu();
}

void GS_InGameConnectionLost::Update()
{
    if (m_updateCount != 0)
        return;
    m_updateCount = 1;
    if (gxGameState* below = GetParent(0))
        below->Update();
}

void GS_InGameConnectionLost::Render()
{
    if (gxGameState* below = GetParent(0))
        below->Render();
}
