/*
 * Loads a level over many frames behind a loading movie, then replaces the whole state stack by a
 * gameplay state that holds it. Create finds the level's record and builds the movie. Update
 * checks a match's link, prepares texts and music, creates the level, repeats LoadStep until done
 * and waits for m_bContinue, set by a touch in single player and automatically in a match. Until
 * the hand-off this state owns m_level and m_gameplay; failed loads dispose of both through
 * ReturnToMenus. Clearing the stack deletes this state, so only locals may be used after it.
 */
#include "app/GS_Loading.h"

#include "app/AppPlatform.h"
#include "app/AppPlaybook.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_MainMenuLoading.h"
#include "app/GS_Test.h"
#include "app/LoadingFX.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/LevelInfo.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHudServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/ScreenSize.h"

#include <cstdio>

namespace
{

/// The single-player level whose loading plays its own ambience.
constexpr int kParkLevel = 3;
/// The armour type the HUD shows when none is worn.
constexpr int kMatchArmourNotice = 4;
/// Lobby codes and the local code that abandon a match.
constexpr int kLostLink = -2;

// A code that is not listed, 0 among them, lets the load go on.
bool isAbandonCode(int code)
{
    return code == 40 || code == 41 || code == 50 || code == 16464 || code == kLostLink;
}

std::string chooseMovie()
{
    // Without a device no candidate counts as existing. An empty choice falls back to the Android
    // movie, whose presence is not tested here; BuildMovie copes with a movie that does not load.
    vitrel::io::IFileSystem* files = g_device ? g_device->getFileSystem().get() : nullptr;
    const std::string movie = ChooseScreenMovie(
        "loading", &IsScreenRes, [files](const char* name) { return files && files->existFile(name); });
    return movie.empty() ? "loading_android.swf" : movie;
}

MpManager* mp()
{
    return MpManager::Singleton;
}

CStrings* strings()
{
    return g_app ? g_app->GetCurrentStrings() : nullptr;
}

// Looks the id up in whichever pack is current, so Load_LoadingFX and the first Update call
// useMainStrings before they fill in texts. A missing pack or string gives "", never null, so
// callers pass the result on untested.
const char* text(int id)
{
    CStrings* pack = strings();
    const char* value = pack ? pack->GetString(id) : nullptr;
    return value ? value : "";
}

void useMainStrings()
{
    if (g_app)
        g_app->SetCurrentStrings(g_app->GetMainStrings());
}

vitrel::video::IVideoDriver* driver()
{
    return g_device ? g_device->getVideoDriver() : nullptr;
}

int frameMs()
{
    // Without an application no time passes, so the delays counted with it stand still.
    return g_app ? g_app->m_frameMs : 0;
}

/// A match limit as the loading screen shows it: "None" for 0, else the number, grouped, followed
/// by a blank and the unit's text when a unit is given (-1: none).
std::string limitText(int value, int unitId)
{
    if (value == 0)
        return text(1185);
    char number[31];
    FormatNumber(number, value, sizeof(number), true);
    // A value of 10 with unit 1328 gives "10", a blank and that unit's text; with unit -1 it gives
    // "10" alone.
    return unitId < 0 ? std::string(number) : std::string(number) + " " + text(unitId);
}

} // namespace

