/*
 * Runs gameplay frame by frame for both single player and multiplayer. In a match each update
 * checks the connection and takes in messages, then updates the level, then sends commands and
 * positions and looks for the end of the game; a lost connection cuts the update short before the
 * level moves. In single player only the level is updated, with the player's finished death turned
 * into an end request. The level is owned here and deleted on release.
 */
#include "app/GS_Test.h"

#include "app/AppPlaybook.h"
#include "app/Application.h"
#include "app/GS_EndMultiplayer.h"
#include "app/GS_InGameConnectionLost.h"
#include "engine/core/IDevice.h"
#include "engine/os/Printer.h"
#include "engine/video/IVideoDriver.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraManager.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"

namespace
{

MpManager* Match()
{
    MpManager* mp = MpManager::Singleton;
    return mp && mp->IsMultiplayerGame() ? mp : nullptr;
}

CLobbySkin* Lobby()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr;
}

vitrel::video::IVideoDriver* Driver()
{
    vitrel::IDevice* device = Application::GetInstance()->GetDevice();
    return device ? device->getVideoDriver() : nullptr;
}

void PushConnectionLost(int modalType)
{
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, "The match's connection is lost (notice %d)", modalType);
    GS_InGameConnectionLost* state = new GS_InGameConnectionLost();
    state->SetModalType(modalType);
    Application::GetInstance()->PushState(state);
}

} // namespace

int GS_Test::Create()
{
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->ResumeAllSounds();
    MpManager* mp = Match();
    if (!mp)
        return 0;
    // The first update sends this message before it opens the next one, so it has to be
    // initialised here.
    mp->MP_InitCommandsMessage();
    CLobbySkin* lobby = Lobby();
    if (mp->IsServer())
        mp->MP_InitPositionsMessage();
    // A client is told that it joined, unless it is online and its lobby still shows the room.
    else if (!mp->IsOnline() || !lobby || lobby->GetOnlineState() != LOBBY_IN_ROOM)
    {
        if (Menus::HudState* hud = FlashManager::GetInstance()->GetHud())
            hud->AddNotification(0, 0);
    }
    // A lobby connection that dropped while the match was loading ends the match at once.
    if (mp->IsOnline() && lobby && lobby->m_bConnectionDropped)
    {
        PushConnectionLost(24);
        // Cleared once reported, so a later match does not end on the same drop.
        lobby->m_bConnectionDropped = false;
    }
    else
        FlashManager::GetInstance()->PushMenu("IGMWeaponSelectMenu", false);
    return 0;
}

GS_Test::~GS_Test()
{
    // Only one level lives at a time: one that is no longer current was deleted by its successor.
    if (m_level && m_level == CLevel::GetLevel())
        delete m_level;
}

void GS_Test::Release()
{
    delete m_level;
    m_level = nullptr;
    FlashManager::GetInstance()->SetInternalState(2);
    if (vitrel::video::IVideoDriver* driver = Driver())
        driver->removeUnused();
}

void GS_Test::Render()
{
    if (m_level)
        m_level->Render();
    if (vitrel::video::IVideoDriver* driver = Driver())
    {
        driver->beginScene2D();
        driver->endScene2D();
    }
}

bool GS_Test::UpdateMatchConnection()
{
    // Update gets here only after Match found a manager, hence no null test.
    MpManager* mp = MpManager::Singleton;
    CLobbySkin* lobby = Lobby();
    int status = mp->IsOnline() && lobby ? lobby->m_errorID : 0;
    // The network check runs only when the counter stands at its check frame, and its -2 replaces
    // whatever the lobby reported, so even 16464 then leads to notice 24.
    if (m_mpFrameCounter == kNetworkCheckFrame && (mp->IsWiFi() || mp->IsOnline()) &&
        !AppPlaybook::instance()->MP_IsWLanEnabled())
        status = -2;
    if (status == 16464)
    {
        PushConnectionLost(25);
        return false;
    }
    if (status == 40 || status == 41 || status == 50 || status == -2)
    {
        PushConnectionLost(24);
        return false;
    }
    const int step = Application::GetInstance()->m_frameMs;
    mp->MP_Update321GoTimer(step);
    mp->MP_UpdateMusic(step);
    // Messages are read before the level update, and the server synchronises players only after
    // reading them.
    mp->MP_HandleIncomingMessages();
    if (mp->IsServer())
    {
        mp->MP_InitPositionsMessage();
        mp->MP_ServerSyncPlayers();
    }
    return true;
}

void GS_Test::UpdateMatchAfterLevel()
{
    MpManager* mp = MpManager::Singleton;
    // Sending comes before initialising; the other way round the commands collected since the last
    // update would be lost.
    mp->MP_SendCommandsMessage();
    mp->MP_InitCommandsMessage();
    mp->MP_UpdateHealthRegeneration();
    if (mp->IsServer())
        mp->m_bEndOfGame = mp->MP_CheckEndGame();

    const int now = Application::S_GetTime();
    if (now - mp->m_lastPositionSyncTime > MpManager::POSITION_SYNC_INTERVAL)
    {
        // The time is stamped even when a dead client sends nothing, so its next chance comes a
        // full interval later. A client without a local player still sends.
        mp->m_lastPositionSyncTime = now;
        if (mp->IsServer())
            mp->MP_ServerSendPositionsMessage();
        else
        {
            MpPlayer* local = mp->GetLocalMpPlayer();
            if (!(local && local->m_dead))
                mp->MP_ClientSendPositionsMessage();
        }
    }

    if (mp->m_bEndOfGame)
    {
        Application* app = Application::GetInstance();
        gxGameState* top = app->CurrentState();
        if (!(top && top->isKindOf(Application::KIND_END_MULTIPLAYER)))
            app->PushState(new GS_EndMultiplayer());
        mp->m_bEndOfGame = false;
        return;
    }
    mp->MP_UpdatePlayerVisibility();
    // With a limit of 3 the counter climbs from 0 to 4 in four updates and the fifth resets it, so
    // connectivity is refreshed every limit plus 2 updates that get this far.
    if (m_mpFrameCounter <= kConnectivityFrames)
        ++m_mpFrameCounter;
    else
    {
        m_mpFrameCounter = 0;
        mp->UpdateConnectivity();
    }
}

void GS_Test::Update()
{
    const bool multiplayer = Match() != nullptr;
    if (multiplayer && !UpdateMatchConnection())
        return;

    if (!multiplayer && !m_bDeathHandled && m_level)
    {
        PlayerComponent* player = m_level->GetPlayerComponent();
        if (player && player->DeathFinished())
        {
            // Set so that a finished death requests the end of the level once; the request is
            // handled after the level's update in this same call.
            m_bDeathHandled = true;
            m_level->RequestEndLevel(false);
        }
    }

    if (m_level)
        m_level->Update();

    if (!multiplayer)
    {
        if (m_level)
            m_level->ProecessEndLevelRequest();
        return;
    }
    UpdateMatchAfterLevel();
}
