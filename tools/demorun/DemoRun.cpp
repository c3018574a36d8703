#include "tools/demorun/DemoRun.h"

#include "app/AppPlatform.h"
#include "app/AppPlaybook.h"
#include "app/Application.h"
#include "app/EventHandler.h"
#include "app/QVGame.h"
#include "app/Screen.h"
#include "app/VideoPlayer.h"
#include "app/gxGameState.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "platform/GLWindow.h"
#include "game/objects/GameRandom.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "tools/TempFolder.h"
#include "tools/demodata/DemoData.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace demorun
{

namespace
{

std::uint32_t s_wallBase = 0;
std::uint32_t s_wallOffset = 0;

std::uint32_t InjectedWall()
{
    return s_wallBase + s_wallOffset;
}

// The frame limiter's waits: recorded, and passed on the injected clock at once.
std::vector<std::uint32_t> s_sleeps;

void InjectedSleep(std::uint32_t milliseconds)
{
    s_sleeps.push_back(milliseconds);
    s_wallOffset += milliseconds;
}

void PushMouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    }
    else
    {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

} // namespace

DemoRun::DemoRun() = default;

DemoRun::~DemoRun()
{
    Stop();
    // The window's last events (hidden, quit) stay queued after the game ends; later tests in
    // this process must not receive them.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    vitrel::os::Timer::setWallClock(nullptr);
    vitrel::os::Timer::setSleeper(nullptr);
    vitrel::os::Printer::setOutputSink(nullptr, nullptr);
    if (!m_previousDir.empty() && chdir(m_previousDir.c_str()) != 0)
        std::fprintf(stderr, "DemoRun: cannot go back to %s\n", m_previousDir.c_str());
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

bool DemoRun::WriteData(std::string& error)
{
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd))
        m_previousDir = cwd;
    testsupport::TempPattern pattern{"demo_run_"};
    if (!mkdtemp(pattern))
    {
        error = "no temporary run folder";
        return false;
    }
    m_folder = pattern;
    const std::string data = m_folder + "/app/native/data";
    std::error_code failed;
    std::filesystem::create_directories(data, failed);
    std::filesystem::create_directories(m_folder + "/data", failed);
    if (failed)
    {
        error = "cannot make " + data;
        return false;
    }
    if (!demodata::WriteAll(data))
    {
        error = "the demo data set could not be written";
        return false;
    }
    if (chdir(m_folder.c_str()) != 0)
    {
        error = "cannot enter " + m_folder;
        return false;
    }
    return true;
}

bool DemoRun::Start(std::string& error)
{
    // The playbook takes its folders from the working directory the first time it is asked; the
    // process may have asked before, elsewhere, so the run folder's paths are set here.
    AppPlaybook::instance();
    std::snprintf(m_gAppPath, sizeof m_gAppPath, "%s/app/native/data/", m_folder.c_str());
    std::snprintf(m_gSavPath, sizeof m_gSavPath, "%s/data/", m_folder.c_str());

    // One window stays open until the process ends, so that the graphics library stays loaded and
    // what its shader compiler keeps is still known to the leak checker at exit.
    static platform::GLWindow* keeper = nullptr;
    if (!keeper)
    {
        keeper = new platform::GLWindow();
        if (!keeper->create(16, 16))
        {
            error = "no OpenGL ES 2 window: " + keeper->lastError();
            return false;
        }
    }
    s_wallBase = vitrel::os::Timer::getSystemWallClock();
    s_wallOffset = 0;
    vitrel::os::Timer::setWallClock(&InjectedWall);
    s_sleeps.clear();
    vitrel::os::Timer::setSleeper(&InjectedSleep);
    mbAppRequestExit = false;
    // The game seeds its generator from the real clock, so each run would see other spreads,
    // hurt flashes and picks; a fixed seed makes a run's play the same every time it is run.
    g_nRandomSeed = kRandomSeed;
    std::srand(kRandomSeed);
    // The engine's log lines go to the standard error stream, as the process prints them.
    vitrel::os::Printer::setOutputSink([](const char* line, void*) { std::fputs(line, stderr); }, nullptr);
    if (!QVGame::instance()->init())
    {
        error = "the game did not start";
        return false;
    }
    // The real clock set the start; from now on the injected one runs the game.
    vitrel::os::g_appStart = InjectedWall();
    m_started = true;
    return true;
}

int DemoRun::PlayIntro(int releaseAtMs, const std::vector<int>& sampleAtMs, std::vector<Rgb>* colourAt)
{
    // As the platform application plays it, with the player on the injected clock.
    Screen* screen = Screen::instance();
    screen->cleanScreenForVideo();
    std::int64_t now = 0;
    std::vector<Rgb> seen;
    Rgb shown{-1, -1, -1};
    // Each picture is read at the screen centre as it is presented, before the swap.
    VideoPlayer player(screen->width(), screen->height(),
                       [screen, &shown]()
                       {
                           std::uint8_t p[4] = {};
                           glReadPixels(screen->width() / 2, screen->height() / 2, 1, 1, GL_RGBA,
                                        GL_UNSIGNED_BYTE, p);
                           shown = {p[0], p[1], p[2]};
                           screen->swapBuffers();
                       });
    player.media().setClock([&now]() { return now; });
    EventHandler::instance()->setListener(&player);
    player.play(AppPlaybook::instance()->getVideoFileName());
    const int kStep = 40;
    // The platform application's intro loop: the position read, then the events pumped.
    for (; now < 60000; now += kStep)
    {
        if (!player.isPlaying())
            break;
        for (int at : sampleAtMs)
            if (at == now)
                seen.push_back(shown);
        if (now == releaseAtMs)
        {
            Press(512, 300);
            Release(512, 300);
        }
        EventHandler::instance()->handleEvents();
    }
    player.stop();
    EventHandler::instance()->setListener(nullptr);
    if (colourAt)
        *colourAt = seen;
    return static_cast<int>(now);
}

