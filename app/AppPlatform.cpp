#include "app/AppPlatform.h"
#include "app/AppMenuShell.h"

#include "app/AccelerometerIPhone.h"
#include "app/GS_InGameConnectionLost.h"
#include "app/AppPlaybook.h"
#include "app/TouchScreenBase.h"
#include "app/AppLevelCheckpoint.h"
#include "app/Application.h"
#include "app/Keyboard.h"
#include "app/HealthServices.h"
#include "app/MpGameServices.h"
#include "app/PlayerControlServices.h"
#include "app/QVLSendInviteMessage.h"
#include "app/LevelSystems.h"
#include "app/gxGameState.h"
#include "engine/collada/CResFileManager.h"
#include "engine/scene/CSceneManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "game/shop/CGameSettings.h"
#include "engine/os/Timer.h"
#include "engine/ps/PSManager.h"
#include "engine/video/CNullDriver.h"
#include "game/objects/TTarget.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "game/actors/ActorServices.h"
#include "game/combat/CombatServices.h"
#include "game/fx/FxServices.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpShellServices.h"
#include "game/script/StateAutomat.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/shop/ShopServices.h"
#include "game/shop/ShopShellServices.h"
#include "game/sound/SoundServices.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/PlatformEvents.h"
#include "game/ui/menus/ScreenSize.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <sys/time.h>

char m_gAppPath[kPathBufferSize] = {};
char m_gSavPath[kPathBufferSize] = {};

int g_ScreenW = -1;
int g_ScreenH = -1;
int s_windowWidth = 0;
int s_windowHeight = 0;
Application* g_app = nullptr;
vitrel::IDevice* g_device = nullptr;
int mCurrentLanguage = 0;
int mWaitForInit = 1;
bool g_isAppPaused = false;
int m_timerForResume = 0;
bool g_shouldOpenIGMenu = false;
bool mbAppRequestExit = false;
float mAccelerometerX = 0.f, mAccelerometerY = 0.f, mAccelerometerZ = 0.f;
float mOrientationX = 0.f, mOrientationY = 0.f, mOrientationZ = 0.f;

namespace
{

/// The kinds a state may be of, to name the top state's kind to the libraries that ask.
const int kStateKinds[] = {0, 1, 2, 3, 7, 8, 9, 14, 25, 38, 49};

int currentStateKind()
{
    gxGameState* top = g_app ? g_app->CurrentState() : nullptr;
    if (!top)
        return -1;
    for (int kind : kStateKinds)
        if (top->isKindOf(kind))
            return kind;
    return -1;
}

/// The match manager's way out of a lost match: the connection-lost notice with dialog `kind` over
/// the frozen match. It is shown once; while it is up the match below no longer runs, so a further
/// call (a last update of the match) adds nothing.
void pushConnectionLost(int kind)
{
    if (!g_app || g_app->IsStateInStack(49))
        return;
    GS_InGameConnectionLost* lost = new GS_InGameConnectionLost();
    lost->SetModalType(kind);
    g_app->PushState(lost);
}

/// Gives the engine's libraries their entries of the device hooks. The device's file system, the
/// one with the game's archives, comes from the game's engine factory (`g_CustomVitrelFactory`).
void installEngineHooks()
{
    vitrel::video::installDeviceHooks();
    vitrel::scene::installDeviceHooks();
    vitrel::collada::installDeviceHooks();
    vitrel::ps::installDeviceHooks();
}

/// Gives each game library the services of the libraries above it, lowest library first.
void installGameServices()
{
    FX_InstallServices();
    ACTORS_InstallServices();
    COMBAT_InstallServices();
    SOUND_InstallServices();
    SHOP_InstallServices();
    SCRIPTFUNCTIONS_Install();
}

/// Hands the shell's folders, clocks and services to the libraries that wait for them.
void installShellServices()
{
    vitrel::io::CFileSystem::setFolders(m_gAppPath, m_gSavPath);
    // The save folder, with any folder above it that is missing, is made now, so that the first
    // save finds it. A folder that cannot be made is reported; the game runs on without saves.
    std::error_code failed;
    std::filesystem::create_directories(m_gSavPath, failed);
    if (failed)
        std::fprintf(stderr, "The save folder %s could not be made (%s); nothing will be saved\n", m_gSavPath,
                     failed.message().c_str());
    ZT_API_SET_APP_PATH(m_gAppPath);
    ZT_API_SET_TIME_SOURCE(&OS_GetTime);

    vitrel::io::IFileSystem* fileSystem = g_device->getFileSystem().get();
    StateAutomat::SetFileSystem(fileSystem);

    SMpShellServices mp;
    mp.getTime = &Application::S_GetTime;
    mp.getCurrentGameStateKind = &currentStateKind;
    mp.getSaveFilePath = &GetSaveFilePath;
    mp.getVersion = &Application::GetVersion;
    mp.getLanguageShortName = []()
    { return Application::GetLanguageShortName(g_app ? g_app->m_language : -1); };
    mp.isWLanEnabled = []() { return AppPlaybook::instance()->MP_IsWLanEnabled(); };
    mp.fileSystem = fileSystem;
    mp.sendInviteMessage = &QVLSendInviteMessage;
    mp.pushConnectionLost = &pushConnectionLost;
    MP_InstallShellServices(mp);

    SShopShellServices shop;
    shop.fileSystem = fileSystem;
    shop.getLanguage = []() { return g_app ? g_app->m_language : -1; };
    shop.setLanguage = [](int language)
    {
        if (g_app)
            g_app->m_language = language;
    };
    shop.setOrientation = [](int orientation)
    {
        if (g_app)
            g_app->SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(orientation));
    };
    shop.updateLeftHanded = []()
    {
        if (g_app)
            g_app->UpdateLeftHanded();
    };
    shop.notifyTrophy = &NotifyTrophy;
    shop.getDebugCollision = []() { return CLevel::s_bDebugCol; };
    shop.setDebugCollision = [](bool on) { CLevel::s_bDebugCol = on; };
    // Slow motion is counted in the time the player lives through it, the application's clock.
    shop.getGameClock = []() { return g_app ? g_app->m_totalMs : 0; };
    SHOP_InstallShellServices(shop);

