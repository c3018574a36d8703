#include "app/GS_InGameConnectionLost.h"

#include "app/AppTracking.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/MpProfile.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/FlashManager.h"

#include <climits>
#include <string>

namespace
{

constexpr char kConfirmDialog[] = "ConfrimForActionMenuState";
/// Usage event of a match left for a lost connection, and its last detail.
constexpr int kTrackConnectionLost = 2613;
constexpr int kTrackConnectionLostDetail = 2618;
/// Lobby state while leaving a room, and the state to return to afterwards.
constexpr int kLobbyLeavingRoom = 18;
constexpr int kLobbyReturnState = 3;

/// `total` + `match`, held within the int range (the totals come from the saved profile).
int AddCounter(int total, int match)
{
    const long long sum = static_cast<long long>(total) + match;
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

/// The local player's experience, kills and deaths of the match and the achievements' multiplayer
/// headshot count go into the multiplayer profile, which is saved.
void SaveMatchToProfile(const MpManager* mp)
{
    MpProfile* profile = MpProfile::Singleton;
    if (!profile)
        return;
    if (const MpPlayer* player = mp ? mp->GetLocalMpPlayer() : nullptr)
    {
        profile->m_iExperience = player->m_experience;
        profile->m_iKills = AddCounter(profile->m_iKills, player->m_kills);
        profile->m_iDeaths = AddCounter(profile->m_iDeaths, player->m_deaths);
    }
    if (const CTrophyManager* trophies =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr)
    {
        int headshots = 0;
        int wonTypes = 0;
        trophies->SaveMp(headshots, wonTypes);
        profile->m_iHeadshots = headshots;
    }
    profile->SaveProfile(false);
}

} // namespace

int GS_InGameConnectionLost::Create()
{
    m_updateCount = 0;
    MpManager* mp = MpManager::Singleton;
    if (mp && mp->IsOnline())
    {
        if (CLobbySkin* lobby = ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr)
        {
            lobby->SetOnlineState(kLobbyLeavingRoom, kLobbyReturnState);
            lobby->IsHandleEventLeaveRoom();
        }
        mp->m_stillInRoom = false;
    }
    SaveMatchToProfile(mp);
    APP_TrackLevelEvent(kTrackConnectionLost, -1, mp ? mp->m_map : -1, mp ? mp->m_transportKind : 0,
                        kTrackConnectionLostDetail);

    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_iMenuReturnTarget = 0;
    if (mp)
        mp->m_transportKind = 0;
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->StopAllSounds(100);

    // A dialog already showing (another notice, or a question the player had open) is replaced.
    FlashManager* ui = FlashManager::GetInstance();
    if (ui->GetDepth() > 0 && ui->GetCurrentMenuName().find(kConfirmDialog) != std::string::npos)
        ui->PopMenu();
    ui->PushMenu(kConfirmDialog, false);
    if (Menus::ConfrimForActionMenuState* dialog = ui->ConfrimForActionMenu())
    {
        dialog->SetConfirmActionType(m_modalType);
        dialog->ShowConfirmText();
    }
    return 1;
}

void GS_InGameConnectionLost::Release()
{
    if (QoroSoundManager* sound = QoroSoundManager::Singleton)
    {
        sound->Play("sfx_dealer_int_wrong_answer", vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
        if (!MpManager::InMultiplayerGame())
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
