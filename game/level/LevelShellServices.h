#pragma once

/// What the level reads of the application shell: the screen size in points and the device scale
/// factor. The shell installs them at start-up; without them the level assumes the tablet's
/// 1024 × 600 screen at scale 1.
struct SLevelShellServices
{
    int (*getScreenWidth)() = nullptr;
    int (*getScreenHeight)() = nullptr;
    float (*getDeviceScaleFactor)() = nullptr;
    /// The application's total time since start and its last frame time, in ms; bullet time
    /// scales neither.
    int (*getTotalTime)() = nullptr;
    int (*getFrameTime)() = nullptr;
};

void LEVEL_InstallShellServices(const SLevelShellServices& services);
int LEVEL_GetScreenWidth();
int LEVEL_GetScreenHeight();
float LEVEL_GetDeviceScaleFactor();
/// 0 while the shell has not installed its clock.
int LEVEL_GetTotalTime();
int LEVEL_GetFrameTime();
