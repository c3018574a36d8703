// The level's services for gameplay: finding objects, replicated object ids of a multiplayer
// server, projecting world points onto the screen, choosing spawn points, and the level's flow
// (ending, failing, restarting and leaving it).
#include "engine/video/IRenderTarget.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelCheckpoint.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"

#include <cmath>

namespace
{

/// The last index of the campaign's levels: the level after it is the credits.
constexpr int kLastCampaignLevel = 11;
/// The HUD's pause button and its hidden state.
constexpr int kPauseButton = 2;
constexpr int kButtonHidden = 4;
/// Sounds fade out over this many ms when a level ends, except in the level that keeps them.
constexpr int kEndLevelSoundFadeMs = 100;
constexpr const char* kLevelKeepingSounds = "us_level_004.lvc";
constexpr const char* kFinalBattleLevel = "final_battle.lvc";

/// The saved progress's zone group becomes `group` and is saved.
void storeProgressZoneGroup(int group)
{
    if (ILevelCheckpoint* checkpoint = ILevelCheckpoint::Get())
        checkpoint->StoreZoneGroup(group);
}

/// The friend distance every spawn point away from enemies keeps.
constexpr int kMinFriendSpawnDistance = 300;

/// The viewport of the driver's current render target; the whole screen without one.
vitrel::core::rect<int> currentViewport()
{
    if (vitrel::video::IVideoDriver* driver = LEVEL_GetVideoDriver())
        if (vitrel::video::IRenderTarget* target = driver->getCurrentRenderTarget())
            return target->getViewport();
    return vitrel::core::rect<int>(0, 0, LEVEL_GetScreenWidth(), LEVEL_GetScreenHeight());
}

bool suitsTeam(const CLevel::SSpawnCandidate& candidate, int teamNumber)
{
    if (teamNumber == 0)
        return true;
    return teamNumber == 1 ? candidate.forCops : !candidate.forCops;
}

} // namespace

const float CLevel::MIN_ENEMY_SPAWN_DISTANCE[4] = {2500.0f, 1500.0f, 700.0f, 300.0f};

// ---- Replicated objects ----

int CLevel::AddReplicatedObject()
{
    const int id = m_nextReplicatedObjectId;
    m_nextReplicatedObjectId = id + 1 > kLastReplicatedObjectId ? kFirstReplicatedObjectId : id + 1;
    // Ages are measured on the shell's wall clock, so time spent in the background counts.
    m_replicatedObjects.push_front(SReplicatedObject{id, MP_GetTime()});
    return id;
}

void CLevel::RemoveReplicatedObjectFromQueue(int id)
{
    for (auto it = m_replicatedObjects.begin(); it != m_replicatedObjects.end(); ++it)
        if (it->id == id)
        {
            m_replicatedObjects.erase(it);
            return;
        }
}

void CLevel::UpdateReplicatedObjects()
{
    const int now = MP_GetTime();
    while (!m_replicatedObjects.empty())
    {
        const SReplicatedObject oldest = m_replicatedObjects.back();
        if (now - oldest.creationTime <= kReplicatedObjectLifetime)
            return;
        // The entry comes off before it is handed over: the match's pick-up message removes the
        // object for everybody and its pickable may or may not take it off the queue, and an
        // entry left behind would be handed over again and again.
        m_replicatedObjects.pop_back();
        if (MpManager::Singleton)
            MpManager::Singleton->MP_AddPickUpItemMessage(-1, oldest.id);
    }
}

// ---- Projection ----

bool CLevel::GetScreenCoordinatesFrom3DPosition(const vitrel::core::vector3d<float>& p, int& x, int& y)
{
    x = -1;
    y = -1;
    ILevelPresentation* presentation = ILevelPresentation::Get();
    vitrel::core::CMatrix4<float> m;
    vitrel::core::vector3d<float> cameraPosition;
    if (!presentation || !presentation->GetActiveCamera(m, cameraPosition))
        return false;

    const vitrel::core::rect<int> viewport = currentViewport();
    const int hw =
        static_cast<int>(static_cast<float>(viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X) * 0.5f);
    const int hh =
        static_cast<int>(static_cast<float>(viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y) * 0.5f);

    const float qx = p.X * m.M[0] + p.Y * m.M[4] + p.Z * m.M[8] + m.M[12];
    const float qy = p.X * m.M[1] + p.Y * m.M[5] + p.Z * m.M[9] + m.M[13];
    const float qw = p.X * m.M[3] + p.Y * m.M[7] + p.Z * m.M[11] + m.M[15];
    if (qw < 0.0f)
        return false;
    const float inverseW = qw == 0.0f ? 1.0f : 1.0f / qw;

    const float sx = static_cast<float>(hw) + std::floor(0.5f + static_cast<float>(hw) * qx * inverseW);
    const float sy = static_cast<float>(hh) - std::floor(0.5f + static_cast<float>(hh) * qy * inverseW);
    const float scale = LEVEL_GetDeviceScaleFactor();
    x = static_cast<int>(sx / scale);
    y = static_cast<int>(sy / scale);
    return true;
}

