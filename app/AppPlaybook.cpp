/*
 * Passes the shell's start-up, frame, pause, touch and key calls on to the application's free
 * functions and `g_app`. The singleton also builds the data and save folder paths, once, from the
 * working directory.
 */
#include "app/AppPlaybook.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "platform/PlatformEvents.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

AppPlaybook* AppPlaybook::instance()
{
    // Built on the first call, which fixes both paths. That call must come before
    // `Application::InitAndroid`, which reads `m_gAppPath` before `Init` gets here.
    static AppPlaybook playbook;
    return &playbook;
}

AppPlaybook::AppPlaybook()
{
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd))
    {
        std::printf("AppPlaybook: the working directory cannot be read; the game cannot start\n");
        std::fflush(stdout);
        return;
    }
    // `snprintf` returns the full length even when it cuts the text, so the check below sees an
    // overflow. The suffix adds 17 characters and the video name 12, so the directory's length
    // plus 29 must stay below `kPathBufferSize`.
    const int app = std::snprintf(m_gAppPath, sizeof m_gAppPath, "%s/app/native/data/", cwd);
    const int sav = std::snprintf(m_gSavPath, sizeof m_gSavPath, "%s/data/", cwd);
    // The video path must fit as well: the data folder and "quillori.m4v".
    if (app < 0 || sav < 0 || app + 12 >= kPathBufferSize || sav >= kPathBufferSize)
    {
        std::printf("AppPlaybook: the working directory is too long (%zu bytes) for the game's %d-byte "
                    "paths; the game cannot start\n",
                    std::strlen(cwd), kPathBufferSize);
        std::fflush(stdout);
        // Drops the possibly cut paths so that neither can name a wrong folder.
        m_gAppPath[0] = m_gSavPath[0] = '\0';
        return;
    }
    m_hasPaths = true;
    std::printf("data: %s\n", m_gAppPath);
}

bool AppPlaybook::onAppInit(int width, int height)
{
    return appInit(width, height, 0);
}

bool AppPlaybook::onAppUpdate()
{
    appRender();
    return true;
}

void AppPlaybook::onAppPause()
{
    notifyPauseInGame();
    appPause(true);
}

void AppPlaybook::onAppResume()
{
    appPause(false);
}

void AppPlaybook::onAppDestroy()
{
    appDeinit();
}

void AppPlaybook::onTouchPress(int touchId, int x, int y)
{
    // The touch id moves from first to last place.
    notifyTouchPress(x, y, touchId);
}

void AppPlaybook::onTouchRelease(int touchId, int x, int y)
{
    notifyTouchReleased(x, y, touchId);
}

void AppPlaybook::onTouchMove(int touchId, int x, int y)
{
    notifyTouchMoved(x, y, touchId);
}

void AppPlaybook::onBackKey()
{
    // Keys pressed before the application exists are dropped; a repeat while its event is still
    // queued adds nothing.
    if (g_app)
        g_app->DeviceBtnPressed_Back();
}

void AppPlaybook::onMenuKey()
{
    if (g_app)
        g_app->DeviceBtnPressed_Menu();
}

const char* AppPlaybook::getVideoFileName()
{
    // The result points into this object, and each call rewrites it.
    std::snprintf(m_videoPath, sizeof m_videoPath, "%squillori.m4v", m_gAppPath);
    std::printf("video path: %s\n", m_videoPath);
    std::fflush(stdout);
    return m_videoPath;
}

bool AppPlaybook::MP_IsWLanEnabled() const
{
    return platform::isNetworkAvailable();
}
