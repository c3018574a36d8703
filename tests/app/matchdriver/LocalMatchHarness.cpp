/*
 * Brings up the application without a window, runs it frame by frame on a clock moved by hand, and
 * takes it down again. Start saves process-wide hooks, services and screen settings, replaces them
 * with fixed ones, writes small movies and levels as game data and opens the Flash UI; Stop puts
 * the saved values back. In between, Press and Release feed touches to the UI, and Frame passes
 * time to the UI, the transport and the top state. Frames and touches need a Start that succeeded,
 * and because so much of this is global, only one harness can run at a time in a process.
 */
#include "tests/app/matchdriver/LocalMatchHarness.h"

#include "app/AppMenuShell.h"
#include "app/AppPlatform.h"
#include "app/GS_FlashMainMenu.h"
#include "app/gxGameState.h"
#include "app/LevelSystems.h"
#include "app/MpGameServices.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/io/CFileSystem.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelInfo.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/MpMenuStates.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/IHudServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/MpProfile.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "platform/PlatformEvents.h"
#include "tools/movies/HudMovie.h"
#include "tools/movies/MainMenuMovie.h"
#include "tools/lvc/LvcWriter.h"

#include <cstdio>
#include <unistd.h>

namespace matchharness
{

namespace
{
// Milliseconds. It lives at file level so that the getTime lambda, which captures nothing, can
// read it.
int s_now = 100000;
} // namespace

int LocalMatchHarness::Now()
{
    return s_now;
}

LocalMatchHarness::LocalMatchHarness() = default;

LocalMatchHarness::~LocalMatchHarness()
{
    Stop();
}

void LocalMatchHarness::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    // A file that cannot be opened is skipped without a report; for the main-menu movie, Start's
    // later check of the menu root tells whether it loaded.
    std::FILE* f = std::fopen((m_dataFolder + "/" + name).c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool LocalMatchHarness::Start(const std::string& dataFolder, const std::string& saveFolder,
                              unsigned short port, std::string& error)
{
    m_dataFolder = dataFolder;
    vitrel::io::CFileSystem::setFolders(dataFolder.c_str(), saveFolder.c_str());
    // The folder should be an absolute path, since WriteFile still puts it before each name after
    // the working directory has moved there.
    if (chdir(dataFolder.c_str()) != 0)
    {
        error = "cannot enter the data folder " + dataFolder;
        return false;
    }
    // From here on Stop has work to do, even when a later step of Start fails.
    m_started = true;
    // Copied before the installs below overwrite the hooks and services; Stop writes these copies
    // back.
    m_savedHooks = vitrel::getDeviceHooks();
    m_savedLevelShell = LEVEL_GetShellServices();
    m_savedUiShell = UI_GetShellServices();
    m_savedHud = IHudServices::Get();
    m_savedLevelSystems = ILevelSystems::Get();
    vitrel::video::installDeviceHooks();
    vitrel::collada::installDeviceHooks();
    m_device = vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
    if (!m_device || !m_device->getFileSystem()->changeWorkingDirectoryTo(dataFolder.c_str()))
    {
        error = "no null-driver device on the data folder";
        return false;
    }
    m_savedDevice = g_device;
    g_device = m_device;
    m_savedW = g_ScreenW;
    m_savedH = g_ScreenH;
    g_ScreenW = 1024;
    g_ScreenH = 600;

    // Loopback only: the wireless network counts as on and every datagram stays on 127.0.0.1.
    platform::setNetworkAvailableOverride(1);
    Comms::SetLocalNetwork(port, "127.255.255.255");
    // Each Start begins at the same time, so a second run in one process sees the same clock
    // values as the first.
    s_now = 100000;

    m_app = Application::GetInstance();
    m_app->Init(m_device);
    g_app = m_app;
    m_app->m_frameMs = kFrameMs;
    APP_InstallLevelSystems();
    APP_InstallMenuShellServices();
    APP_InstallMpGameServices();
    SMpShellServices mp;
    mp.getTime = [] { return s_now; };
    mp.isWLanEnabled = [] { return platform::isNetworkAvailable(); };
    MP_InstallShellServices(mp);
    // Works on a copy of the installed table, so the entries not set here keep their functions.
    SUiShellServices ui = UI_GetShellServices();
    ui.getFrameStep = [] { return kFrameMs; };
    ui.getScreenWidth = [] { return 1024; };
    ui.getScreenHeight = [] { return 600; };
    ui.isWLanEnabled = [] { return platform::isNetworkAvailable(); };
    UI_InstallShellServices(ui);
    SLevelShellServices level = LEVEL_GetShellServices();
    level.getFrameTime = [] { return kFrameMs; };
    level.getScreenWidth = [] { return 1024; };
    level.getScreenHeight = [] { return 600; };
    LEVEL_InstallShellServices(level);

    // Only a missing singleton is created and owned here. One that already exists is used and
    // changed, but Stop does not destroy it.
    if (!CGameSettings::Singleton)
        m_settings = std::make_unique<CGameSettings>();
    if (!CGameProgress::Singleton)
        m_progress = std::make_unique<CGameProgress>();
    if (!MpProfile::Singleton)
        m_profile = std::make_unique<MpProfile>();
    MpProfile::Singleton->SetNickname("Ann");
    // A campaign in progress: the front end opens the main hub.
    CGameProgress::Singleton->m_iCurrentLevel = 2;
    CGameSettings::Singleton->m_iFrontEndStep = 0;
    CGameSettings::Singleton->m_iMenuReturnTarget = 0;

    // Every multiplayer map and the menus' background level: one empty zone each.
    std::vector<std::string> levels = {"main_menu.lvc"};
    // The map table has no count here; the first null entry ends it.
    for (int map = 0; GetLevelInfoMP(map) != nullptr; ++map)
        levels.push_back(GetLevelInfoMP(map)->fileName);
    for (const std::string& name : levels)
    {
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(1));
        if (!lvc::WriteFile(m_dataFolder + "/" + name, writer.Write()))
        {
            error = "cannot write the level " + name;
            return false;
        }
    }
    WriteFile("MainMenu_1024.swf", testsupport::BuildMainMenuMovie());
    WriteFile("HUD_1024.swf", testsupport::BuildHudMovie());

    SwfSetFileSystem(nullptr);
    MP_RegisterMenuStates();
    m_ui = FlashManager::GetInstance();
    m_ui->Init();
    m_ui->SetInternalState(0);
    // The UI outlives the cases of a test program: one that ended while a loading state had
    // hidden it would leave it hidden and deaf to touches.
    m_ui->SetVisible(true);
    m_ui->EnableAnims(true);
    if (!m_ui->GetMenuFX() || !m_ui->GetMenuFX()->GetRoot())
    {
        error = "the main-menu movie did not load";
        return false;
    }
    GS_FlashMainMenu::s_showIntro = false;
    GS_FlashMainMenu::s_showCredits = false;
    return true;
}

void LocalMatchHarness::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_app)
    {
        // The states go first, while the UI, the profile objects and the application they may use
        // still exist.
        m_app->ClearStateStack();
        if (MpManager::Singleton)
            MpManager::Singleton->MP_EndCommunication();
        if (m_ui)
        {
            m_ui->SetInternalState(2);
            m_ui->Release();
            m_ui->SetVisible(true);
            m_ui->EnableAnims(true);
        }
        IHudServices::Set(m_savedHud);
        ILevelSystems::Set(m_savedLevelSystems);
        // Destroys only what Start created; for a singleton that was there before, the pointer is
        // empty and reset does nothing.
        m_profile.reset();
        m_progress.reset();
        m_settings.reset();
        // Cleared before the application is destroyed, so the global never points at a dead
        // object.
        g_app = nullptr;
        Application::SelfDestroy();
        m_app = nullptr;
    }
    Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
    platform::setNetworkAvailableOverride(-1);
    MP_InstallShellServices(SMpShellServices());
    UI_InstallShellServices(m_savedUiShell);
    LEVEL_InstallShellServices(m_savedLevelShell);
    g_ScreenW = m_savedW;
    g_ScreenH = m_savedH;
    // The global gets its old device back before the harness drops its own.
    g_device = m_savedDevice;
    if (m_device)
        m_device->drop();
    m_device = nullptr;
    vitrel::getDeviceHooks() = m_savedHooks;
    g_reGetState = false;
}