    SLevelShellServices level;
    level.getScreenWidth = []() { return g_ScreenW; };
    level.getScreenHeight = []() { return g_ScreenH; };
    level.getDeviceScaleFactor = &GetDeviceScaleFactor;
    level.getTotalTime = []() { return g_app ? g_app->m_totalMs : 0; };
    level.getFrameTime = []() { return g_app ? g_app->m_frameMs : 0; };
    level.getVideoDriver = []() -> vitrel::video::IVideoDriver*
    { return g_device ? g_device->getVideoDriver() : nullptr; };
    level.drawRectangle = &Application::DrawRectangle;
    level.getTopStateKind = []() { return currentStateKind(); };
    level.getGyroscopeOption = []()
    { return CGameSettings::Singleton && CGameSettings::Singleton->m_bGyroscope; };
    level.enableGyroscope = [](bool on)
    {
        if (g_app)
            g_app->EnableGyroscope(on);
    };
    level.loadCheckPoint = []() { return g_app ? g_app->Load() : false; };
    level.getEffectsEnabled = []() { return g_app ? g_app->m_bEffectsEnabled : true; };
    level.getLevelIndexSP = &Application::GetLevelIndexSP;
    level.saveCheckPoint = []() { return g_app ? g_app->SaveCheckPoint() : false; };
    level.deleteSaveGame = &Application::DeleteSaveGame;
    level.existsCheckPointSave = []() { return g_app && g_app->ExistsCheckPointSave(); };
    level.unloadLevelStrings = []()
    {
        if (g_app)
            g_app->UnloadLevelStrings();
    };
    LEVEL_InstallShellServices(level);
    APP_InstallLevelCheckpoint();
    APP_InstallLevelSystems();
    APP_InstallHealthServices();
    APP_InstallMpGameServices();
    APP_InstallPlayerControlServices();
    installGameServices();

    // The Flash UI's text lookups, its layout saves and the end-of-match flag the scoreboard reads;
    // the other UI members stay as installed.
    SUiShellServices uiTexts = UI_GetShellServices();
    uiTexts.getCurrentStrings = []() -> CStrings* { return g_app ? g_app->GetCurrentStrings() : nullptr; };
    uiTexts.getLevelStrings = []() -> CStrings* { return g_app ? g_app->GetLevelStrings() : nullptr; };
    uiTexts.saveInterfaceData = []() { return Application::SaveInterfaceData() ? 1 : 0; };
    uiTexts.isEndOfMatch = []()
    { return CGameSettings::Singleton && CGameSettings::Singleton->m_bEndOfMatchShown; };
    UI_InstallShellServices(uiTexts);

    // The device, the frame, the screen and the settings the Flash UI reads.
    SUiShellServices ui = UI_GetShellServices();
    ui.getDevice = []() { return g_device; };
    ui.getFrameStep = []() { return g_app ? g_app->m_frameMs : 0; };
    ui.getScreenWidth = []() { return g_ScreenW; };
    ui.getScreenHeight = []() { return g_ScreenH; };
    ui.getDeviceScaleFactor = &GetDeviceScaleFactor;
    // The GPU class stays at its default, 0: this platform never takes the low-class textures.
    ui.isLeftHanded = []() { return CGameSettings::Singleton && CGameSettings::Singleton->m_bLeftHanded; };
    ui.isWLanEnabled = []() { return AppPlaybook::instance()->MP_IsWLanEnabled(); };
    UI_InstallShellServices(ui);

