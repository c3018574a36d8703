#include "app/Application.h"

#include "app/GS_InGameConnectionLost.h"
#include "app/GS_Loading.h"

#include "app/AppPlatform.h"
#include "app/AccelerometerIPhone.h"
#include "app/AppPlaybook.h"
#include "app/CGesture.h"
#include "app/GS_Logo.h"
#include "app/GyroscopeIPhone.h"
#include "app/TouchScreenIPhone.h"
#include "app/gxGameState.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/core/IDevice.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/SaveFile.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/C2DDriver.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CCustomResFactory.h"
#include "game/fx/CEffectsManager.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/actors/ActorComponents.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CombatComponents.h"
#include "game/sound/CEnemySoundsComponent.h"
#include "game/sound/QoroSoundManager.h"
#include "game/fx/FxComponents.h"
#include "game/objects/ObjectComponents.h"
#include "game/fx/PostEffects.h"
#include "engine/collada/CCameraSceneNode.h"
#include "engine/core/vitrelMath.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/ui/ingame/IgmCustomizeControlssMenu.h"
#include "game/level/LevelComponents.h"
#include "game/script/CRunScriptComponent.h"
#include "game/level/LevelInfo.h"
#include "game/mp/screens/MpMenuStates.h"
#include "app/MpKeyboard.h"
#include "game/objects/CGameObject.h"
#include "game/objects/DebugRender.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/flash/CSprite.h"
#include "game/ui/flash/CSpriteManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/hud/HudServices.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/CStrings.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

bool g_reLoadControl = false;
bool g_reGetState = false;
int g_nBuildType = 0;

namespace
{

/// The connection-lost notice of a match that lost its link.
constexpr int kConnectionLostNotice = 24;
Application* s_instance = nullptr;
/// The effects library the application made; it holds the device's file system, so it goes with
/// the application, before the device.
CEffectsManager* s_effectsLibrary = nullptr;
// The process-wide managers the application made (null for those that existed before it). The
// game deletes them with the application at the end of the process; tests that make several
// applications in one process thus start each from fresh managers.
MpManager* s_mpManager = nullptr;
MpProfile* s_mpProfile = nullptr;
ZentraManager* s_onlineManager = nullptr;
CGameSettings* s_settings = nullptr;
CGameProgress* s_progress = nullptr;
TrackingLog* s_trackingLog = nullptr;

/// Deletes a manager the application made and forgets it.
template <typename T>
void DeleteOwned(T*& manager)
{
    delete manager;
    manager = nullptr;
}

/// Mounts a game archive from the data folder; the answer is not looked at by the start-up stages.
bool MountArchive(vitrel::IDevice* device, const char* name)
{
    auto* fileSystem = device ? dynamic_cast<CCustomFileSystem*>(device->getFileSystem().get()) : nullptr;
    return fileSystem && fileSystem->addCustomPakArchive(name, true, true);
}

/// Adds a usage event with no details.
void AddTrackingEntry(int type)
{
    if (TrackingLog::Singleton)
        TrackingLog::Singleton->AddEntry(type, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
}
} // namespace

Application* Application::GetInstance()
{
    if (!s_instance)
        s_instance = new Application();
    return s_instance;
}

void Application::SelfDestroy()
{
    if (!s_instance)
        return;
    s_instance->Quit();
    delete s_instance;
    s_instance = nullptr;
}

Application::~Application()
{
    // The states go first: their releases may still ask the managers.
    ClearStateStack();
    m_updatables.clear();
    delete m_globalEvents;
    if (s_instance == this)
    {
        MpManager::s_isMenuBackgroundLevel = nullptr;
        DeleteOwned(s_trackingLog);
        DeleteOwned(s_progress);
        DeleteOwned(s_settings);
        DeleteOwned(s_onlineManager);
        DeleteOwned(s_mpProfile);
        DeleteOwned(s_mpManager);
        SetGameLanguageSource(nullptr);
        SetDebugRenderSceneManagerSource(nullptr);
        // The Flash callbacks let go of the device's file system while the device still exists.
        SwfSetFileSystem(nullptr);
        delete s_effectsLibrary;
        s_effectsLibrary = nullptr;
    }
}

void Application::DrawRectangle(vitrel::video::SColor colour, const vitrel::core::rect<int>& rectangle)
{
    vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    const float scale = GetDeviceScaleFactor();
    auto scaled = [scale](int v) { return static_cast<int>(static_cast<float>(v) * scale); };
    const vitrel::core::rect<int> destination(
        scaled(rectangle.UpperLeftCorner.X), scaled(rectangle.UpperLeftCorner.Y),
        scaled(rectangle.LowerRightCorner.X), scaled(rectangle.LowerRightCorner.Y));
    const vitrel::video::SColor colours[4] = {colour, colour, colour, colour};
    vitrel::video::C2DDriver::set2DTexture(driver, nullptr, false);
    vitrel::video::C2DDriver::draw2DRectangle(driver, destination, vitrel::core::rect<int>(0, 0, 0, 0),
                                              colours, nullptr);
}

int Application::S_GetTime()
{
    return static_cast<int>(vitrel::os::Timer::getRealTime());
}

void Application::InitAndroid(vitrel::IDevice* device, const char* /*path*/)
{
    vitrel::io::IFileSystem* fileSystem = device ? device->getFileSystem().get() : nullptr;
    if (fileSystem)
    {
        fileSystem->changeWorkingDirectoryTo(m_gAppPath);
        std::printf("Working Dir: %s\n", fileSystem->getWorkingDirectory());
        std::fflush(stdout);
    }
    Init(device);
    // Without game settings the orientation is 0.
    SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(GetOrientation()));
}

