#pragma once

// The platform layer's screen state and the device questions the game asks of it.

/// The game's logical screen size; -1 until the platform layer starts the game.
extern int g_ScreenW;
extern int g_ScreenH;
/// The window size; 0 until the platform layer starts the game.
extern int s_windowWidth;
extern int s_windowHeight;
/// Frames still to run before touch reports are accepted; 1 at start, so reports that arrive
/// before the first frame are dropped.
extern int mWaitForInit;

/// 1.0 on this device.
float GetDeviceScaleFactor();
/// True on this device.
bool IsLowMemoryDevice();
/// The window is 1024 x 600.
bool Is1024x600Res();
/// The window is 1280 wide (its height is then 752).
bool Is1280x800Res();