    // The main-menu screens' and the HUD's calls into the shell.
    APP_InstallMenuShellServices();
}

/// Shows the game's screen in the window as the platform has the window sized now: scaled and
/// letterboxed when something other than the game resized it.
void applyWindowFit()
{
    vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    const platform::ScreenFit fit = platform::currentScreenFit();
    if (fit.isIdentity())
    {
        driver->setWindowFit(vitrel::core::dimension2d<int>(), vitrel::core::rect<int>());
        return;
    }
    driver->setWindowFit(vitrel::core::dimension2d<int>(fit.windowWidth, fit.windowHeight),
                         vitrel::core::rect<int>(fit.x, fit.y, fit.x + fit.width, fit.y + fit.height));
}

} // namespace

int OS_GetTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    const std::uint32_t ms =
        static_cast<std::uint32_t>(now.tv_sec) * 1000u + static_cast<std::uint32_t>(now.tv_usec / 1000);
    return static_cast<int>(ms - vitrel::os::g_appStart);
}

bool appInit(int width, int height, int language)
{
    vitrel::os::g_appStart = static_cast<std::uint32_t>(OS_GetTime());
    mCurrentLanguage = language;
    g_ScreenW = width;
    // A 1280 × 800 screen is used as 1280 × 752.
    const int usedHeight = width == 1280 && height == 800 ? 752 : height;
    g_ScreenH = usedHeight;
    TTarget::SetScreenSize(g_ScreenW, g_ScreenH);
    s_windowWidth = width;
    s_windowHeight = usedHeight;

    installEngineHooks();
    const vitrel::core::dimension2d<std::int32_t> size(s_windowWidth, s_windowHeight);
    g_device = vitrel::createDevice(vitrel::video::EDT_OGLES2, size, 32, false, false, false, nullptr);
    if (!g_device)
    {
        // A game that draws nothing is no game: the start fails, as it does without a window.
        std::printf("appInit: the OpenGL ES 2 video driver could not be created; the game cannot start\n");
        std::fflush(stdout);
        return false;
    }
    if (vitrel::video::IVideoDriver* driver = g_device->getVideoDriver())
        driver->setOption(16, false);
    installShellServices();

    g_app = Application::GetInstance();
    g_app->InitAndroid(g_device, "/sdcard/quillori/games/VemtoQZHM");
    g_app->PostInit();
    return true;
}

void appRender()
{
    if (!g_app || g_isAppPaused)
        return;
    if (mbAppRequestExit)
    {
        // The audio engine's threads are joined before the process ends.
        Application::DestroySoundManager();
        std::fflush(stdout);
        std::exit(0);
    }
    if (mWaitForInit > 0)
        --mWaitForInit;
    // After a resume, every frame outside gameplay resumes the sound engine when it is suspended.
    gxGameState* top = g_app->CurrentState();
    QoroSoundManager* sound = QoroSoundManager::Singleton;
    if (m_timerForResume == 1 && !(top && top->isKindOf(Application::KIND_GAMEPLAY)) && !g_shouldOpenIGMenu &&
        sound && sound->IsEngineSuspended())
        sound->ResumeEngine();
    OpenRequestedIngameMenu(g_app->CurrentState());
    LimitFPS(g_app->GetTargetFPS());
    applyWindowFit();
    g_app->Update();
    if (AccelerometerIPhone::Singleton)
        AccelerometerIPhone::Singleton->moved(mAccelerometerX, mAccelerometerY, mAccelerometerZ);
    g_app->ReadOrientation(mOrientationX, mOrientationY, mOrientationZ);
    if (g_device && !g_device->run())
        mbAppRequestExit = true;
}

void LimitFPS(int fps)
{
    static bool s_started = false;
    static int s_lastTimeMS = 0;
    if (fps <= 0)
        return;
    const int now = static_cast<int>(vitrel::os::Timer::getRealTime());
    if (!s_started)
    {
        s_lastTimeMS = now;
        s_started = true;
    }
    const int budget = 1000 / fps;
    const int wait = budget - (now - s_lastTimeMS);
    if (wait > 0 && wait <= budget && g_device)
        g_device->sleep(static_cast<std::uint32_t>(wait), false);
    s_lastTimeMS = static_cast<int>(vitrel::os::Timer::getRealTime());
}