void Application::Init(vitrel::IDevice* device)
{
    m_device = device;
    AppPlaybook::instance();
    g_nBuildType = 0;
    m_bIsXperia = isXperiaPlayPhone();
    m_bOption2Ena = false;
    OBJECTS_RegisterComponents();
    FX_RegisterComponents();
    ACTORS_RegisterComponents();
    LEVEL_RegisterComponents();
    COMBAT_RegisterComponents();
    SCRIPT_RegisterComponents();
    SOUND_RegisterComponents();
    // The camera and the level reach the HUD through the game objects' HUD services.
    UI_InstallHudServices();

    // The game's texts follow the application's language.
    SetGameLanguageSource([]() { return s_instance ? s_instance->m_language : -1; });
    // Debug drawing goes through the engine device's scene manager.
    SetDebugRenderSceneManagerSource(
        []() -> vitrel::scene::CSceneManager*
        { return s_instance && s_instance->m_device ? s_instance->m_device->getSceneManager() : nullptr; });

    // Touch screen, then the motion sensors; each becomes its class's singleton.
    m_touchScreen.reset(new TouchScreenIPhone(
        vitrel::core::rect<short>(0, 0, static_cast<short>(g_ScreenW), static_cast<short>(g_ScreenH))));
    m_accelerometer.reset(new AccelerometerIPhone());
    m_gyroscope.reset(new GyroscopeIPhone());

    // The game's resource factory names and samples the textures of loaded resource files; files
    // go as soon as nothing built from them is left, and every file is tested for a zip wrapper.
    if (vitrel::collada::CResFileManager* resFiles = vitrel::collada::CResFileManager::Inst)
    {
        resFiles->setFactory(&g_customResFactory);
        resFiles->setAutoUnload(true);
        resFiles->setStopZipDetectionAfterPlainFile(false);
    }
    CCustomResFactory::s_isLowMemoryDevice = &IsLowMemoryDevice;
    // The level's post effects size themselves by the device and the match.
    PostEffects::s_isLowMemoryDevice = &IsLowMemoryDevice;
    PostEffects::s_isHighGraphicsDevice = &IsHighGraphicsDevice;
    PostEffects::s_isMultiplayerGame = [] { return MpManager::InMultiplayerGame(); };
    CBulletTime::s_isHighGraphicsDevice = &IsHighGraphicsDevice;
    if (vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr)
        if (vitrel::video::CTextureManager* textures = driver->getTextureManager())
            textures->setMipDropCallback([](const char* fileName) -> std::uint32_t
                                         { return CCustomResFactory::skipTopMipmaps(fileName) ? 1u : 0u; });

    // Mesh records of game objects build their scenes with the game's Collada factory.
    CGameObject::SetSceneConstructor([](const char* fileName) -> vitrel::scene::ISceneNode*
                                     { return ConstructColladaScene(fileName); });
    // The Flash runtime reads its movies and fonts through the device's file system.
    if (device && device->getFileSystem())
        SwfSetFileSystem(device->getFileSystem().get());
    // The main and level string packs; lookups go through the main one. The sprite registry
    // lives until exit.
    if (!m_mainStrings)
        m_mainStrings.reset(new CStrings());
    if (!m_levelStrings)
        m_levelStrings.reset(new CStrings());
    m_currentStrings = m_mainStrings.get();
    if (!CSpriteManager::Singleton)
        new CSpriteManager();

    ClearStateStack();

    m_lastTimeMs = S_GetTime();

    RegisterForUpdate(m_touchScreen.get());
    RegisterForUpdate(m_accelerometer.get());
    RegisterForUpdate(m_gyroscope.get());
    if (!m_globalEvents)
        m_globalEvents = new GlobalEventManager();
    RegisterForUpdate(m_globalEvents);
    SetTargetFPS(30);

    // The effects library lives as long as the application; the logo state loads it.
    if (!CEffectsManager::Singleton)
        s_effectsLibrary = new CEffectsManager(device ? device->getFileSystem().get() : nullptr);
    // The match manager, the multiplayer profile and the online manager. A match runs only outside
    // the main menu's background level.
    if (!MpManager::Singleton)
        s_mpManager = new MpManager();
    MpManager::s_isMenuBackgroundLevel = []
    {
        CLevel* level = CLevel::GetLevel();
        return level != nullptr && level->IsMainMenu();
    };
    if (!MpProfile::Singleton)
        s_mpProfile = new MpProfile();
    if (!ZentraManager::Singleton)
        s_onlineManager = new ZentraManager();

    auto* fileSystem = device ? dynamic_cast<CCustomFileSystem*>(device->getFileSystem().get()) : nullptr;
    if (!fileSystem || !fileSystem->addCustomPakArchive("strings.qva", true, true))
        return;
    // Without "effects.qva" the 2D driver makes its materials now instead of on first use.
    if (!fileSystem->addCustomPakArchive("effects.qva", true, true))
        if (vitrel::video::C2DDriver* driver2D = device->get2DDriver())
            driver2D->init();
    fileSystem->addCustomPakArchive("menu_hud.qva", true, true);

    PushState(new GS_Logo());

    if (!CGameSettings::Singleton)
        s_settings = new CGameSettings();
    if (!CGameProgress::Singleton)
        s_progress = new CGameProgress();
    if (!TrackingLog::Singleton)
        s_trackingLog = new TrackingLog();
    AddTrackingEntry(2678);
    CGameSettings::Singleton->Load();
    CGameProgress::Singleton->Load();
    TrackingLog::Singleton->LoadLog();

    // The Flash front end, after the screens of the shop and multiplayer libraries are known to it.
    SHOP_RegisterMenuStates();
    MP_RegisterMenuStates();
    // The one virtual keyboard of the nickname and online screens.
    APP_InstallMpKeyboard();
    FlashManager::GetInstance()->Init();
    RegisterForUpdate(FlashManager::GetInstance());
    m_gesture.reset(new CGesture());
    m_minigameControls.reset(new CMinigameControls());
}