GS_Loading::~GS_Loading()
{
    // The event manager must not keep a pointer to a deleted receiver. This happens here and not
    // in Release, so the state can still be touched until it is deleted.
    if (m_bAttached && GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(EvTouchScreenPress::ID, this);
    Unload_LoadingFX();
    // Deleted before the hand-off (the stack cleared under it): what it built has no other owner.
    DisposeUnhandedLevel();
}

bool GS_Loading::isKindOf(int kind) const
{
    return kind == Application::KIND_LOADING;
}

std::string GS_Loading::GetLoadingPictureName(bool multiplayer, int levelIndex)
{
    char name[32];
    // Index 0 gives loadingMP01.tga in a match and loading01.tga in the campaign, where indices
    // from 11 up share loading12.tga. ResolveLevel passes no negative index.
    if (multiplayer)
        std::snprintf(name, sizeof(name), "loadingMP%02d.tga", levelIndex + 1);
    else
        std::snprintf(name, sizeof(name), "loading%02d.tga", levelIndex + 1 > 12 ? 12 : levelIndex + 1);
    return name;
}

bool GS_Loading::IsTouchOnScreen(int x, int y, int width, int height)
{
    if (x < 0 || y < 0)
        return false;
    // The rules follow the screen tests: a window 1280 wide is the 1280 x 800 screen used as
    // 1280 x 752, and the 1024 x 768 test needs a 512 x 384 surface at scale 2, which the fixed
    // scale factor 1 never gives.
    if (width == 1280)
        return x <= 1280 && y <= 752;
    // For these four sizes only the width is checked, and the edge itself counts as inside: at 800
    // x 480, x = 800 passes and x = 801 fails. Any other size except width 1280 accepts every
    // touch that is not negative. At width 1280 a touch at y = 760 fails, being past 752.
    const bool checkedWidth = (width == 800 && height == 480) || (width == 854 && height == 480) ||
                              (width == 960 && height == 640) || (width == 1024 && height == 600);
    return !checkedWidth || x <= width;
}

void GS_Loading::ResolveLevel()
{
    const SLevelInfo* record = nullptr;
    // The campaign and the matches have separate tables, so m_bMultiplayer must be settled before
    // this method runs; Create does that first.
    m_levelIndex = m_bMultiplayer ? Application::GetLevelIndexMP(m_levelFile.c_str())
                                  : Application::GetLevelIndexSP(m_levelFile.c_str());
    if (m_levelIndex >= 0)
        record = m_bMultiplayer ? GetLevelInfoMP(m_levelIndex) : GetLevelInfoSP(m_levelIndex);
    if (!record)
    {
        // A file in neither table loads with the first campaign level's texts and picture.
        m_levelIndex = 0;
        record = GetLevelInfoSP(0);
    }
    m_levelLocation = record ? record->stringPack : "";
    // The flag stays false for index 0 and for the park level. Release clears it for the others.
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bLoadingShown = m_levelIndex > 0 && m_levelIndex != kParkLevel;
    // Named before the movie is loaded: both Create and Load_LoadingFX call this method ahead of
    // BuildMovie.
    FlashManager::s_loadingTexture = GetLoadingPictureName(m_bMultiplayer, m_levelIndex);
}

int GS_Loading::Create()
{
    // Taken once and kept for the whole load, so that the later steps agree on the kind of game
    // even if the manager's answer changes in between.
    m_bMultiplayer = mp() && mp()->IsMultiplayerGame();
    m_step = 0;
    m_bLoaded = false;
    m_syncWaitMs = 0;
    FlashManager::GetInstance()->SetVisible(false);
    // m_bAttached keeps a second Create from registering this state twice and tells the destructor
    // whether there is anything to detach.
    if (GlobalEventManager::Singleton && !m_bAttached)
    {
        GlobalEventManager::Singleton->attach(EvTouchScreenPress::ID, this);
        m_bAttached = true;
    }
    ResolveLevel();
    BuildMovie();
    return 1;
}

void GS_Loading::BuildMovie()
{
    m_loadingFX = new LoadingFX();
    m_loadingFX->SetLoadingStateParameters(driver(), 512);
    const std::string movie = chooseMovie();
    m_loadingFX->Load(movie.c_str(), nullptr);
    // On failure m_loadingFX stays set but has no root. That is why its users test GetRoot as well
    // as the pointer; the level still loads, only without a picture.
    if (!m_loadingFX->GetRoot())
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "loading screen: movie %s did not load",
                                  movie.c_str());
        return;
    }
    // The first frame places the named clips that are shown, hidden and filled below.
    m_loadingFX->Update(0, false);
    m_loadingFX->SetVisible("txt_continue", false);
    m_loadingFX->SetVisible("splatter_anim", false);
    m_loadingFX->SetVisible("mp_texts", m_bMultiplayer);
    if (m_bMultiplayer)
        FillMatchTexts();
}

