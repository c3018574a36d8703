#include "game/level/CLevel.h"

#include "engine/io/CMemoryStream.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/DroppableItemsManager.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/IShopServices.h"
#include "game/objects/RimLight.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IZone.h"

#include <algorithm>
#include <cstdint>

namespace
{

CLevel* s_level = nullptr;

/// Library objects of the level's players and camera.
constexpr int kPlayerTemplate = 13580;
/// Library templates of the local match player and of another player's avatar.
constexpr int kMatchPlayerTemplate = 1004;
constexpr int kRemoteAvatarTemplate = 1002;
constexpr int kDesaturatePostEffect = 6;
// The match players' rim light is dimmed to a fifth of the model's.
constexpr float kAvatarRimLightScale = 0.2f;
// The last field of a player's details as the level registers them.
constexpr int kDetailsReserved = 255;
constexpr int kPlayerTemplateMexicoJungle = 403;
constexpr int kPlayerTemplateNcMission = 404;
constexpr int kCameraTemplate = 13535;
/// Global events the main-menu camera listens to.
constexpr unsigned kCameraEvents[] = {4, 5};
/// The scene update that prepares a freshly loaded scene.
constexpr float kInitialSceneUpdateTime = -123456.0f;
/// HUD buttons hidden after a respawn: the cinematic's skip button and button 11.
constexpr int kSkipButton = 10;
constexpr int kHudButton11 = 11;
/// Top game states over which the letterbox, screen fade and interface are drawn.
constexpr int kStateGameplay = 1;
constexpr int kStateKind19 = 19;

// The model each player index plays in a match.
const char* ModelOfIndex(int index)
{
    static const char* const kModels[] = {"MC.vdae",          "el_diablo.vdae",   "mex_gang_05.vdae",
                                          "zavizuv.vdae",     "mex_gang_04.vdae", "tovarine.vdae",
                                          "mex_gang_02.vdae", "swat_03.vdae",     "mex_gang_05.vdae",
                                          "swat_03.vdae",     "mex_gang_04.vdae", "swat_03.vdae"};
    const int size = static_cast<int>(sizeof kModels / sizeof kModels[0]);
    return index >= 0 && index < size ? kModels[index] : nullptr;
}

/// `current` moved towards `target` by `dt` / `time` without passing it; `time` ≤ 0 jumps.
float stepTowards(float current, float target, int dt, int time)
{
    if (time <= 0)
        return target;
    const float step = static_cast<float>(dt) / static_cast<float>(time);
    if (current < target)
        return std::min(target, current + step);
    return std::max(target, current - step);
}

} // namespace

const CLevel::SConsts CLevel::consts;
bool CLevel::s_bDebugCol = false;
bool CLevel::s_bDebugTrigger = false;
bool CLevel::s_bDebugEntities = false;
bool CLevel::s_bHideInterface = false;
std::vector<int> CLevel::s_iDebugInfoActiveZones;
std::vector<int> CLevel::s_iDebugInfoActiveMetaZones;
int CLevel::s_defaultMaxSpawnedEnemies = 0;

CLevel::CLevel(bool mainMenu) : m_bMainMenu(mainMenu)
{
    ILevelSystems* systems = ILevelSystems::Get();
    if (systems)
        m_weaponManager = systems->CreateWeaponManager();
    if (systems)
        m_pickupManager = systems->CreatePickupManager();
    m_droppableItemsManager = new DroppableItemsManager();
    m_maxSpawnedEnemies = s_defaultMaxSpawnedEnemies;

    // The previous level goes completely before this one makes its managers.
    if (s_level && s_level != this)
        delete s_level;
    s_level = this;
    ILevelServices::Set(this);
    m_gameObjectManager = new CGameObjectManager(systems ? systems->GetFileSystem() : nullptr,
                                                 systems ? systems->GetGlobalRoot() : nullptr);
    if (systems)
        systems->EnsureEnemySounds();

    CSpawnPointObject::startPointSet = false;
    m_dialogTimer = 0;
    m_textHintTimer = 0;

    if (systems)
    {
        systems->CreateAIController();
        systems->CreateScriptHost();
    }
    if (ILevelPresentation* presentation = ILevelPresentation::Get())
        m_postEffects = presentation->CreatePostEffects();
    m_sunFlare = nullptr;

    LEVEL_UpdateGyroscope();
}