void Application::PostInit()
{
    CSprite::ResetClip();
    // The profile's counters feed the multiplayer achievements.
    if (MpProfile* profile = MpProfile::Singleton)
    {
        profile->LoadProfile();
        if (CGameProgress::Singleton && CGameProgress::Singleton->GetTrophyManager())
            CGameProgress::Singleton->GetTrophyManager()->LoadMp(
                profile->m_iMatchesWon, profile->m_iHeadshots, profile->m_iWonGameTypes,
                profile->m_iMatchesPlayed, profile->m_iKills);
    }
    vitrel::video::g_isBindAttribLocation = false;
    vitrel::scene::m_zor_DisableLight = 1;
    vitrel::video::g_isOptForceCommitTexture = true;
}

void Application::RegisterForUpdate(IUpdatable* updatable)
{
    if (updatable)
        m_updatables.push_back(updatable);
}

void Application::SetTargetFPS(int fps)
{
    if (fps <= 0)
        return;
    m_targetFPS = fps;
    m_frameBudgetMs = 1000 / fps;
}

void Application::Update()
{
    const int now = S_GetTime();
    m_frameMs = now - m_lastTimeMs;
    m_totalMs += m_frameMs;
    m_lastTimeMs = now;

    _Update(m_frameMs);
    CheckOnlineVersion();

    gxGameState* top = CurrentState();
    if (!top)
        return;
    // Game particle systems freeze while any state other than gameplay is on top.
    CFpsParticleSystemSceneNode::m_bInterrupt = !top->isKindOf(KIND_GAMEPLAY);
    top->Update();
    gxGameState* newTop = CurrentState();
    if (newTop != top)
    {
        if (newTop && newTop->isKindOf(KIND_GAMEPLAY))
            g_reLoadControl = true;
        if (!g_reGetState)
            return;
        g_reGetState = false;
    }
    _Draw();
}