// Needs a loaded movie, which BuildMovie has checked. Slot 0 of the devices is the host; without a
// manager, connection or host record the texts fall back to blanks, "None" and zero counts.
void GS_Loading::FillMatchTexts()
{
    MpManager* match = mp();
    Comms* comms = match ? match->GetComms() : nullptr;
    const DeviceDetails* host = comms ? comms->GetDeviceDetails(0) : nullptr;
    m_loadingFX->SetText("txt_mphostname", host ? host->name : "", false);
    m_loadingFX->SetText("txt_mpgametype", text(match && match->m_gameType == 1 ? 608 : 607), false);
    m_loadingFX->SetText("txt_mptimelimit", text(738), false);
    // The time limit is in minutes and its number is followed by the minutes' unit; the score
    // limit is a score and shows as the number alone.
    m_loadingFX->SetText("txt_mptimelimit_data", limitText(match ? match->m_timeLimit : 0, 1328).c_str(),
                         false);
    m_loadingFX->SetText("txt_mpscorelimit", text(739), false);
    m_loadingFX->SetText("txt_mpscorelimit_data", limitText(match ? match->m_scoreLimit : 0, -1).c_str(),
                         false);
    m_loadingFX->SetText("txt_mpplayersnum", text(740), false);
    const bool local = match && match->IsLocal();
    // The host's record carries its player count at byte 1 and its maximum at byte 2.
    int players = host ? host->serverInfo[1] : 0;
    if (local)
        ++players;
    // Online the maximum comes from the host's record, otherwise from the manager. A local game
    // with 3 in the record and m_maxPlayers 8 shows "4/8"; an online one that is not local, with
    // bytes 3 and 6, shows "3/6".
    const int maximum =
        match && match->IsOnline() && host ? host->serverInfo[2] : (match ? match->m_maxPlayers : 0);
    const std::string count = std::to_string(players) + "/" + std::to_string(maximum);
    m_loadingFX->SetText("txt_mpplayersnum_data", count.c_str(), false);
    m_loadingFX->SetVisible("txt_mpadvanced", false);
    // Local games and friends-only matches show text 1291; for others the field is emptied.
    m_loadingFX->SetText("txt_mpnoreward", local || (match && match->m_friendsOnly) ? text(1291) : "", false);
}

void GS_Loading::FillLevelTexts()
{
    const SLevelInfo* record = m_bMultiplayer ? GetLevelInfoMP(m_levelIndex) : GetLevelInfoSP(m_levelIndex);
    // The same fallback as in ResolveLevel: an index without a record takes the first campaign
    // level's texts.
    if (!record)
        record = GetLevelInfoSP(0);
    m_loadingFX->SetText(m_txtLoading.c_str(), text(3), true);
    m_loadingFX->SetText(m_txtTitle.c_str(), record ? text(record->titleId) : "", true);
    // A match has no situation text, so the field is emptied rather than left with what the movie
    // holds.
    if (m_bMultiplayer || !record)
    {
        m_loadingFX->SetText(m_txtSituation.c_str(), "", true);
    }
    else
    {
        char upper[1024];
        GXCharToChar(upper, sizeof(upper), text(record->situationId), true);
        m_loadingFX->SetText(m_txtSituation.c_str(), upper, true);
    }
    m_loadingFX->SetText(m_txtObjective.c_str(), record ? text(record->objectiveId) : "", true);
}

// Rebuilds the screen in the middle of a load, when Update finds m_bRebuildMovie set. Unlike
// Create it must also bring back what the old movie showed by then, so it fills in the texts at
// once and sets each clip's visibility from m_bLoaded.
void GS_Loading::Load_LoadingFX()
{
    ResolveLevel();
    BuildMovie();
    if (!m_loadingFX || !m_loadingFX->GetRoot())
        return;
    useMainStrings();
    FillLevelTexts();
    m_loadingFX->SetText("txt_continue", text(1066), true);
    m_loadingFX->SetVisible("splatter_anim", true);
    m_loadingFX->SetVisible(m_txtSituation.c_str(), true);
    m_loadingFX->SetVisible(m_txtTitle.c_str(), true);
    // The loading text and the circle give way to the continue prompt only in single player. A
    // match never waits for a touch and keeps them even when loaded.
    const bool working = !m_bLoaded || m_bMultiplayer;
    m_loadingFX->SetVisible(m_txtLoading.c_str(), working);
    m_loadingFX->SetVisible("circle", working);
    m_loadingFX->SetVisible("txt_continue", m_bLoaded && !m_bMultiplayer);
}

void GS_Loading::Unload_LoadingFX()
{
    LoadingFX::Destroy(m_loadingFX, driver());
}

