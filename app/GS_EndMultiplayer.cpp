#include "app/GS_EndMultiplayer.h"

#include "app/AppPlatform.h"
#include "app/AppTracking.h"
#include "app/Application.h"
#include "engine/core/IDevice.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"
#include "game/shop/CGameSettings.h"
#include "game/sound/QoroSoundManager.h"

#include <algorithm>

namespace
{

constexpr int kFadeMs = 3000;
constexpr int kInputLockMs = 350;
constexpr unsigned kTouchPress = 4;
constexpr unsigned kTouchMove = 5;
/// Usage event of a finished match.
constexpr int kTrackMatchEnd = 1950;

CLobbySkin* Lobby()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr;
}

// One channel `f` of the way from `from` to `to`, clamped to a byte.
std::uint32_t Blend(std::uint32_t from, std::uint32_t to, float f)
{
    const float value = static_cast<float>(from) + f * (static_cast<float>(to) - static_cast<float>(from));
    return static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, value)));
}

} // namespace

int GS_EndMultiplayer::Create()
{
    MpManager* mp = MpManager::Singleton;
    // Every sound stops, but the map's outro goes on from where it is.
    if (QoroSoundManager* sound = QoroSoundManager::Singleton)
    {
        const char* outro = mp ? mp->MP_GetOutroMusic() : nullptr;
        const float cursor = outro ? sound->GetPlayCursor(outro) : 0.0f;
        sound->StopAllSounds(100);
        if (outro)
        {
            sound->Play(outro, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
            sound->SetPlayCursor(outro, cursor);
        }
    }
    if (CLevel* level = CLevel::GetLevel())
        level->StopPostEffect(false, -1);
    const bool online = mp && mp->IsOnline();
    m_timer = online ? 10000 : kFadeMs;
    m_bLeaderboardDone = false;
    m_bReadyToLeave = false;
    // The lobby forgets the match's game server and asks to put the player back into the room.
    if (online)
        if (CLobbySkin* lobby = Lobby())
            lobby->OnMPGameOver();
    FlashManager* ui = FlashManager::GetInstance();
    if (Menus::HudState* hud = ui->GetHud())
    {
        hud->ShowCrosshair(false);
        hud->HideAll();
        hud->HideTextHint();
    }
    // The match is folded into the player's statistics once, whichever way the end was reached.
    if (mp && !mp->m_bStatisticsRecorded)
        mp->MP_UpdatePlayerStatistics();
    APP_TrackLevelEvent(kTrackMatchEnd, -1, mp ? mp->m_map : -1, mp ? mp->m_transportKind : 0, -1);
    if (GlobalEventManager* events = GlobalEventManager::Singleton)
    {
        events->attach(kTouchPress, this);
        events->attach(kTouchMove, this);
    }
    ui->PushMenu("MpInGameMenu", false);
    // A match without a time limit ends on the map's intro track.
    if (mp && mp->m_timeLimit <= 0)
        mp->MP_PlayMusic(1);
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bEndOfMatchShown = true;
    m_inputLockMs = kInputLockMs;
    return 1;
}

void GS_EndMultiplayer::Release()
{
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bEndOfMatchShown = false;
    if (GlobalEventManager* events = GlobalEventManager::Singleton)
    {
        events->detach(kTouchMove, this);
        events->detach(kTouchPress, this);
    }
    m_inputLockMs = kInputLockMs;
}

void GS_EndMultiplayer::Update()
{
    const int step = Application::GetInstance()->m_frameMs;
    if (m_inputLockMs >= 0)
        m_inputLockMs -= step;
    if (m_timer <= 0)
        return;
    m_timer -= step;
    MpManager* mp = MpManager::Singleton;
    if (!mp || !mp->IsOnline())
        return;
    CLobbySkin* lobby = Lobby();
    if (!m_bReadyToLeave && lobby)
    {
        // The match's leaderboard upload has to finish (request state 1 or 3) before the player
        // may stay in the room. Without a leaderboard there is nothing to wait for.
        const ZentraLeaderBoard* board =
            ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
        const int boardState = board ? board->getLeaderboardState() : 1;
        if (boardState == 1 || boardState == 3)
            m_bLeaderboardDone = true;
        if (m_bLeaderboardDone && lobby->GetOnlineState() == 13 && lobby->m_OnlineSubState == 0)
            m_bReadyToLeave = true;
    }
    if (m_timer > 0)
        return;
    if (m_bReadyToLeave)
        mp->m_stillInRoom = true;
    else if (lobby)
    {
        lobby->SetOnlineState(LOBBY_LEAVE_ROOM, LOBBY_IDLE);
        lobby->IsHandleEventLeaveRoom();
    }
}

void GS_EndMultiplayer::Render()
{
    if (gxGameState* below = GetParent(0))
        below->Render();
    vitrel::IDevice* device = Application::GetInstance()->GetDevice();
    vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    const float t = std::min(1.0f, std::max(0.0f, static_cast<float>(m_timer) / kFadeMs));
    const float f = 1.0f - t;
    const vitrel::video::SColor colour(Blend(m_overlayFrom.getRed(), m_overlayTo.getRed(), f),
                                       Blend(m_overlayFrom.getGreen(), m_overlayTo.getGreen(), f),
                                       Blend(m_overlayFrom.getBlue(), m_overlayTo.getBlue(), f),
                                       Blend(m_overlayFrom.getAlpha(), m_overlayTo.getAlpha(), f));
    driver->beginScene2D();
    Application::DrawRectangle(colour, vitrel::core::rect<int>(0, 0, g_ScreenW, g_ScreenH));
    driver->endScene2D();
}