void Application::_Update(int frameMs)
{
    for (IUpdatable* updatable : m_updatables)
        updatable->update(static_cast<float>(frameMs));
    // The match's transport runs once a frame while it exists; its result is not needed here.
    if (MpManager::Singleton && MpManager::Singleton->GetComms())
        MpManager::Singleton->GetComms()->update();
    // Then the online manager, which comes with its own library.
    if (ZentraManager::Singleton)
        ZentraManager::Singleton->Update();
    ComposeDebugLines();
}

void Application::CheckOnlineVersion()
{
    ZentraManager* online = ZentraManager::Singleton;
    if (m_versionChecked || !online)
        return;
    if (!online->IsAvailable() && !online->IsLessThanMinVersion())
        return;
    m_versionChecked = true;
    vitrel::os::Printer::logf(vitrel::ELL_INFORMATION, "Online versions: game %s, minimum %s, latest %s",
                              ZentraManager::GetGameVersion(), ZentraManager::GetGameMinVersion(),
                              ZentraManager::GetGameLatestVersion());
}

void Application::_Draw()
{
    vitrel::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
    if (!driver)
    {
        if (gxGameState* top = CurrentState())
            top->Render();
        return;
    }
    driver->setClearColor(vitrel::video::SColor(0, 0, 0, 255));
    driver->beginScene();
    driver->clearBuffers(3);
    if (gxGameState* top = CurrentState())
        top->Render();
    FlashManager::GetInstance()->Draw();
    driver->endScene();
    driver->swapBuffers(0);
}

void Application::Suspend()
{
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->ClearEventsFromQueue();
    FlashManager* ui = FlashManager::GetInstance();
    // The layout being edited is stored now: the game may not come back from the background.
    if (Menus::IgmCustomizeControlssMenu* editor = ui->GetCustomizeControls())
        editor->CrititcalSave();
    ui->SetInterrupted(true);
    QoroSoundManager* sound = QoroSoundManager::Singleton;
    if (sound && !sound->IsEngineSuspended())
        sound->SuspendEngine();
    gxGameState* top = CurrentState();
    if (top && top->isKindOf(KIND_LOADING))
        static_cast<GS_Loading*>(top)->m_bRebuildMovie = true;
    if (top && (top->isKindOf(KIND_LOADING) || top->isKindOf(KIND_MAINMENU_LOADING) ||
                top->isKindOf(KIND_INGAME_LOADING)))
        m_bSuspendedWhileLoading = true;
}

void Application::Resume()
{
    SetTargetFPS(30);
    ResetOrientation();
    FlashManager::GetInstance()->SetInterrupted(false);
    AddTrackingEntry(2679);
    // The last frame was drawn before the game went to the background.
    ReturnFromBackground(S_GetTime() - m_lastTimeMs);
    m_lastTimeMs = S_GetTime();
}

void Application::ReturnFromBackground(int ms)
{
    MpManager* mp = MpManager::Singleton;
    if (!mp || !mp->IsMultiplayerGame() || !mp->IsOnline() || !mp->EstimateDisconnectIfInBackground(ms) ||
        !IsStateInStack(KIND_GAMEPLAY))
        return;
    GS_InGameConnectionLost* lost = new GS_InGameConnectionLost();
    lost->SetModalType(kConnectionLostNotice);
    PushState(lost);
}

int Application::GetOrientation() const
{
    return CGameSettings::Singleton ? CGameSettings::Singleton->m_iOrientation : 0;
}

void Application::SetOrientation(vitrel::video::E_ORIENTATION orientation)
{
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_iOrientation = static_cast<int>(orientation);
    if (vitrel::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr)
        driver->setOrientation(orientation);
}

