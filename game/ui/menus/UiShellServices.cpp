/*
 * Gives the UI one set of functions for reaching the application shell, through a table of hooks
 * installed at run time. Every call goes to the matching hook if it is set; otherwise a query
 * returns a fixed default, and a command does nothing or logs an error. The table is a single
 * shared object without locking, so it should be installed before the UI relies on real values.
 * The resolution tests at the end go through ScreenSize, which reads the size and scale back from
 * here.
 */
#include "game/ui/menus/UiShellServices.h"

#include "engine/os/Printer.h"
#include "game/ui/menus/ScreenSize.h"

namespace
{
SUiShellServices s_services;
}

void UI_InstallShellServices(const SUiShellServices& services)
{
    // Replaces the whole table, so a hook left empty in the new one falls back to its default even
    // if it was set before.
    s_services = services;
}

const SUiShellServices& UI_GetShellServices()
{
    // Returns a reference to the live table, so a caller that holds on to it sees later installs.
    return s_services;
}

vitrel::IDevice* UI_GetDevice()
{
    return s_services.getDevice ? s_services.getDevice() : nullptr;
}

CStrings* UI_GetCurrentStrings()
{
    return s_services.getCurrentStrings ? s_services.getCurrentStrings() : nullptr;
}

CStrings* UI_GetLevelStrings()
{
    return s_services.getLevelStrings ? s_services.getLevelStrings() : nullptr;
}

int UI_GetFrameStep()
{
    // With no shell the step is 0, so time does not advance for code that adds it up.
    return s_services.getFrameStep ? s_services.getFrameStep() : 0;
}

void UI_SetOnlineMode(int mode)
{
    if (s_services.setOnlineMode)
        s_services.setOnlineMode(mode);
}

int UI_GetOnlineMode()
{
    return s_services.getOnlineMode ? s_services.getOnlineMode() : 0;
}

int UI_GetScreenWidth()
{
    // The defaults 1024, 600 and scale 1 fit together: without a shell the UI passes for a 1024 ×
    // 600 screen.
    return s_services.getScreenWidth ? s_services.getScreenWidth() : 1024;
}

int UI_GetScreenHeight()
{
    return s_services.getScreenHeight ? s_services.getScreenHeight() : 600;
}

float UI_GetDeviceScaleFactor()
{
    return s_services.getDeviceScaleFactor ? s_services.getDeviceScaleFactor() : 1.0f;
}

int UI_GetPhoneGPU()
{
    return s_services.getPhoneGPU ? s_services.getPhoneGPU() : 0;
}

bool UI_IsLeftHanded()
{
    return s_services.isLeftHanded ? s_services.isLeftHanded() : false;
}

bool UI_IsWLanEnabled()
{
    // Defaults to true because false makes MenuState::UpdateLobbyConnectionStatus report a lost
    // lobby.
    return s_services.isWLanEnabled ? s_services.isWLanEnabled() : true;
}

int UI_SaveInterfaceData()
{
    return s_services.saveInterfaceData ? s_services.saveInterfaceData() : 0;
}

bool UI_IsEndOfMatch()
{
    return s_services.isEndOfMatch ? s_services.isEndOfMatch() : false;
}

bool UI_HasGyroscope()
{
    return s_services.hasGyroscope ? s_services.hasGyroscope() : false;
}

void UI_ClearTouchKeyPresses()
{
    // A missing hook is passed over silently here, unlike in the commands below that log an error.
    if (s_services.clearTouchKeyPresses)
        s_services.clearTouchKeyPresses();
}

void UI_SetMenuBackgroundRunning(bool running)
{
    if (s_services.setMenuBackgroundRunning)
        s_services.setMenuBackgroundRunning(running);
}

bool UI_TakeMenuResumed()
{
    return s_services.takeMenuResumed ? s_services.takeMenuResumed() : false;
}

void UI_StartLevel(const char* levelFile)
{
    if (!s_services.startLevel)
    {
        // The placeholder serves the log line only; a hook that is set receives levelFile
        // unchanged, null included.
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "UI: no shell to start the level %s",
                                  levelFile ? levelFile : "(none)");
        return;
    }
    s_services.startLevel(levelFile);
}

void UI_QuitApplication()
{
    if (!s_services.quitApplication)
    {
        vitrel::os::Printer::log("UI: no shell to quit", vitrel::ELL_ERROR);
        return;
    }
    s_services.quitApplication();
}

void UI_ShowPromotion()
{
    if (!s_services.showPromotion)
    {
        vitrel::os::Printer::log("UI: no shell to show the promotion", vitrel::ELL_ERROR);
        return;
    }
    s_services.showPromotion();
}

bool UI_LoadInterfaceData()
{
    // Without a shell the answer is false, that is, nothing was loaded.
    return s_services.loadInterfaceData ? s_services.loadInterfaceData() : false;
}

bool UI_TakeReLoadControl()
{
    return s_services.takeReLoadControl ? s_services.takeReLoadControl() : false;
}

bool UI_LoadStrings(const char* pack)
{
    // Without a hook this reports success though no pack is loaded, so true does not prove that
    // strings are there.
    return s_services.loadStrings ? s_services.loadStrings(pack) : true;
}

void UI_UseLevelStrings(bool level)
{
    if (s_services.useLevelStrings)
        s_services.useLevelStrings(level);
}

bool UI_Is1024x600Res()
{
    return UI_IsScreenRes(ESS_1024x600);
}

bool UI_Is800x480Res()
{
    return UI_IsScreenRes(ESS_800x480);
}

bool UI_Is854x480Res()
{
    return UI_IsScreenRes(ESS_854x480);
}

bool UI_Is1280x800Res()
{
    // Decided by the width alone, as IsScreenSize does for this size.
    return UI_IsScreenRes(ESS_1280x800);
}

bool UI_Is960x640Res()
{
    return UI_IsScreenRes(ESS_960x640);
}

bool UI_Is480x320Res()
{
    return UI_IsScreenRes(ESS_480x320);
}

bool UI_Is1024x768Res()
{
    // True for a screen the shell reports as 512 × 384 at scale 2, not for one reported as 1024 ×
    // 768.
    return UI_IsScreenRes(ESS_1024x768);
}

void UI_PopGameState()
{
    if (!s_services.popGameState)
    {
        vitrel::os::Printer::log("UI: no shell to pop the game state", vitrel::ELL_ERROR);
        return;
    }
    s_services.popGameState();
}

bool UI_GetEndOfMatchState(int* countdownMs, int* inputLockMs)
{
    // Without a hook neither output is written, so callers should set both beforehand or read them
    // only after true.
    return s_services.getEndOfMatchState ? s_services.getEndOfMatchState(countdownMs, inputLockMs) : false;
}
