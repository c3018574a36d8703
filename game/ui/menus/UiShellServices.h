#pragma once

class CStrings;

namespace vitrel
{
class IDevice;
}

/// What the Flash UI reads of the application shell and of the libraries above it. The shell
/// installs them at start-up (UI_InstallShellServices); a member left null gives the default
/// noted beside it, which is what tests without a shell see.
struct SUiShellServices
{
    /// The engine device (video driver, file system). Default: none.
    vitrel::IDevice* (*getDevice)() = nullptr;
    /// The application's current string pack. Default: none.
    CStrings* (*getCurrentStrings)() = nullptr;
    /// The string pack of the loaded level. Default: none.
    CStrings* (*getLevelStrings)() = nullptr;
    /// Milliseconds between the last two frames. Default: 0.
    int (*getFrameStep)() = nullptr;
    /// Sets the application's online-flow mode. Default: nothing.
    void (*setOnlineMode)(int mode) = nullptr;
    /// The application's online-flow mode (the go-online request: 0 none, 2 requested, 3 waiting
    /// for the credentials). Default: 0.
    int (*getOnlineMode)() = nullptr;
    /// Screen size for layout. Default: 1024 × 600.
    int (*getScreenWidth)() = nullptr;
    int (*getScreenHeight)() = nullptr;
    /// Device scale factor. Default: 1.0.
    float (*getDeviceScaleFactor)() = nullptr;
    /// The device GPU class (1 is the low class). Default: 0.
    int (*getPhoneGPU)() = nullptr;
    /// The settings' left-handed flag. Default: false.
    bool (*isLeftHanded)() = nullptr;
    /// True when the platform reports network availability. Default: true.
    bool (*isWLanEnabled)() = nullptr;
    /// Writes the level's interface list to "interface.dat". Default: 0 (nothing written).
    int (*saveInterfaceData)() = nullptr;
    /// The settings' end-of-match flag (set while the end-of-match state runs). Default: false.
    bool (*isEndOfMatch)() = nullptr;

    // The main menu: hubs, confirmation dialog and new game.

    /// Whether the device has a gyroscope. Default: false.
    bool (*hasGyroscope)() = nullptr;
    /// Clears the touch screen's pending press and release flags. Default: nothing.
    void (*clearTouchKeyPresses)() = nullptr;
    /// Stops (false) or restarts (true) the update and drawing of the main-menu game state's 3D
    /// background, when that state is on top. Default: nothing.
    void (*setMenuBackgroundRunning)(bool running) = nullptr;
    /// Clears the application's state stack and pushes a level-loading state for `levelFile`.
    /// Default: nothing.
    void (*startLevel)(const char* levelFile) = nullptr;
    /// Ends the application and runs the platform's shutdown hook. Default: nothing.
    void (*quitApplication)() = nullptr;
    /// Clears the application's state stack and pushes the promotion state (the more-games
    /// button). Default: nothing.
    void (*showPromotion)() = nullptr;

    // The main menu: options and language.

    /// `Application::LoadStrings`: loads the string pack of that name ("MAIN") in the current
    /// language into the current string pack; false when its files are missing or unreadable.
    /// Default: nothing.
    bool (*loadStrings)(const char* pack) = nullptr;

    // The main menu: level selection, help, information and credits.

    /// Reads and clears the flag that the main-menu game state resumed after a suspension.
    /// Default: false.
    bool (*takeMenuResumed)() = nullptr;

    // The HUD.

    /// Reads "interface.dat" into the level's interface list. Default: false (nothing read).
    bool (*loadInterfaceData)() = nullptr;
    /// Returns the application's reload-controls flag (set when play returns to the gameplay
    /// state) and clears it. Default: false.
    bool (*takeReLoadControl)() = nullptr;

    // The in-game menus.

    /// Pops the top game state (its release runs). Default: nothing.
    void (*popGameState)() = nullptr;
    /// True when the top game state is the end-of-match state; then writes its countdown and its
    /// input lock (ms) to the non-null pointers. Default: false.
    bool (*getEndOfMatchState)(int* countdownMs, int* inputLockMs) = nullptr;
    /// Points the application's current string pack at the level's pack (true) or at the main pack
    /// (false). Default: nothing, the current pack stays.
    void (*useLevelStrings)(bool level) = nullptr;
};

/// Installs the shell's services; a null member restores that default. Main thread.
void UI_InstallShellServices(const SUiShellServices& services);
const SUiShellServices& UI_GetShellServices();

vitrel::IDevice* UI_GetDevice();
CStrings* UI_GetCurrentStrings();
CStrings* UI_GetLevelStrings();
int UI_GetFrameStep();
void UI_SetOnlineMode(int mode);
int UI_GetOnlineMode();
int UI_GetScreenWidth();
int UI_GetScreenHeight();
float UI_GetDeviceScaleFactor();
int UI_GetPhoneGPU();
bool UI_IsLeftHanded();
bool UI_IsWLanEnabled();
int UI_SaveInterfaceData();
bool UI_IsEndOfMatch();
bool UI_HasGyroscope();
void UI_ClearTouchKeyPresses();
void UI_SetMenuBackgroundRunning(bool running);
/// True once after the main-menu game state resumed from a suspension (the flag is cleared).
bool UI_TakeMenuResumed();
/// Logs and does nothing while the shell has not installed the hook.
void UI_StartLevel(const char* levelFile);
/// Logs and does nothing while the shell has not installed the hook.
void UI_QuitApplication();
void UI_ShowPromotion();

/// Logs and does nothing while the shell has not installed the hook.
void UI_PopGameState();
/// True when the end-of-match state is the top game state, with its countdown and input lock (ms)
/// written to the non-null pointers; false, nothing written, otherwise or without a shell.
bool UI_GetEndOfMatchState(int* countdownMs, int* inputLockMs);
bool UI_LoadInterfaceData();
bool UI_TakeReLoadControl();
/// Nothing, and true, while the shell has not installed the hook.
bool UI_LoadStrings(const char* pack);
/// Nothing while the shell has not installed the hook.
void UI_UseLevelStrings(bool level);
/// Screen-size tests as the shell defines them, from the installed screen size and scale.
bool UI_Is1024x600Res();
bool UI_Is800x480Res();
bool UI_Is854x480Res();
bool UI_Is1280x800Res();
bool UI_Is960x640Res();
bool UI_Is480x320Res();
bool UI_Is1024x768Res();