void Application::ResetOrientation()
{
    SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(GetOrientation()));
}

void Application::ReadOrientation(float x, float y, float z)
{
    // Automatic turning, outside gameplay, when the settings follow the device's turning. On this
    // platform every reading is zero, so it never turns the screen.
    CGameSettings* settings = CGameSettings::Singleton;
    gxGameState* top = CurrentState();
    if (settings && settings->m_bAutoRotate && !(top && top->isKindOf(KIND_GAMEPLAY)))
    {
        int selected = -1;
        if (Is1280x800Res())
            selected = y < -30.f ? 0 : (y > 30.f ? 2 : -1);
        else
            selected = z < -30.f ? 2 : (z > 30.f ? 0 : -1);
        if (selected >= 0)
        {
            settings->m_iOrientation = selected;
            ResetOrientation();
        }
    }
    if (y >= 90.f || y <= -90.f)
        z = 180.f - z;
    if (!GyroscopeIPhone::Singleton)
        return;
    if (GetOrientation() == 2)
        GyroscopeIPhone::Singleton->moved(0, 0, 0, z, -x, y);
    else if (Is1280x800Res())
        GyroscopeIPhone::Singleton->moved(0, 0, 0, y, -x, z);
    else
        GyroscopeIPhone::Singleton->moved(0, 0, 0, -z, -x, y);
}

void Application::InitFromLogo()
{
    QoroSoundManager* sound = QoroSoundManager::Singleton;
    if (!sound)
        return;
    sound->Init();
    const CGameSettings* settings = CGameSettings::Singleton;
    const float sfx = settings ? settings->m_fSfxVolume : CGameSettings::DEFAULT_VOLUME;
    const float voice = settings ? settings->m_fVoiceVolume : CGameSettings::DEFAULT_VOLUME;
    const float music = settings ? settings->m_fMusicVolume : CGameSettings::DEFAULT_VOLUME;
    const float master = settings ? settings->m_fMasterVolume : CGameSettings::DEFAULT_MASTER_VOLUME;
    sound->SetSFXVolume(sfx, 0.0f);
    sound->SetVFXVolume(voice, 0.0f);
    sound->SetMusicVolume(music, 0.0f);
    sound->SetMasterVolume(master, 0.0f);
}

void Application::InitFromLogo2()
{
    for (const char* name :
         {"location_main_menu.qva", "location_001_latino.qva", "location_002_nightclub.qva",
          "location_003_poorurban.qva", "location_004_urban_street.qva"})
        MountArchive(m_device, name);
}

void Application::InitFromLogo3()
{
    for (const char* name : {"location_005_policestation.qva", "location_006_diner.qva",
                             "location_007_latinodistrict.qva", "location_011_mexico_jungle.qva"})
        MountArchive(m_device, name);
}

void Application::InitFromLogo4()
{
    for (const char* name : {"location_012_final_battle.qva", "location_009_policestation_boss.qva",
                             "weapons.qva", "levels.qva", "actors.qva"})
        MountArchive(m_device, name);
}

void Application::InitFromLogo5()
{
    for (const char* name : {"entities.qva", "particlesystems.qva", "automat.qva"})
        MountArchive(m_device, name);
    if (CEffectsManager::Singleton)
        CEffectsManager::Singleton->Deserialize("effects.bin");
    if (m_language == -1)
        ChooseLanguageFromDevice();
    LoadStrings("MAIN");
    // The item costs are texts of the string pack just loaded.
    CUpgradesManager::Init();
}