// The movie, the event registration and a level not yet handed over are left to the destructor.
void GS_Loading::Release()
{
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bLoadingShown = false;
    if (vitrel::video::IVideoDriver* video = driver())
        video->removeUnused();
}

// Only ends the communication and notes the reason. Leaving the screen is the work of
// HandleDisconnect, called either right after this or by the test of m_disconnectReason in Update.
void GS_Loading::Disconnect(int reason)
{
    if (MpManager* match = mp())
        match->MP_EndCommunication();
    m_disconnectReason = reason;
}

void GS_Loading::DisposeUnhandedLevel()
{
    // Nothing else owns the level before the gameplay state is pushed. A level made since then
    // has deleted this one already, so only the current level is deleted here.
    if (m_gameplay)
    {
        // Detached first, so that deleting the gameplay state cannot touch the level; whether the
        // level is deleted is decided below.
        m_gameplay->m_level = nullptr;
        delete m_gameplay;
        m_gameplay = nullptr;
    }
    if (m_level && m_level == CLevel::GetLevel())
        delete m_level;
    // With both pointers null a second call does nothing. ReturnToMenus relies on that, since
    // clearing the stack runs the destructor, which calls this method again.
    m_level = nullptr;
}

void GS_Loading::HandleDisconnect()
{
    if (MpManager* match = mp())
    {
        // Handed to the manager because this state is about to be deleted and the reason would go
        // with it.
        match->m_disconnectReason = m_disconnectReason;
        // Transport kind 0 switches multiplayer off, together with the menu return target reset
        // below.
        if (m_disconnectReason != 0)
            match->m_transportKind = 0;
    }
    if (m_disconnectReason != 0 && CGameSettings::Singleton)
        CGameSettings::Singleton->m_iMenuReturnTarget = 0;
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, "loading %s: match abandoned (reason %d)",
                              m_levelFile.c_str(), m_disconnectReason);
    ReturnToMenus();
}

void GS_Loading::ReturnToMenus()
{
    // Done before the test for an application, so the level is released even when there is no
    // stack to clear.
    DisposeUnhandedLevel();
    Application* app = g_app;
    if (!app)
        return;
    // Clearing the stack deletes this state: nothing of it is used afterwards.
    app->ClearStateStack();
    app->PushState(new GS_MainMenuLoading());
}