void LocalMatchHarness::Frame()
{
    // The clock moves first, so everything in this frame reads the new time; 30 frames make 990
    // ms.
    s_now += kFrameMs;
    m_app->m_frameMs = kFrameMs;
    m_ui->update(static_cast<float>(kFrameMs));
    if (MpManager::Singleton && MpManager::Singleton->GetComms())
        MpManager::Singleton->GetComms()->update();
    // Read after the UI and the transport have run: if a touch has just changed the state, the new
    // top state is the one updated.
    if (gxGameState* top = m_app->CurrentState())
        top->Update();
}

void LocalMatchHarness::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void LocalMatchHarness::Press(int x, int y)
{
    // Coordinates are narrowed to 16 bits. The last argument is true for a finger going down and
    // false for one lifting.
    const EvTouchScreenPress press(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, true);
    m_ui->GetEvManager()->ProcessEventSync(&press, nullptr);
}

void LocalMatchHarness::Release(int x, int y)
{
    const EvTouchScreenPress release(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, false);
    m_ui->GetEvManager()->ProcessEventSync(&release, nullptr);
}

void LocalMatchHarness::Tap(const int* point)
{
    // The press gets a frame of its own before the release, so a tap takes 13 frames, or 429 ms on
    // the clock.
    Press(point[0], point[1]);
    Frame();
    Release(point[0], point[1]);
    Frames(12);
}

std::vector<std::string> LocalMatchHarness::Screens() const
{
    std::vector<std::string> names;
    const MyMenuFX* fx = m_ui ? m_ui->GetMenuFX() : nullptr;
    // Without a UI or a menu movie the loop does not run, and the list stays empty.
    for (int i = 0; fx && i < fx->GetStackDepth(); ++i)
        names.push_back(fx->GetStackEntry(i)->GetName());
    return names;
}

std::string LocalMatchHarness::Top() const
{
    const std::vector<std::string> names = Screens();
    return names.empty() ? std::string() : names.back();
}

bool LocalMatchHarness::TopIs(int kind) const
{
    // False as well before Start, after Stop and while the state stack is empty.
    return m_app && m_app->CurrentState() && m_app->CurrentState()->isKindOf(kind);
}

bool LocalMatchHarness::RunUntilTop(int kind, int limit)
{
    // The test comes before each frame, so a state already on top costs no frame, and a limit of 0
    // only asks. The check after the loop catches a state that arrives in the last frame allowed.
    for (int i = 0; i < limit && !TopIs(kind); ++i)
        Frame();
    return TopIs(kind);
}

} // namespace matchharness