void Application::PlayTitleMusic()
{
    QoroSoundManager* sound = QoroSoundManager::Singleton;
    if (sound && !sound->IsPlaying("m_title"))
        sound->Play("m_title", vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

void Application::StopTitleMusic(int fadeMs)
{
    if (QoroSoundManager::Singleton)
        QoroSoundManager::Singleton->Stop("m_title", fadeMs);
}

void Application::DestroySoundManager()
{
    delete QoroSoundManager::Singleton;
}

void Application::Quit()
{
    SaveOnExit();
    if (m_device)
        m_device->setEventReceiver(nullptr);
    if (MpManager::Singleton)
        MpManager::Singleton->MP_EndCommunication();
}

void Application::SaveOnExit()
{
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->Save();
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->Save();
    if (TrackingLog::Singleton)
        TrackingLog::Singleton->SaveLog();
}

const char* Application::GetLanguageSuffix(int language)
{
    // Simplified Chinese reads the Chinese files.
    static const char* const kSuffixes[12] = {"_EN", "_FR", "_DE", "_IT", "_SP", "_JP",
                                              "_KR", "_CN", "_CN", "_TW", "_BR", "_RU"};
    return language >= 0 && language < 12 ? kSuffixes[language] : kSuffixes[0];
}

namespace
{

// Device codes and short names of the twelve languages, by language index.
const char* const kDeviceCodes[12] = {"en", "fr", "de", "it", "es", "ja", "ko", "zh", "sc", "tw", "pt", "ru"};
const char* const kShortNames[12] = {"EN", "FR", "DE", "IT", "SP", "JP", "KR", "CN", "SC", "TW", "BR", "RU"};

} // namespace

void Application::GetDeviceLanguage(char* out)
{
    if (!out)
        return;
    const int index = ::GetDeviceLanguage();
    // Simplified and traditional Chinese and Russian have no device code of their own here.
    const bool known = index >= 0 && index < 12 && index != 8 && index != 9 && index != 11;
    std::strcpy(out, known ? kDeviceCodes[index] : "");
}

const char* Application::GetLanguageShortName(int index)
{
    return index >= 0 && index < 12 ? kShortNames[index] : kShortNames[0];
}

void Application::ChooseLanguageFromDevice()
{
    if (m_language != -1)
        return;
    char code[16] = {};
    GetDeviceLanguage(code);
    // The two-letter codes match on their first two characters, Russian on the whole string.
    static const int kOrder[11] = {0, 2, 1, 3, 4, 5, 6, 7, 10, 8, 9};
    for (int index : kOrder)
        if (std::strncmp(code, kDeviceCodes[index], 2) == 0)
        {
            m_language = index;
            return;
        }
    if (std::strcmp(code, "ru") == 0)
        m_language = 11;
}

void Application::UnloadLevelStrings()
{
    if (m_levelStrings)
        m_levelStrings->FreeMemory();
}

void Application::GetVersion(char* out, bool)
{
    if (out)
        std::sprintf(out, "%d.%d.%d", 1, 0, 4);
}

bool Application::LoadStrings(const char* name)
{
    vitrel::io::IFileSystem* fileSystem = m_device ? m_device->getFileSystem().get() : nullptr;
    if (!fileSystem || !name || !m_currentStrings)
        return false;
    const std::string base = name;
    const std::string suffix = GetLanguageSuffix(m_language);
    // Opens the named files; null in the array for those that are missing.
    auto open = [fileSystem](const std::string& fileName)
    {
        vitrel::io::IReadFile* file = fileSystem->createAndOpenFile(fileName.c_str());
        if (!file)
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The string file %s was not found",
                                      fileName.c_str());
        return file;
    };
    vitrel::io::IReadFile* files[5] = {};
    bool ok = (files[0] = open(base + suffix + ".bin")) && (files[1] = open(base + suffix + ".off")) &&
              m_currentStrings->LoadStringPack(files[0], files[1]) == 0;
    ok = ok && (files[2] = open(base + "_VOICE.bin")) && (files[3] = open(base + "_VOICE.off")) &&
         m_currentStrings->LoadVoicePack(files[2], files[3]) == 0;
    ok = ok && (files[4] = open(base + "_map.bin")) && m_currentStrings->LoadStringMap(files[4]) == 0;
    for (vitrel::io::IReadFile* file : files)
        if (file)
            file->drop();
    return ok;
}

namespace
{

const char kInterfaceFile[] = "interface.dat";

std::string InterfaceSavePath()
{
    char path[256];
    GetSaveFilePath(path, sizeof path, kInterfaceFile);
    return path;
}

} // namespace

bool Application::SaveInterfaceData()
{
    CLevel* level = CLevel::GetLevel();
    if (!level)
        return false;
    // The content is made in memory, then replaces the file in one step, so a failed write keeps
    // the last good layout.
    vitrel::io::CMemoryWriteFile* buffer = new vitrel::io::CMemoryWriteFile();
    bool ok = level->SaveInterface(buffer);
    ok = ok &&
         vitrel::io::writeSaveFile(InterfaceSavePath().c_str(), buffer->getBuffer(), buffer->getBufferSize());
    buffer->drop();
    return ok;
}

bool Application::LoadInterfaceData()
{
    CLevel* level = CLevel::GetLevel();
    vitrel::IDevice* device = s_instance ? s_instance->m_device : nullptr;
    if (!level || !device)
        return false;
    std::vector<unsigned char> bytes;
    if (!vitrel::io::readSaveFile(device->getFileSystem().get(), InterfaceSavePath().c_str(), bytes))
        return false;
    vitrel::io::IReadFile* file = vitrel::io::createMemoryReadFile(
        bytes.data(), static_cast<long>(bytes.size()), kInterfaceFile, false);
    const bool ok = level->LoadInterface(file);
    file->drop();
    if (!ok)
        DeleteInterfaceSave();
    return ok;
}

bool Application::DeleteInterfaceSave()
{
    return vitrel::io::removeSaveFile(InterfaceSavePath().c_str());
}

namespace
{

const char kCheckpointFile[] = "save.dat";

std::string CheckpointSavePath()
{
    char path[256];
    GetSaveFilePath(path, sizeof path, kCheckpointFile);
    return path;
}

} // namespace

namespace
{

// The version from the first four bytes of a checkpoint (raw, little-endian); -1 for a file too
// short to hold one, which counts as a wrong version.
int CheckpointVersion(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 4)
        return -1;
    return static_cast<int>(static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8) |
                            (static_cast<unsigned>(bytes[2]) << 16) |
                            (static_cast<unsigned>(bytes[3]) << 24));
}

} // namespace