CLevel::~CLevel()
{
    ILevelSystems* systems = ILevelSystems::Get();

    // 1. Weapons (their loaded ammunition given back first), post effects.
    if (systems && m_weaponManager)
        systems->DestroyWeaponManager(m_weaponManager);
    m_weaponManager = nullptr;
    if (m_postEffects)
        if (ILevelPresentation* presentation = ILevelPresentation::Get())
            presentation->DestroyPostEffects(m_postEffects);
    m_postEffects = nullptr;

    // 2. The main-menu camera stops listening; a game level ends the match's communication.
    if (m_bMainMenu)
    {
        if (m_cameraObject && GlobalEventManager::Singleton)
            for (auto it = std::rbegin(kCameraEvents); it != std::rend(kCameraEvents); ++it)
                GlobalEventManager::Singleton->detach(*it, m_cameraObject);
    }
    else if (MpManager::Singleton)
        MpManager::Singleton->MP_EndCommunication();

    // 3. The level file, the scene.
    delete m_levelStream;
    m_levelStream = nullptr;
    if (systems)
        systems->ClearScene();

    // 4. Multiplayer players: each leaves its zone and is deleted with its object.
    DeleteMatchPlayers();

    // 5. Player, camera, level properties.
    delete m_player;
    m_player = nullptr;
    m_playerComponent = nullptr;
    if (m_gameCamera && systems && systems->AsGameCamera(m_cameraObject) == m_gameCamera)
        m_gameCamera = nullptr;
    delete m_cameraObject;
    m_cameraObject = nullptr;
    delete m_levelProperties;
    m_levelProperties = nullptr;

    // 6. The script host before the zones: its threads may wait on zone objects.
    if (systems)
        systems->DestroyScriptHost();
    m_skyBoxes.clear();
    delete m_zonesManager;
    m_zonesManager = nullptr;
    // The collision manager goes after the zones.
    delete m_collisionManager;
    m_collisionManager = nullptr;

    // 7. No current level from here on.
    if (s_level == this)
    {
        s_level = nullptr;
        if (ILevelServices::Get() == this)
            ILevelServices::Set(nullptr);
    }
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->ClearEventsFromQueue();
    LEVEL_UnloadLevelStrings();
    if (systems)
        systems->DestroyAIController();

    // 8. The pools, the objects' manager, the active camera.
    Destroy();
    delete m_gameObjectManager;
    m_gameObjectManager = nullptr;
    if (systems)
        systems->ClearActiveCamera();

    // 9. Render resources.
    if (systems)
        systems->ReleaseRenderResources();

    // 10. Bullet time, visibility.
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        bulletTime->Destroy();
    UnloadPVS();

    // 11. The rest of the members. The pickup manager lives until here, so that it still hears of
    // every pickable the zones delete above.
    delete m_droppableItemsManager;
    m_droppableItemsManager = nullptr;
    m_fingerSlideTrace.Reset();
    if (systems && m_pickupManager)
        systems->DestroyPickupManager(m_pickupManager);
    m_pickupManager = nullptr;
}

CLevel* CLevel::GetLevel()
{
    return s_level;
}

void CLevel::Init()
{
    ILevelSystems* systems = ILevelSystems::Get();
    const bool multiplayer = MpManager::InMultiplayerGame();

    delete m_levelStream;
    m_levelStream = nullptr;

    s_defaultMaxSpawnedEnemies = 15;
    m_maxSpawnedEnemies = s_defaultMaxSpawnedEnemies;
    m_spawnedEnemies = 0;
    m_bEnemyShotsFired = false;
    m_objectiveMessageId = -1;
    m_pendingSpawnScriptId = 0;
    m_bDeathCam = true;
    if (systems)
        systems->InitPickups();

    if (!m_bMainMenu && systems)
    {
        systems->WeaponsOnLevelStart();
        if (!multiplayer)
            systems->AddLevelWeapons();
    }

    CreatePlayers(12);

    if (systems)
        systems->UpdateScene(kInitialSceneUpdateTime);

    if (systems)
        systems->ResetAI();
    if (m_zonesManager)
    {
        m_zonesManager->Init();
        // Every zone starts visible and active; the first visibility update hides what is unseen.
        for (CZone* zone : m_zonesManager->GetZones())
            zone->ForceVisible();
    }
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->Init();

    for (int i = 0; i < GetNoPlayers(); ++i)
        if (CGameObject* player = GetPlayerWithIndex(i))
        {
            player->Init(nullptr);
            // Nobody plays an unassigned slot yet: its avatar stays out of the match.
            if (multiplayer && !MpManager::Singleton->MP_IsPlayerAssigned(i))
                player->Enable(false);
        }

    if (m_levelProperties && m_levelProperties->m_debugCollision)
        s_bDebugCol = true;

    if (!m_bMainMenu && !multiplayer)
    {
        LEVEL_LoadCheckPoint();
        if (m_droppableItemsManager)
            m_droppableItemsManager->Init(LEVEL_GetLevelIndexSP(m_fileName.c_str()));
    }

    if (m_bMainMenu)
    {
        if (m_cameraObject && GlobalEventManager::Singleton)
            for (unsigned event : kCameraEvents)
                GlobalEventManager::Singleton->attach(event, m_cameraObject);
    }
    else
    {
        if (IHudServices* hud = IHudServices::Get())
            hud->HudHideTextHint();
        if (systems)
            systems->ClearScriptAnimatedObject();
    }

    if (systems)
        systems->ResetShaker();
}

