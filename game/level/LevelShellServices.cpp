/*
 * Forwards the level's requests to the application shell through one table of function pointers.
 * Each wrapper tests its own hook at the time of the call, so a partly filled table works, and an
 * absent hook gives a fixed fallback or skips the call. Installing a table affects the very next
 * call, as nothing is cached.
 */
#include "game/level/LevelShellServices.h"

namespace
{

// The member initialisers make every hook null, so the wrappers already give their fallbacks
// before anything is installed.
SLevelShellServices s_services;

} // namespace

void LEVEL_InstallShellServices(const SLevelShellServices& services)
{
    // The whole table is replaced, not merged: a hook left null in `services` is uninstalled even
    // if it was set before.
    s_services = services;
}

const SLevelShellServices& LEVEL_GetShellServices()
{
    // This refers to the live table, so a caller that wants to restore it later must take a copy
    // before installing another.
    return s_services;
}

int LEVEL_GetScreenWidth()
{
    return s_services.getScreenWidth ? s_services.getScreenWidth() : 1024;
}

int LEVEL_GetScreenHeight()
{
    return s_services.getScreenHeight ? s_services.getScreenHeight() : 600;
}

float LEVEL_GetDeviceScaleFactor()
{
    return s_services.getDeviceScaleFactor ? s_services.getDeviceScaleFactor() : 1.0f;
}

int LEVEL_GetTotalTime()
{
    return s_services.getTotalTime ? s_services.getTotalTime() : 0;
}

vitrel::video::IVideoDriver* LEVEL_GetVideoDriver()
{
    return s_services.getVideoDriver ? s_services.getVideoDriver() : nullptr;
}

int LEVEL_GetFrameTime()
{
    return s_services.getFrameTime ? s_services.getFrameTime() : 0;
}

void LEVEL_DrawRectangle(vitrel::video::SColor colour, const vitrel::core::rect<int>& rectangle)
{
    if (s_services.drawRectangle)
        s_services.drawRectangle(colour, rectangle);
}

int LEVEL_GetTopStateKind()
{
    return s_services.getTopStateKind ? s_services.getTopStateKind() : 0;
}

bool LEVEL_LoadCheckPoint()
{
    return s_services.loadCheckPoint ? s_services.loadCheckPoint() : false;
}

int LEVEL_GetLevelIndexSP(const char* levelFileName)
{
    // The fallback is −1 because 0 is a real index, that of the first campaign row.
    return s_services.getLevelIndexSP ? s_services.getLevelIndexSP(levelFileName) : -1;
}

void LEVEL_UnloadLevelStrings()
{
    if (s_services.unloadLevelStrings)
        s_services.unloadLevelStrings();
}

void LEVEL_UpdateGyroscope()
{
    // Two hooks work together here. Without the switch the option is not even read; with the
    // switch but no option hook the gyroscope is turned off.
    if (s_services.enableGyroscope)
        s_services.enableGyroscope(s_services.getGyroscopeOption ? s_services.getGyroscopeOption() : false);
}

bool LEVEL_SaveCheckPoint()
{
    return s_services.saveCheckPoint ? s_services.saveCheckPoint() : false;
}

bool LEVEL_DeleteSaveGame()
{
    return s_services.deleteSaveGame ? s_services.deleteSaveGame() : false;
}

bool LEVEL_ExistsCheckPointSave()
{
    return s_services.existsCheckPointSave ? s_services.existsCheckPointSave() : false;
}

int LEVEL_GetProgressZoneGroup()
{
    return s_services.getProgressZoneGroup ? s_services.getProgressZoneGroup() : 0;
}

void LEVEL_OnLevelFailed()
{
    if (s_services.onLevelFailed)
        s_services.onLevelFailed();
}

void LEVEL_OnLevelWon(bool finalBattle)
{
    if (s_services.onLevelWon)
        s_services.onLevelWon(finalBattle);
}

void LEVEL_PushMissionFailed()
{
    if (s_services.pushMissionFailed)
        s_services.pushMissionFailed();
}

void LEVEL_PushIngameLoading(int kind, int spawnPointId)
{
    if (s_services.pushIngameLoading)
        s_services.pushIngameLoading(kind, spawnPointId);
}

void LEVEL_StartSinglePlayerLevel(int index, const char* levelFile)
{
    if (s_services.startSinglePlayerLevel)
        s_services.startSinglePlayerLevel(index, levelFile);
}

void LEVEL_ShowCredits()
{
    if (s_services.showCredits)
        s_services.showCredits();
}

void LEVEL_QuitToMainMenu(bool resetFrontEnd)
{
    if (s_services.quitToMainMenu)
        s_services.quitToMainMenu(resetFrontEnd);
}

void LEVEL_PushIngameMenu()
{
    if (s_services.pushIngameMenu)
        s_services.pushIngameMenu();
}

bool LEVEL_IsSummaryOrLoading()
{
    return s_services.isSummaryOrLoading ? s_services.isSummaryOrLoading() : false;
}

bool LEVEL_GetEffectsEnabled()
{
    // Unlike the other yes/no wrappers, this one falls back to true.
    return s_services.getEffectsEnabled ? s_services.getEffectsEnabled() : true;
}