bool Application::SaveCheckPoint()
{
    if (!m_checkpointStream)
        m_checkpointStream = std::make_unique<CMemoryStream>(kCheckpointStreamSize);
    CMemoryStream& stream = *m_checkpointStream;
    stream.SetPos(0);
    stream.SetSize(0);
    stream.ClearError();
    // The version goes first as 4 raw bytes in the device's (little-endian) order.
    const unsigned char version[4] = {kCheckpointVersion & 0xFF, (kCheckpointVersion >> 8) & 0xFF,
                                      (kCheckpointVersion >> 16) & 0xFF, (kCheckpointVersion >> 24) & 0xFF};
    stream.WriteData(version, 4);
    // Without a level the checkpoint is the version alone.
    CLevel* level = CLevel::GetLevel();
    if (level && !level->Save(&stream))
    {
        // A level block that could not be made would leave a file no load accepts; the previous
        // checkpoint stays instead.
        vitrel::os::Printer::log("The level could not save its checkpoint; the previous one stays",
                                 vitrel::ELL_ERROR);
        return false;
    }
    if (stream.HasError())
    {
        vitrel::os::Printer::log("The checkpoint stream overflowed; the previous one stays",
                                 vitrel::ELL_ERROR);
        return false;
    }
    // A checkpoint that did not reach the disk whole is not reported as saved; the previous file
    // stays.
    if (!vitrel::io::writeSaveFile(CheckpointSavePath().c_str(), stream.GetBuffer(),
                                   static_cast<std::size_t>(stream.GetSize())))
    {
        vitrel::os::Printer::log("The checkpoint could not be written; the previous one stays",
                                 vitrel::ELL_ERROR);
        return false;
    }
    return true;
}

bool Application::Save(const char* /*name*/)
{
    return SaveCheckPoint();
}

bool Application::LoadCheckPoint()
{
    if (!m_device)
        return false;
    std::vector<unsigned char> bytes;
    if (!vitrel::io::readSaveFile(m_device->getFileSystem().get(), CheckpointSavePath().c_str(), bytes))
        return false;
    const int version = CheckpointVersion(bytes);
    if (version != kCheckpointVersion)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "The checkpoint file is of version %d, not %d; it is deleted", version,
                                  kCheckpointVersion);
        DeleteSaveGame();
        return false;
    }
    CLevel* level = CLevel::GetLevel();
    if (!level)
        return true;
    CMemoryStream stream(bytes.data() + 4, static_cast<unsigned>(bytes.size() - 4), false);
    // Only a wrong version deletes the file; a level block that does not read back leaves it in
    // place for a later retry or continue.
    if (!level->Load(&stream))
    {
        vitrel::os::Printer::log("The level could not read its checkpoint block", vitrel::ELL_ERROR);
        return false;
    }
    return true;
}