void CLevel::CreatePlayers(int count)
{
    ILevelSystems* systems = ILevelSystems::Get();
    if (!m_gameObjectManager)
        return;

    MpManager* match = MpManager::Singleton;
    if (!m_bMainMenu && match && match->IsMultiplayerGame())
        CreateMatchPlayers(*match, count);
    else
    {
        int templateId = kPlayerTemplate;
        if (m_fileName == "mexico_jungle.lvc")
            templateId = kPlayerTemplateMexicoJungle;
        else if (m_fileName == "nc_mission_01.lvc")
            templateId = kPlayerTemplateNcMission;
        m_player = m_gameObjectManager->CreateObjectFromLibrary(templateId, nullptr, nullptr);
    }
    m_playerComponent = systems && m_player ? systems->GetPlayerComponent(m_player) : nullptr;
    // A match player was given its index with its spawn point.
    if (systems && m_playerComponent && !(!m_bMainMenu && match && match->IsMultiplayerGame()))
        systems->SetPlayerIndex(m_playerComponent, m_fileName == "mexico_jungle.lvc" ? 2 : 0);
    m_bMeleeDisabled = m_fileName == "ps_02_mission.lvc";
    m_bFinalBattle = m_fileName == "final_battle.lvc";

    // The camera object is a game object made by the camera's library. It is kept before its
    // `Init`, which makes the level's camera the active one and may ask the level for it.
    CGameObject* camera = m_gameObjectManager->CreateObject(kCameraTemplate, nullptr, nullptr);
    m_cameraObject = camera;
    m_gameCamera = systems && camera ? systems->AsGameCamera(camera) : nullptr;
    if (camera)
    {
        camera->Init(nullptr);
        camera->Update(0);
        if (systems && m_player)
            systems->SetCameraTarget(m_gameCamera, m_player, m_player->GetHeight(),
                                     vitrel::core::vector3d<float>(0.0f, 0.0f, 1.0f));
    }
    if (systems && m_playerComponent)
        systems->SetPlayerCamera(m_playerComponent, m_gameCamera);
    if (systems)
        systems->SetWeaponsPlayer(m_player);
}

void CLevel::CreateMatchPlayers(MpManager& match, int count)
{
    ILevelSystems* systems = ILevelSystems::Get();
    if (match.IsServer())
    {
        // The host waits alone until a second player comes.
        StartPostEffect(kDesaturatePostEffect);
        SetEffectDesaturateParams(0.5f);
        match.m_localPlayerIndex = 0;
    }
    for (int index = 0; index < count; ++index)
    {
        const bool local = index == match.m_localPlayerIndex;
        // Outside a team game every player is of team 0, which may start at any spawn point.
        const int team = match.IsTeamGame() ? MpManager::MP_GetInitialTeam(index) : 0;
        MpPlayer* record = new MpPlayer(index, 0);
        record->m_team = team;
        CGameObject* object = m_gameObjectManager->CreateObjectFromLibrary(
            local ? kMatchPlayerTemplate : kRemoteAvatarTemplate, nullptr, ModelOfIndex(index));
        // The record owns its object; the local one is also the level's player.
        record->m_object = object;
        if (local)
        {
            const char* name = nullptr;
            IShopServices* shop = IShopServices::Get();
            if (match.IsOnline())
            {
                name = ZentraManager::Singleton ? ZentraManager::Singleton->GetUserName() : nullptr;
                const ZentraLeaderBoard* board =
                    ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
                record->m_experience = board ? board->getCurrentPlayerLeaderboardXP() : 0;
            }
            else
            {
                name = shop ? shop->GetMpNickname() : nullptr;
                record->m_experience = shop ? shop->GetMpProfileExperience() : 0;
            }
            if (match.IsServer())
                match.MP_AddPlayerDetails(name ? name : "", 0, index, team, kDetailsReserved);
            m_player = object;
            if (object && systems)
            {
                if (PlayerComponent* player = systems->GetPlayerComponent(object))
                    systems->SetMatchPlayer(player, index, GetRandomSpawnPoint(team, true));
            }
        }
        else
        {
            if (object && systems)
                systems->SetRemotePlayer(object, index, GetRandomSpawnPoint(team, true));
            if (match.IsServer())
                match.MP_AddPlayerDetails(nullptr, -1, index, team, kDetailsReserved);
        }
        if (object)
        {
            ScaleRimlightIntensity(object->GetSceneNode(), kAvatarRimLightScale);
            if (!local)
                object->Enable(false);
        }
        match.m_players.push_back(record);
    }
}