void appPause(bool pause)
{
    if (pause)
    {
        Keyboard::GetInstance().HideKeyboard();
        if (g_isAppPaused)
            return;
        g_isAppPaused = true;
        if (g_app)
            g_app->Suspend();
        m_timerForResume = 0;
        return;
    }
    if (g_isAppPaused)
    {
        g_isAppPaused = false;
        if (g_app)
            g_app->Resume();
        m_timerForResume = 1;
    }
    // Resumed once, whether or not the game was paused.
    QoroSoundManager* sound = QoroSoundManager::Singleton;
    if (sound && sound->IsEngineSuspended())
        sound->ResumeEngine();
}

void appDeinit()
{
    Application::SelfDestroy();
    g_app = nullptr;
    Application::DestroySoundManager();
    // The Flash UI lets go of its movie and the runtime while the device still exists.
    FlashManager* ui = FlashManager::GetInstance();
    if (ui->GetMenuFX())
    {
        ui->SetInternalState(2);
        ui->Release();
    }
    if (g_device)
        g_device->drop();
    g_device = nullptr;
}

void OpenRequestedIngameMenu(gxGameState* top)
{
    if (!g_shouldOpenIGMenu)
        return;
    // The in-game menu opens over gameplay only; the request goes either way.
    if (top && top->isKindOf(Application::KIND_GAMEPLAY))
        if (CLevel* level = CLevel::GetLevel())
            level->OpenIngameMenu();
    g_shouldOpenIGMenu = false;
}

void notifyPauseInGame()
{
    g_shouldOpenIGMenu = true;
}

bool TurnTouchPosition(int& x, int& y, int orientation)
{
    const int scale = static_cast<int>(GetDeviceScaleFactor());
    x /= scale;
    y /= scale;
    if (orientation == 0)
        return true;
    if (orientation == 2)
    {
        x = g_ScreenW - x;
        y = g_ScreenH - y;
        return true;
    }
    return false;
}

namespace
{

void notifyTouch(int kind, int x, int y, int touchId)
{
    if (mWaitForInit > 0)
        return;
    // Without game settings the orientation is 0.
    const int orientation = CGameSettings::Singleton ? CGameSettings::Singleton->m_iOrientation : 0;
    if (!TurnTouchPosition(x, y, orientation))
        return;
    // Kind 0 press, 1 move, 2 release.
    TouchScreenBase::AddTouchEvent(kind, x, y, touchId);
}

} // namespace

void notifyTouchPress(int x, int y, int touchId)
{
    notifyTouch(0, x, y, touchId);
}

void notifyTouchMoved(int x, int y, int touchId)
{
    notifyTouch(1, x, y, touchId);
}

void notifyTouchReleased(int x, int y, int touchId)
{
    notifyTouch(2, x, y, touchId);
}

void GetSaveFilePath(char* out, int size, const char* name)
{
    if (out && size > 0)
        std::snprintf(out, static_cast<std::size_t>(size), "../../../data/%s", name ? name : "");
}

void GetConfigFilePath(char* out, int size, const char* name)
{
    if (out && size > 0)
        std::snprintf(out, static_cast<std::size_t>(size), "%s", name ? name : "");
}

int GetDeviceLanguage()
{
    return mCurrentLanguage;
}

void NotifyTrophy(int) {}

void AndroidOS_callSwapBuffers() {}

float GetDeviceScaleFactor()
{
    return 1.0f;
}

bool IsLowMemoryDevice()
{
    return true;
}

bool IsHighGraphicsDevice()
{
    return false;
}

bool IsScreenRes(EScreenSize size)
{
    const bool bySurface = size == ESS_800x480 || size == ESS_480x320 || size == ESS_1024x768;
    return bySurface ? IsScreenSize(size, g_ScreenW, g_ScreenH, GetDeviceScaleFactor())
                     : IsScreenSize(size, s_windowWidth, s_windowHeight, GetDeviceScaleFactor());
}

bool Is480x320Res()
{
    return IsScreenRes(ESS_480x320);
}

bool Is800x480Res()
{
    return IsScreenRes(ESS_800x480);
}

bool Is1024x768Res()
{
    return IsScreenRes(ESS_1024x768);
}

bool Is960x640Res()
{
    return IsScreenRes(ESS_960x640);
}

bool Is1024x600Res()
{
    return IsScreenRes(ESS_1024x600);
}

bool Is854x480Res()
{
    return IsScreenRes(ESS_854x480);
}

bool Is1280x800Res()
{
    return IsScreenRes(ESS_1280x800);
}

bool Is960x540Res()
{
    return IsScreenRes(ESS_960x540);
}
