#pragma once

// The platform layer between the shell and the game: it creates the engine device and the
// application, runs one frame with the frame limiter, pauses and resumes the game, turns touch
// reports for the touch queue, and answers the device questions the rest of the game asks.
// Main thread only.

class Application;
enum EScreenSize : int;
class gxGameState;

namespace vitrel
{
class IDevice;
namespace scene
{
class CSceneManager;
}
} // namespace vitrel

/// Size of the two path buffers, terminator included.
const int kPathBufferSize = 512;
/// The data folder: the working directory at start-up followed by "/app/native/data/".
extern char m_gAppPath[kPathBufferSize];
/// The save folder: the working directory at start-up followed by "/data/".
extern char m_gSavPath[kPathBufferSize];

extern int g_ScreenW;
extern int g_ScreenH;
extern int s_windowWidth;
extern int s_windowHeight;
extern Application* g_app;
extern vitrel::IDevice* g_device;
extern int mCurrentLanguage;
/// Frames to run before touch reports are accepted.
extern int mWaitForInit;
extern bool g_isAppPaused;
/// 1 after a resume, 0 after a pause.
extern int m_timerForResume;
extern bool g_shouldOpenIGMenu;
/// Handles a pending in-game menu request: with `top` the gameplay state the level opens its
/// in-game menu; the request is cleared either way.
void OpenRequestedIngameMenu(gxGameState* top);
/// End the process on the next frame.
extern bool mbAppRequestExit;
extern float mAccelerometerX, mAccelerometerY, mAccelerometerZ;
extern float mOrientationX, mOrientationY, mOrientationZ;

/// Creates the engine device with the OpenGL ES 2 driver and the application. False, with a log
/// line, when the device or its driver cannot be made.
bool appInit(int width, int height, int language);
/// One frame; nothing before `appInit`, while paused or after `appDeinit`.
void appRender();
void appPause(bool pause);
/// Saves and destroys the application, then releases the engine device.
void appDeinit();
void notifyPauseInGame();

/// Touch reports: dropped before the first frame, turned by the screen orientation, then added to
/// the touch queue.
void notifyTouchPress(int x, int y, int touchId);
void notifyTouchMoved(int x, int y, int touchId);
void notifyTouchReleased(int x, int y, int touchId);
/// Turns a touch position by the orientation: 0 keeps it, 2 mirrors it through the screen size,
/// any other orientation drops it (false).
bool TurnTouchPosition(int& x, int& y, int orientation);

/// Sleeps through the engine device so that frames are at least 1000 / fps ms apart.
void LimitFPS(int fps);

/// Writes "../../../data/" + name (a save file relative to the data folder); always terminated.
void GetSaveFilePath(char* out, int size, const char* name);
/// Copies the name; always terminated.
void GetConfigFilePath(char* out, int size, const char* name);
/// Wall-clock milliseconds since start-up (32-bit arithmetic).
int OS_GetTime();
int GetDeviceLanguage();
void NotifyTrophy(int trophy);
void AndroidOS_callSwapBuffers();

float GetDeviceScaleFactor();
bool IsLowMemoryDevice();
bool IsHighGraphicsDevice();
/// Whether the device's screen counts as `size` (`IsScreenSize`). 800 × 480, 480 × 320 and
/// 1024 × 768 are tested on `g_ScreenW` and `g_ScreenH`, the others on the window's size; the
/// start-up sets both to the same numbers.
bool IsScreenRes(EScreenSize size);
bool Is480x320Res();
bool Is800x480Res();
bool Is1024x768Res();
bool Is960x640Res();
bool Is1024x600Res();
bool Is854x480Res();
bool Is1280x800Res();
bool Is960x540Res();