void CLevel::DeleteMatchPlayers()
{
    MpManager* match = MpManager::Singleton;
    if (!match)
        return;
    for (MpPlayer* record : match->m_players)
    {
        if (!record)
            continue;
        if (record->m_object)
        {
            if (record->m_object == m_player)
                m_player = nullptr;
            if (IZone* zone = record->m_object->GetZone())
                zone->RemoveObject(record->m_object);
        }
        delete record;
    }
    match->m_players.clear();
}

void CLevel::Update()
{
    ILevelSystems* systems = ILevelSystems::Get();
    const int dt = LEVEL_GetFrameTime();

    m_levelTime += dt;
    // Bullet time advances by the real step and gives the frame's scaled step.
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    const int bt = bulletTime ? bulletTime->Update(dt) : dt;
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->Update(bt);

    while (m_pendingSpawnScriptId > 0)
        RunPendingSpawnScript();

    if (m_screenFadeRemaining > 0)
        m_screenFadeRemaining -= dt;

    if (systems)
        systems->UpdateAI(dt);
    if (m_zonesManager)
        m_zonesManager->Update(bt);
    UpdatePools(bt);

    if (!m_bMainMenu && m_player)
    {
        // The player's moves collide against its own zone, whatever zones are active.
        if (m_collisionManager)
            m_collisionManager->ForceCheckZone(m_player->GetZone());
        m_player->Update(bt);
        if (m_collisionManager)
            m_collisionManager->ForceCheckZone(nullptr);
    }

    if (m_cameraObject)
        m_cameraObject->Update(bt);
    if (!m_bMainMenu && systems)
        systems->UpdateWeapons(bt);

    UpdateLensFlare(bt);
    if (systems)
    {
        systems->UpdatePickups(bt);
        if (!m_bMainMenu)
            systems->UpdateQuickTap(bt);
        systems->UpdateShaker(bt);
        if (!m_bMainMenu)
            systems->UpdateEnemySounds(bt);
    }
    if (!m_bMainMenu)
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Update(bt);

    m_fingerSlideTrace.Update(bt);
    UpdateCinematcTimer(dt);

    // Both message timers count down every frame; one at 0 or below keeps its line hidden, so a
    // message shown for 0 ms or less goes at the next frame.
    m_dialogTimer -= dt;
    if (m_dialogTimer <= 0)
    {
        m_dialogTimer = 0;
        if (IHudServices* hud = IHudServices::Get())
            hud->HudHideDialog();
    }
    m_textHintTimer -= dt;
    if (m_textHintTimer <= 0)
    {
        m_textHintTimer = 0;
        if (IHudServices* hud = IHudServices::Get())
            hud->HudHideTextHint();
    }

    UpdatePostEffect(bt);
    UpdateFadeAlpha(bt);
    UpdateAmbientSounds();

    // Only the server moves the replicated objects; clients take their states from it.
    if (MpManager::InMultiplayerGame() && MpManager::Singleton->IsServer())
        UpdateReplicatedObjects();

    m_lastScaledStep = bt;
}

void CLevel::UpdateSceneManager()
{
    if (ILevelSystems* systems = ILevelSystems::Get())
        systems->UpdateScene(static_cast<float>(m_lastScaledStep));
}