// ---- Spawn points ----

void CLevel::GetSpawnPointAtADistance(const std::vector<SSpawnCandidate>& candidates, int teamNumber,
                                      int minEnemy, int minFriend, std::vector<int>& ids,
                                      ClosestEnemyAndFriendFn distances)
{
    for (const SSpawnCandidate& candidate : candidates)
    {
        float enemy = 3.4028235e38f;
        float friendDistance = 3.4028235e38f;
        if (distances)
            distances(teamNumber, candidate.position, enemy, friendDistance);
        if (enemy >= static_cast<float>(minEnemy) && friendDistance >= static_cast<float>(minFriend))
            ids.push_back(candidate.id);
    }
}

int CLevel::GetRandomSpawnPoint(const std::vector<SSpawnCandidate>& candidates, int teamNumber,
                                bool anyDistance, ClosestEnemyAndFriendFn distances)
{
    std::vector<int> ids;
    if (anyDistance)
    {
        for (const SSpawnCandidate& candidate : candidates)
            if (suitsTeam(candidate, teamNumber))
                ids.push_back(candidate.id);
    }
    else
    {
        for (int i = 0; i < 4 && ids.empty(); ++i)
            GetSpawnPointAtADistance(candidates, teamNumber, static_cast<int>(MIN_ENEMY_SPAWN_DISTANCE[i]),
                                     kMinFriendSpawnDistance, ids, distances);
    }
    // Without a candidate there is nothing to index: no spawn point.
    if (ids.empty())
        return -1;
    const int index = random(0, static_cast<int>(ids.size()));
    return ids[static_cast<std::size_t>(index)];
}

// ---- Level flow ----

void CLevel::ProecessEndLevelRequest()
{
    if (!m_bEndLevelRequest)
        return;
    m_bEndLevelRequest = false;

    if (m_fileName != kLevelKeepingSounds)
        if (ISoundServices* sound = ISoundServices::Get())
            sound->StopAllSounds(kEndLevelSoundFadeMs);
    if (IHudServices* hud = IHudServices::Get())
        hud->HudShowCrosshair(false);
    m_fingerSlideTrace.Reset();
    // The summary or the failure screen takes the touches from here on: a finger still on the
    // move stick or the sprint button would otherwise keep the player going under it, its release
    // never reaching the HUD.
    EnableControls(false);

    // Nobody acts on their own any more once the level has ended.
    if (ILevelSystems* systems = ILevelSystems::Get())
        if (m_zonesManager)
            for (CZone* zone : m_zonesManager->GetZones())
                for (CGameObject* object : zone->GetObjects())
                    systems->EnableAutomat(object, false);

    if (!m_bEndLevelSuccess)
    {
        LEVEL_OnLevelFailed();
        FailLevel();
        return;
    }
    LEVEL_OnLevelWon(m_fileName == kFinalBattleLevel);
}

void CLevel::FailLevel()
{
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HasHud())
            hud->HudSetButtonState(kPauseButton, kButtonHidden);
    LEVEL_PushMissionFailed();
}

void CLevel::RestartLevel(bool fromCheckpoint)
{
    if (!fromCheckpoint)
    {
        LEVEL_DeleteSaveGame();
        storeProgressZoneGroup(0);
        m_objectiveMessageId = -1;
    }
    SetZoneGroup(LEVEL_GetProgressZoneGroup(), true, false);
    LEVEL_PushIngameLoading(1, fromCheckpoint ? m_playerStartSpawnPointId : m_levelStartSpawnPointId);
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HudIsCrouching())
            hud->HudToggleCrouching();
}

void CLevel::StartNextLevel()
{
    const int index = LEVEL_GetLevelIndexSP(m_fileName.c_str());
    if (MpManager::InMultiplayerGame() || index == -1)
    {
        QuitToMainMenu(false);
        return;
    }
    LEVEL_DeleteSaveGame();
    const SLevelInfo* next = index >= 0 ? GetLevelInfoSP(index + 1) : nullptr;
    if (index + 1 > kLastCampaignLevel || index < 0 || !next)
    {
        // After the last level of the campaign come the credits.
        storeProgressZoneGroup(0);
        LEVEL_ShowCredits();
        QuitToMainMenu(true);
        return;
    }
    LEVEL_StartSinglePlayerLevel(index + 1, next->fileName);
}

void CLevel::QuitToMainMenu(bool resetFrontEnd)
{
    LEVEL_QuitToMainMenu(resetFrontEnd);
}