bool Application::Load()
{
    return ExistsCheckPointSave() && LoadCheckPoint();
}

bool Application::ExistsCheckPointSave() const
{
    if (!m_device)
        return false;
    std::vector<unsigned char> bytes;
    if (!vitrel::io::readSaveFile(m_device->getFileSystem().get(), CheckpointSavePath().c_str(), bytes))
        return false;
    const int version = CheckpointVersion(bytes);
    if (version == kCheckpointVersion)
        return true;
    vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                              "The checkpoint file is of version %d, not %d; it is deleted", version,
                              kCheckpointVersion);
    DeleteSaveGame();
    return false;
}

bool Application::DeleteSaveGame()
{
    return vitrel::io::removeSaveFile(CheckpointSavePath().c_str());
}

bool Application::ExistsSave() const
{
    return CGameProgress::Singleton && CGameProgress::Singleton->m_iCurrentLevel >= 0;
}

int Application::GetLevelIndexSP(const char* levelFile)
{
    if (!levelFile)
        return -1;
    for (int i = 0; i < kLevelInfoSPCount; ++i)
        if (std::strcmp(GetLevelInfoSP(i)->fileName, levelFile) == 0)
            return i;
    return -1;
}

int Application::GetLevelIndexMP(const char* levelFile)
{
    if (!levelFile)
        return -1;
    for (int i = 0; i < kLevelInfoMPCount; ++i)
        if (std::strcmp(GetLevelInfoMP(i)->fileName, levelFile) == 0)
            return i;
    return -1;
}

void Application::ComposeDebugLines()
{
    // Frame statistics of the driver, then the player camera's field of view (in degrees, times
    // 480/320), near plane and far plane (in thousands), all 0 without a level or player.
    vitrel::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
    CLevel* level = CLevel::GetLevel();
    double fov = 0.0, zNear = 0.0, zFar = 0.0;
    if (level && level->GetPlayerComponent() && level->GetGameCamera())
        if (const vitrel::scene::ICameraSceneNode* camera = level->GetGameCamera()->GetCameraNode())
        {
            fov = camera->getFOV() * vitrel::core::RADTODEG64 * 480.0 / 320.0;
            zNear = camera->getNearValue();
            zFar = camera->getFarValue() / 1000.0;
        }
    char text[256];
    std::snprintf(text, sizeof text, " FPS:%d T:%u B:%u D:%u/%u FOV:%.0f ZN:%.0f ZF:%.0fK",
                  driver ? driver->getFPS() : 0, driver ? driver->getPrimitiveCountDrawn(0) : 0u,
                  driver ? driver->getTextureBindingCount() : 0u, driver ? driver->getDrawCallCount() : 0u,
                  driver ? driver->getDrawCall2DCount() : 0u, fov, zNear, zFar);
    std::string first = text;
    // The active zone's collision triangles, then the last sweep's hits and tested triangles.
    if (const CCollisionManager* collision = level ? level->GetCollisionManager() : nullptr)
    {
        std::snprintf(text, sizeof text, " C:%d/%d/%d", collision->GetActiveZoneTriangleCount(),
                      collision->GetTriangleHits(),
                      static_cast<int>(collision->GetCandidateTriangles().size()));
        first += text;
    }
    // Active enemies, then the ids of the active zones and meta-zones.
    std::snprintf(text, sizeof text, " E:%d", CLevel::s_iDebugInfoActiveEnemies);
    std::string second = text;
    second += " Z: ";
    for (const int zone : CLevel::s_iDebugInfoActiveZones)
        second += std::to_string(zone) + " ";
    second += "  MZ: ";
    for (const int zone : CLevel::s_iDebugInfoActiveMetaZones)
        second += std::to_string(zone) + " ";
    FlashManager* ui = FlashManager::GetInstance();
    ui->m_debugLine[0] = first;
    ui->m_debugLine[1] = second;
}

void Application::DeviceBtnPressed_Back()
{
    QueueDeviceKey(kDeviceBackEvent);
}

void Application::DeviceBtnPressed_Menu()
{
    QueueDeviceKey(kDeviceMenuEvent);
}

void Application::QueueDeviceKey(int eventId)
{
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    if (events && !events->HasEvent(eventId))
        events->AddEvent(eventId, 2);
}