void CLevel::Render()
{
    ILevelSystems* systems = ILevelSystems::Get();
    vitrel::video::IVideoDriver* driver = LEVEL_GetVideoDriver();
    vitrel::video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
    const vitrel::core::rect<int> viewport = target ? target->getViewport() : vitrel::core::rect<int>();

    UpdateSceneManager();
    UpdatePVS();
    if (systems)
        systems->DrawScene();
    RenderDebug();

    if (target)
        target->setViewport(viewport);

    if (driver)
        driver->beginScene2D();
    Render2D();
    if (driver)
        driver->endScene2D();
}

void CLevel::RenderDebug()
{
    if (!s_bDebugEntities)
        return;
    for (int i = 0; i < GetNoPlayers(); ++i)
        if (CGameObject* player = GetPlayerWithIndex(i))
            player->Draw();
    if (m_zonesManager)
        m_zonesManager->Draw();
}

void CLevel::Render2D()
{
    const int width = LEVEL_GetScreenWidth();
    const int height = LEVEL_GetScreenHeight();
    const vitrel::core::rect<int> screen(0, 0, width, height);

    if (m_fadeAlpha > 0.0f)
        LEVEL_DrawRectangle(
            vitrel::video::SColorf(m_fadeRed, m_fadeGreen, m_fadeBlue, m_fadeAlpha).toSColor(), screen);

    const int topState = LEVEL_GetTopStateKind();
    if (topState != kStateGameplay && topState != kStateKind19)
        return;

    const int lineHeight = GetCinematicLineHeight();
    if (lineHeight > 0)
        LEVEL_DrawRectangle(vitrel::video::SColor(0, 0, 0, 255),
                            vitrel::core::rect<int>(0, 0, width, lineHeight));

    if ((m_screenFadeRemaining > 0 && m_screenFadeTotal > 0) || m_screenFadeKind == 2)
    {
        if (m_screenFadeRemaining < 0)
            m_screenFadeRemaining = 0;
        int alpha = 0;
        if (m_screenFadeTotal > 0)
        {
            const int v =
                m_screenFadeKind == 1 ? m_screenFadeRemaining : m_screenFadeTotal - m_screenFadeRemaining;
            alpha = v * 255 / m_screenFadeTotal;
        }
        else
        {
            // A fade of no length has no alpha of its own: kind 2 is black at once, and only a
            // kind-2 fade reaches here without time.
            alpha = 255;
        }
        LEVEL_DrawRectangle(vitrel::video::SColor(0, 0, 0, static_cast<std::uint32_t>(alpha)), screen);
    }

    Render2DInterface(GetCinematicAlpha());

    if (lineHeight > 0)
        LEVEL_DrawRectangle(vitrel::video::SColor(0, 0, 0, 255),
                            vitrel::core::rect<int>(0, height - lineHeight, width, height));

    m_fingerSlideTrace.Draw();
}

void CLevel::Render2DInterface(int alpha)
{
    ILevelSystems* systems = ILevelSystems::Get();
    IHudServices* hud = IHudServices::Get();
    if (systems && hud && hud->HasHud())
        systems->DrawCrosshair(alpha);
}

void CLevel::InitRespawnStep()
{
    m_cinematicTarget = 0.0f;
    m_cinematicTime = 0;
}

void CLevel::RespawnInit()
{
    ILevelSystems* systems = ILevelSystems::Get();

    m_dialogTimer = 0;

    if (m_zonesManager)
        m_zonesManager->Reset();
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->Init();
    Reset();
    if (systems)
        systems->ResetAI();
    if (m_zonesManager)
        m_zonesManager->Init();

    if (m_player)
    {
        m_player->ResetObject();
        m_player->Init(nullptr);
    }

    LEVEL_LoadCheckPoint();

    if (systems)
        systems->SwitchToNormalCamera();

    IPlayerServices* players = IPlayerServices::Get();
    if (!(players && players->IsWatchingCinematic(m_player)))
    {
        if (IHudServices* hud = IHudServices::Get())
        {
            hud->HudShowAll();
            hud->HudShowCrosshair(true);
            hud->SetButtonVisible(kHudButton11, false);
            hud->SetButtonVisible(kSkipButton, false);
        }
        m_cinematicTarget = 0.0f;
        m_cinematicTime = 0;
    }

    if (ISoundServices* sound = ISoundServices::Get())
        sound->ResumeAllSounds();
    if (systems)
        systems->ResetQuickTap();
}