void GS_Loading::Update()
{
    if (m_loadingFX && m_loadingFX->GetRoot())
        m_loadingFX->Update(frameMs(), false);

    if (m_bMultiplayer)
    {
        MpManager* match = mp();
        // An online game reads the lobby client's last status: a lost or refused lobby session
        // abandons the load.
        int code = 0;
        if (match && match->IsOnline() && ZentraManager::Singleton && ZentraManager::Singleton->m_lobby)
            code = ZentraManager::Singleton->m_lobby->m_errorID;
        // With the wireless network off, the local code -2 replaces whatever the lobby reported.
        // Bluetooth games are not tested for it.
        if (match && (match->IsWiFi() || match->IsOnline()) && !AppPlaybook::instance()->MP_IsWLanEnabled())
            code = kLostLink;
        if (isAbandonCode(code))
        {
            Disconnect(code);
            HandleDisconnect();
            // This state has been deleted by now when an application exists, so Update must not go
            // on.
            return;
        }
        Comms* comms = match ? match->GetComms() : nullptr;
        // A client without a link to slot 0, the host, cannot go on. The reason set here is picked
        // up by the test just below, in the same frame.
        if (match && !match->IsServer() && (!comms || !comms->IsDeviceConnected(0)))
            Disconnect(kLostLink);
    }
    if (m_disconnectReason != 0)
    {
        HandleDisconnect();
        return;
    }

    // The first step ends the frame early, so that the movie can be drawn with its texts before
    // the level is created.
    if (m_step == 0)
    {
        FlashManager::GetInstance()->SetInternalState(2);
        if (g_app)
        {
            if (!m_bMultiplayer && m_levelIndex == kParkLevel)
            {
                // The park level's own sound starts at once, so the title music is given 500 ms to
                // stop instead of 2500. The hand-off at the end of Update stops that sound.
                g_app->StopTitleMusic(500);
                if (QoroSoundManager::Singleton)
                    QoroSoundManager::Singleton->Play("vfx_park_loading",
                                                      vitrel::core::vector3d<float>(0, 0, 0), 0, false);
            }
            else
            {
                g_app->StopTitleMusic(2500);
            }
        }
        if (m_loadingFX && m_loadingFX->GetRoot())
        {
            useMainStrings();
            FillLevelTexts();
        }
        m_step = 1;
        return;
    }

    if (m_step == 1)
    {
        if (g_app)
        {
            // The level's pack is current only while its strings are loaded. The loading screen's
            // own texts come from the main pack, which is put back right after.
            g_app->SetCurrentStrings(g_app->GetLevelStrings());
            g_app->LoadStrings(m_levelLocation.c_str());
            useMainStrings();
        }
        m_level = new CLevel(false);
        FlashManager* flash = FlashManager::GetInstance();
        // The in-game movie and its HUD exist before the level is read, but stay hidden until the
        // hand-off.
        flash->SetInternalState(1);
        flash->PushMenu("Hud", false);
        flash->SetVisible(false);
        m_level->SetPlayerStartSpawnPointId(m_startPoint);
        // With -1 no start point was chosen, and the shared flag is left as it is.
        if (m_startPoint != -1)
            CSpawnPointObject::startPointSet = true;
        if (vitrel::scene::CSceneManager* scene = g_device ? g_device->getSceneManager() : nullptr)
        {
            vitrel::scene::ISceneNode* camera = scene->addSceneNode("camera", nullptr);
            scene->setActiveCamera(dynamic_cast<vitrel::scene::ICameraSceneNode*>(camera));
        }
        if (m_level->InitLoading(m_levelFile.c_str()) < 0)
        {
            // A level file that is missing or unreadable would load as an empty world with no
            // way out: the load is given up and the game goes back to the main menu, which tells
            // the player in its dialog.
            vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                      "loading %s: the level cannot be read; back to the main menu",
                                      m_levelFile.c_str());
            if (m_bMultiplayer)
            {
                // A match is ended on the network side; the notice in the main menu is asked for
                // only in single player.
                if (MpManager* match = mp())
                    match->MP_EndCommunication();
            }
            else
            {
                GS_FlashMainMenu::s_levelUnreadable = true;
            }
            ReturnToMenus();
            return;
        }
    }

    // Moves the counter past 0 and 1 for good: it goes 1, 11, 21 and so on, so the two opening
    // steps run once each. Step 1 falls through to here and already does the first LoadStep in its
    // own frame.
    m_step += 10;
    if (m_continueDelayMs > 0)
        m_continueDelayMs -= frameMs();
    // The rebuild takes the whole frame; loading goes on with the next one.
    if (m_bRebuildMovie)
    {
        m_bRebuildMovie = false;
        Unload_LoadingFX();
        Load_LoadingFX();
        return;
    }

    if (!m_bLoaded)
    {
        // One call a frame; 0 means that more is left to load.
        if (m_level->LoadStep() != 0)
            return;
        // Created now but not pushed yet, so until the hand-off it belongs to this state and is
        // deleted by DisposeUnhandedLevel if the load is given up.
        if (!m_gameplay)
        {
            m_gameplay = new GS_Test();
            m_gameplay->m_level = m_level;
        }
        m_level->Init();
        m_bLoaded = true;
        // A match starts without waiting for the player's touch.
        if (m_bMultiplayer)
            m_bContinue = true;
        // Holds back the start after loading, for each level but index 0. A touch released during
        // the delay is not lost: m_bContinue stays set, and the wait below ends when the delay has
        // run out.
        if (m_levelIndex != 0)
            m_continueDelayMs = kContinueDelayMs;
        if (m_loadingFX && m_loadingFX->GetRoot())
        {
            m_loadingFX->SetText("txt_continue", text(1066), true);
            m_loadingFX->SetVisible(m_txtLoading.c_str(), m_bMultiplayer);
            m_loadingFX->SetVisible("circle", m_bMultiplayer);
            m_loadingFX->SetVisible("txt_continue", !m_bMultiplayer);
            m_loadingFX->SetVisible("splatter_anim", true);
        }
        m_level->LoadPVS();
        return;
    }

    if (!m_bContinue || m_continueDelayMs > 0)
        return;

    if (m_bMultiplayer)
    {
        // A client waits here until its server has let it in, then asks to be respawned; it gives
        // up after 30000 ms of frames without success.
        if (MpManager* match = mp())
        {
            match->MP_HandleIncomingMessages();
            if (!match->IsServer())
            {
                // While the server has not let the client in, each frame ends here and the
                // messages are handled again in the next. With frames of 50 ms the 600th brings
                // the sum to 30000, which is not yet over the limit; the 601st gives up.
                if (!match->MP_ClientSync())
                {
                    m_syncWaitMs += frameMs();
                    if (m_syncWaitMs > kClientSyncTimeoutMs)
                    {
                        Disconnect(kLostLink);
                        HandleDisconnect();
                    }
                    return;
                }
                // Sent once, because the frame in which the sync succeeds goes on to the hand-off.
                match->MP_ClientAddRequestRespawnMessage();
            }
        }
        if (auto* scene = g_device ? dynamic_cast<CVeshSceneManager*>(g_device->getSceneManager()) : nullptr)
            scene->switchToNormalCamera();
        if (CGameProgress::Singleton && CGameProgress::Singleton->GetTrophyManager())
            CGameProgress::Singleton->GetTrophyManager()->OnMpMatchStarted();
        // The HUD's armour read-out starts the match at type 4 (none worn).
        if (IHudServices* hud = IHudServices::Get())
            hud->OnArmorEquipped(kMatchArmourNotice);
        // A Bluetooth host hands every connected device its name slot, the game and its player.
        MpManager* match = mp();
        Comms* comms = match ? match->GetComms() : nullptr;
        // Slots without a device are skipped. For each of the others the name is stored before the
        // game and player details are sent.
        if (comms && match->IsBluetooth() && match->IsServer())
            for (int slot = 0; slot < MpManager::MAX_DEVICES; ++slot)
            {
                if (!comms->IsDeviceConnected(slot))
                    continue;
                const DeviceDetails* device = comms->GetDeviceDetails(slot);
                match->MP_ModifyPlayerDetailsWithDevice(device ? device->name : nullptr, slot);
                match->MP_ServerSendGameInfo(slot);
                match->MP_ServerSendPlayerInfo(slot, false);
            }
    }
    // Sets the last time to now, so that the loading work is not measured as part of the first
    // frame of play.
    if (g_app)
        g_app->m_lastTimeMs = Application::S_GetTime();
    FlashManager::GetInstance()->SetVisible(true);
    m_gameplay->ResetControls();

    GS_Test* gameplay = m_gameplay;
    const bool park = !m_bMultiplayer && m_levelIndex == kParkLevel;
    Application* app = g_app;
    // From here the gameplay state owns the level. The pointers are cleared before the stack is,
    // because the destructor run by ClearStateStack would otherwise delete both.
    m_gameplay = nullptr;
    m_level = nullptr;
    if (!app)
    {
        delete gameplay;
        return;
    }
    // Clearing the stack deletes this state: only locals are used from here on.
    app->ClearStateStack();
    app->PushState(gameplay);
    // Drops UI events queued during loading, so that they do not act on the game that starts now.
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
        events->ClearAllEvents();
    if (park && QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->Stop("vfx_park_loading", 0);
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->Play("sfx_start_game", vitrel::core::vector3d<float>(0, 0, 0), 0, false);
}

void GS_Loading::Render()
{
    // Nothing is drawn here once m_bContinue is set, which includes the frames in which a client
    // waits for its server.
    if (m_bContinue || !m_loadingFX || !m_loadingFX->GetRoot())
        return;
    const float scale = GetDeviceScaleFactor();
    m_loadingFX->SetViewport(0, 0, static_cast<int>(g_ScreenW * scale), static_cast<int>(g_ScreenH * scale));
    m_loadingFX->Render();
}

void GS_Loading::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (!event || event->m_id != EvTouchScreenPress::ID)
        return;
    const auto* touch = static_cast<const EvTouchScreenPress*>(event);
    if (!IsTouchOnScreen(touch->m_x, touch->m_y, g_ScreenW, g_ScreenH))
        return;
    // Only a release after loading counts. Touches that end earlier are ignored, but a finger put
    // down during loading and lifted afterwards starts the level.
    if (m_bLoaded && !touch->m_bPressed)
        m_bContinue = true;
}
