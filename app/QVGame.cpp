#include "app/QVGame.h"

#include "app/AppPlaybook.h"
#include "app/EventHandler.h"
#include "app/Screen.h"
#include "app/VideoPlayer.h"
#include "platform/PlatformEvents.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
const int kWidth = 1024;
const int kHeight = 600;
/// The sleep of one main-loop iteration while the window is inactive.
const int kInactiveSleepMs = 100;
/// The longest wait for a picture or an event while the intro plays.
const int kIntroWaitMs = 20;
} // namespace

QVGame* QVGame::instance()
{
    static QVGame game;
    return &game;
}

int QVGame::start()
{
    if (!init())
        return 1;
    playIntroVideo();
    while (!m_destroyed)
    {
        EventHandler::instance()->handleEvents();
        if (m_destroyed)
            break;
        if (m_active)
        {
            AppPlaybook::instance()->onAppUpdate();
            Screen::instance()->swapBuffers();
            ++m_frames;
            if (m_frameLimit > 0 && m_frames == m_frameLimit)
                platform::postExit();
        }
        else
        {
            // A plain sleep: while inactive the loop goes round about ten times a second, however
            // many events arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(kInactiveSleepMs));
        }
        EventHandler::instance()->setListener(this);
    }
    return 0;
}

bool QVGame::init()
{
    if (!AppPlaybook::instance()->hasPaths())
        return false;
    if (!Screen::instance()->init(kWidth, kHeight))
        return false;
    if (!EventHandler::instance()->init(kWidth, kHeight))
    {
        std::printf("QVGame: the platform's event queue could not be started\n");
        Screen::instance()->destroy();
        return false;
    }
    if (!AppPlaybook::instance()->onAppInit(kWidth, kHeight))
    {
        EventHandler::instance()->destroy();
        Screen::instance()->destroy();
        return false;
    }
    m_active = true;
    m_destroyed = false;
    return true;
}

void QVGame::playIntroVideo()
{
    Screen* screen = Screen::instance();
    screen->cleanScreenForVideo();
    m_videoPlayer = new VideoPlayer(screen->width(), screen->height(), [screen]() { screen->swapBuffers(); });
    EventHandler::instance()->setListener(m_videoPlayer);
    m_videoPlayer->play(AppPlaybook::instance()->getVideoFileName());
    while (m_videoPlayer->isPlaying())
    {
        EventHandler::instance()->handleEvents();
        // Waits for the next picture or an event instead of polling without pause.
        platform::waitForEvent(m_videoPlayer->msUntilNextFrame(kIntroWaitMs));
    }
    m_videoPlayer->stop();
    EventHandler::instance()->setListener(nullptr);
    const bool exitRequested = m_videoPlayer->isExitRequested();
    delete m_videoPlayer;
    m_videoPlayer = nullptr;
    if (exitRequested)
        onExit();
}

void QVGame::destroy()
{
    // The application is destroyed once; the pump and the window are shut whenever they are open,
    // also when they were opened again after the application was destroyed.
    if (!m_destroyed)
    {
        EventHandler::instance()->setListener(nullptr);
        AppPlaybook::instance()->onAppDestroy();
    }
    EventHandler::instance()->destroy();
    Screen::instance()->destroy();
    m_destroyed = true;
}

void QVGame::onFullScreen()
{
    m_active = true;
    AppPlaybook::instance()->onAppResume();
}

void QVGame::onMinimizedOrInvisible()
{
    m_active = false;
    AppPlaybook::instance()->onAppPause();
}

void QVGame::onScreenRotationChanged(int angle)
{
    Screen::instance()->setRotation(angle);
}

void QVGame::onExit()
{
    m_active = false;
    destroy();
}

void QVGame::onTouchPress(int touchId, int x, int y)
{
    AppPlaybook::instance()->onTouchPress(touchId, x, y);
}

void QVGame::onTouchRelease(int touchId, int x, int y)
{
    AppPlaybook::instance()->onTouchRelease(touchId, x, y);
}

void QVGame::onTouchMove(int touchId, int x, int y)
{
    AppPlaybook::instance()->onTouchMove(touchId, x, y);
}

void QVGame::onBackKey()
{
    AppPlaybook::instance()->onBackKey();
}

void QVGame::onMenuKey()
{
    AppPlaybook::instance()->onMenuKey();
}