void CLevel::Reset()
{
    ILevelSystems* systems = ILevelSystems::Get();
    if (systems)
        systems->ResetPickups();
    m_spawnedEnemies = 0;
    m_maxSpawnedEnemies = s_defaultMaxSpawnedEnemies;
    m_bEnemyShotsFired = false;
    m_bDeathCam = true;
    ResetPools();
    if (m_zonesManager)
        m_zonesManager->ResetZones();
    StopPostEffect();
    m_fadeRed = m_fadeGreen = m_fadeBlue = 0.0f;
    m_fadeAlpha = m_fadeTargetAlpha = 0.0f;
    m_fadeTime = 0;
    if (systems)
        systems->ResetShaker();
    if (IHudServices* hud = IHudServices::Get())
    {
        hud->HudEnableSniperMode(false);
        hud->HudSniperZoomOut();
    }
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

void CLevel::UpdateCinematcTimer(int dt)
{
    m_cinematicFactor = stepTowards(m_cinematicFactor, m_cinematicTarget, dt, m_cinematicTime);
}

int CLevel::GetCinematicLineHeight() const
{
    return static_cast<int>(consts.cinematicLineHeight * m_cinematicFactor);
}

int CLevel::GetCinematicAlpha() const
{
    return static_cast<int>((1.0f - m_cinematicFactor) * 255.0f);
}

void CLevel::StartAlphaFadeing(const vitrel::video::SColorf& colour, int ms)
{
    m_fadeRed = colour.r;
    m_fadeGreen = colour.g;
    m_fadeBlue = colour.b;
    m_fadeTargetAlpha = colour.a;
    m_fadeTime = ms;
    m_fingerSlideTrace.SetFadingOut(true);
}

void CLevel::UpdateFadeAlpha(int dt)
{
    m_fadeAlpha = stepTowards(m_fadeAlpha, m_fadeTargetAlpha, dt, m_fadeTime);
}

void CLevel::StartFade(int kind, int ms)
{
    m_screenFadeKind = kind;
    m_screenFadeTotal = ms;
    m_screenFadeRemaining = ms;
    m_fingerSlideTrace.SetFadingOut(true);
}

CPlayerBaseComponent* CLevel::GetPlayerBaseComponent() const
{
    ILevelSystems* systems = ILevelSystems::Get();
    if (!m_player || !systems)
        return nullptr;
    return systems->GetPlayerBaseComponent(m_player);
}

int CLevel::GetNoPlayers()
{
    if (MpManager::InMultiplayerGame())
        return static_cast<int>(MpManager::Singleton->m_players.size());
    return 1;
}

CGameObject* CLevel::GetPlayerWithIndex(int index) const
{
    if (MpManager::InMultiplayerGame())
    {
        const MpPlayer* record = MpManager::Singleton->GetMpPlayerByIndex(index);
        return record ? record->m_object : nullptr;
    }
    return m_player;
}

vitrel::core::rect<int> CLevel::GetDownScaleViewport() const
{
    const float scale = LEVEL_GetDeviceScaleFactor();
    const int width = static_cast<int>(static_cast<float>(LEVEL_GetScreenWidth()) * scale * m_downScale);
    const int height = static_cast<int>(static_cast<float>(LEVEL_GetScreenHeight()) * scale * m_downScale);
    return vitrel::core::rect<int>(0, 0, width, height);
}

void CLevel::RenderActiveCollisions()
{
    if (s_bDebugCol && m_collisionManager)
        m_collisionManager->DrawActiveZoneTriangles();
}

// ---- ILevelServices ----

IZone* CLevel::FindZone(int id)
{
    return m_zonesManager ? m_zonesManager->FindZone(id) : nullptr;
}

CGameObject* CLevel::FindObject(int id)
{
    // Id 0 is the player, with or without zones. The active zones are searched first: an object
    // that stands in an active zone wins over one of the same id left in an inactive one.
    if (id == 0)
        return m_player;
    if (!m_zonesManager)
        return nullptr;
    for (bool active : {true, false})
        for (CZone* zone : m_zonesManager->GetZones())
            if ((zone->GetActiveCount() > 0) == active)
                if (CGameObject* object = zone->FindObject(id))
                    return object;
    return nullptr;
}

float CLevel::GetFadeNear()
{
    return m_levelProperties ? m_levelProperties->m_fadeNear : kDefaultFadeNear;
}

float CLevel::GetFadeFar()
{
    return m_levelProperties ? m_levelProperties->m_fadeFar : kDefaultFadeFar;
}