bool DemoRun::Frame(bool readBack)
{
    QVGame* game = QVGame::instance();
    if (!m_started || game->isDestroyed())
        return false;
    s_wallOffset += static_cast<std::uint32_t>(m_frameMs);
    // The platform application's main loop, one turn.
    EventHandler::instance()->handleEvents();
    if (game->isDestroyed())
        return false;
    if (game->isActive())
    {
        AppPlaybook::instance()->onAppUpdate();
        if (readBack)
        {
            m_pixels.assign(static_cast<std::size_t>(1024 * 600 * 4), 0);
            glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        }
        Screen::instance()->swapBuffers();
    }
    EventHandler::instance()->setListener(game);
    return !game->isDestroyed();
}

std::vector<std::uint32_t> DemoRun::TakeSleeps()
{
    std::vector<std::uint32_t> taken;
    taken.swap(s_sleeps);
    return taken;
}

void DemoRun::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

bool DemoRun::TopIs(int kind) const
{
    gxGameState* top = g_app ? g_app->CurrentState() : nullptr;
    return top && top->isKindOf(kind);
}

bool DemoRun::RunUntilTop(int kind, int limit)
{
    for (int i = 0; i < limit && !TopIs(kind); ++i)
        if (!Frame())
            return false;
    return TopIs(kind);
}

std::vector<std::string> DemoRun::Screens() const
{
    std::vector<std::string> names;
    const MyMenuFX* fx = FlashManager::GetInstance()->GetMenuFX();
    for (int i = 0; fx && i < fx->GetStackDepth(); ++i)
        names.push_back(fx->GetStackEntry(i)->GetName());
    return names;
}

std::string DemoRun::TopScreen() const
{
    const std::vector<std::string> names = Screens();
    return names.empty() ? std::string() : names.back();
}

bool DemoRun::RunUntilScreen(const std::string& name, int limit)
{
    for (int i = 0; i < limit && TopScreen() != name; ++i)
        if (!Frame())
            return false;
    return TopScreen() == name;
}

void DemoRun::Press(int x, int y)
{
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
}

void DemoRun::Move(int x, int y)
{
    PushMouse(SDL_MOUSEMOTION, x, y);
}

void DemoRun::Release(int x, int y)
{
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
}

void DemoRun::Tap(int x, int y, int settle)
{
    Press(x, y);
    Frame();
    Release(x, y);
    Frames(settle + 1);
}

void DemoRun::RequestQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

bool DemoRun::TapThroughLoading(int limit)
{
    for (int i = 0; i < limit && TopIs(Application::KIND_LOADING); i += 10)
        Tap(kLoadingTap[0], kLoadingTap[1], 8);
    return TopIs(Application::KIND_GAMEPLAY);
}

bool DemoRun::HoldStickUntil(int dx, int dy, int limit, const std::function<bool()>& done)
{
    Press(kMoveStick[0], kMoveStick[1]);
    Frame();
    Move(kMoveStick[0] + dx / 2, kMoveStick[1] + dy / 2);
    Frame();
    Move(kMoveStick[0] + dx, kMoveStick[1] + dy);
    bool reached = done();
    for (int i = 0; i < limit && !reached; ++i)
    {
        Frame();
        reached = done();
    }
    Release(kMoveStick[0] + dx, kMoveStick[1] + dy);
    Frame();
    return reached;
}

Rgb DemoRun::At(int x, int y) const
{
    if (m_pixels.empty() || x < 0 || y < 0 || x >= 1024 || y >= 600)
        return {-1, -1, -1};
    const std::size_t at = (static_cast<std::size_t>(599 - y) * 1024 + static_cast<std::size_t>(x)) * 4;
    return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2]};
}

bool DemoRun::GameEnded() const
{
    return QVGame::instance()->isDestroyed();
}

bool DemoRun::StartToFirstHub(std::string& error)
{
    return WriteData(error) && Start(error) && IntroToFirstHub(error);
}

bool DemoRun::IntroToFirstHub(std::string& error)
{
    PlayIntro(7080, {}, nullptr);
    if (!RunUntilTop(Application::KIND_MAIN_MENU, 300) || !RunUntilScreen("MainMenuFlashScreen", 100))
    {
        error = "the main menu's title screen did not show";
        return false;
    }
    Tap(kTitleTap[0], kTitleTap[1]);
    if (!RunUntilScreen("MainMenuFirstTime", 60))
    {
        error = "the title screen's tap did not open the first-start hub";
        return false;
    }
    return true;
}

bool DemoRun::StartNewGame(std::string& error)
{
    Tap(kNewGameFirst[0], kNewGameFirst[1]);
    Tap(kEasy[0], kEasy[1]);
    if (!TapThroughLoading(600))
    {
        error = "the level did not start after new game and easy";
        return false;
    }
    // The kill camera off: on some rolls of the game's generator (seeded from the clock) a kill
    // starts the death camera, whose slow motion would stretch what the cases count in frames.
    if (CGameSettings::Singleton)
        CGameSettings::Singleton->m_bKillCam = false;
    return true;
}

bool Near(const Rgb& seen, const Rgb& expected, int tolerance)
{
    return std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
           std::abs(seen.b - expected.b) <= tolerance;
}

std::string Show(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

void DemoRun::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    QVGame::instance()->destroy();
}

} // namespace demorun
