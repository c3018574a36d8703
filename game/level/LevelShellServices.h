#pragma once

#include "engine/core/rect.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace video
{
class IVideoDriver;
} // namespace video
} // namespace vitrel

/// What the level asks of the application shell. The shell installs the hooks at start-up;
/// without them (and in tests that install only some) the level assumes the tablet's 1024 × 600
/// screen at scale 1, a frame time of 0, no video driver, a top state of kind 0, no checkpoint and
/// no single-player level index, and skips the drawing and the other calls.
struct SLevelShellServices
{
    int (*getScreenWidth)() = nullptr;
    int (*getScreenHeight)() = nullptr;
    float (*getDeviceScaleFactor)() = nullptr;
    /// The application's total time since start and its last frame time, in ms; bullet time
    /// scales neither.
    int (*getTotalTime)() = nullptr;
    int (*getFrameTime)() = nullptr;
    /// The device's video driver (null before the device exists).
    vitrel::video::IVideoDriver* (*getVideoDriver)() = nullptr;
    /// `Application::DrawRectangle`: a filled rectangle in `colour` (its alpha blends).
    void (*drawRectangle)(vitrel::video::SColor colour, const vitrel::core::rect<int>& rectangle) = nullptr;
    /// The kind of the game state on top of the state stack (1 gameplay), 0 when none.
    int (*getTopStateKind)() = nullptr;
    /// `Application::Load`: restores the checkpoint into the level; false without one.
    bool (*loadCheckPoint)() = nullptr;
    /// `Application::GetLevelIndexSP` of a level file name; −1 for none.
    int (*getLevelIndexSP)(const char* levelFileName) = nullptr;
    /// `Application::UnloadLevelStrings`: drops the level's string pack.
    void (*unloadLevelStrings)() = nullptr;
    /// The game settings' gyroscope option, and switching the gyroscope on or off.
    bool (*getGyroscopeOption)() = nullptr;
    void (*enableGyroscope)(bool enable) = nullptr;

    // Checkpoints.
    /// `Application::SaveCheckPoint`: the level's checkpoint written to "save.dat".
    bool (*saveCheckPoint)() = nullptr;
    /// `Application::DeleteSaveGame`: "save.dat" removed.
    bool (*deleteSaveGame)() = nullptr;
    /// `Application::ExistsCheckPointSave`: a "save.dat" exists.
    bool (*existsCheckPointSave)() = nullptr;

    // The level's flow: ending, failing, restarting and leaving the level.
    /// The zone group of the saved progress (0 without one).
    int (*getProgressZoneGroup)() = nullptr;
    /// A lost level: the achievements hear of it.
    void (*onLevelFailed)() = nullptr;
    /// A won level: its reward, the achievements, the next level's starting weapons, the
    /// final-level flag of the settings (with `finalBattle`), the completed-levels counter, then
    /// the single-player summary screen.
    void (*onLevelWon)(bool finalBattle) = nullptr;
    /// The mission-failed state goes on top.
    void (*pushMissionFailed)() = nullptr;
    /// The in-game loading state goes on top: `kind` 0 reloads zone groups, 1 restarts at
    /// `spawnPointId`.
    void (*pushIngameLoading)(int kind, int spawnPointId) = nullptr;
    /// The next single-player level starts: `index` is unlocked and made current in the saved
    /// progress (zone group 0, saved), the achievements hear of it, the armour is on, the menus
    /// and states are cleared and the loading state of `levelFile` goes on.
    void (*startSinglePlayerLevel)(int index, const char* levelFile) = nullptr;
    /// The main menu will show the credits.
    void (*showCredits)() = nullptr;
    /// The states are cleared and the main menu's loading state goes on; `resetFrontEnd` also
    /// puts the settings' front-end mode back to 0.
    void (*quitToMainMenu)(bool resetFrontEnd) = nullptr;
    /// The in-game pause menu's state goes on top.
    void (*pushIngameMenu)() = nullptr;
    /// The settings' summary-screen or loading flag is set (the ambience then keeps still).
    bool (*isSummaryOrLoading)() = nullptr;

    /// The application's effects flag: while set, weapons, bullets and blood thin their extra
    /// effects. Without the hook it reads as set, as the application always sets it.
    bool (*getEffectsEnabled)() = nullptr;
};

void LEVEL_InstallShellServices(const SLevelShellServices& services);
/// The installed hooks (for callers that must restore them afterwards).
const SLevelShellServices& LEVEL_GetShellServices();
int LEVEL_GetScreenWidth();
int LEVEL_GetScreenHeight();
float LEVEL_GetDeviceScaleFactor();
/// 0 while the shell has not installed its clock.
int LEVEL_GetTotalTime();
int LEVEL_GetFrameTime();
vitrel::video::IVideoDriver* LEVEL_GetVideoDriver();
void LEVEL_DrawRectangle(vitrel::video::SColor colour, const vitrel::core::rect<int>& rectangle);
int LEVEL_GetTopStateKind();
bool LEVEL_LoadCheckPoint();
int LEVEL_GetLevelIndexSP(const char* levelFileName);
void LEVEL_UnloadLevelStrings();
void LEVEL_UpdateGyroscope();
/// False while the shell has not installed its checkpoint hooks.
bool LEVEL_SaveCheckPoint();
bool LEVEL_DeleteSaveGame();
/// False while the shell has not installed the hook.
bool LEVEL_ExistsCheckPointSave();
/// The level's flow hooks; each does nothing (0, false) while the shell has not installed it.
int LEVEL_GetProgressZoneGroup();
void LEVEL_OnLevelFailed();
void LEVEL_OnLevelWon(bool finalBattle);
void LEVEL_PushMissionFailed();
void LEVEL_PushIngameLoading(int kind, int spawnPointId);
void LEVEL_StartSinglePlayerLevel(int index, const char* levelFile);
void LEVEL_ShowCredits();
void LEVEL_QuitToMainMenu(bool resetFrontEnd);
void LEVEL_PushIngameMenu();
bool LEVEL_IsSummaryOrLoading();
/// The application's effects flag; true while the shell has not installed its hook.
bool LEVEL_GetEffectsEnabled();
