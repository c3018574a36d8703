/*
 * Holds the shared screen state and answers device questions; both resolution checks are false
 * while the window size is 0.
 */
#include "app/DeviceQueries.h"

int g_ScreenW = -1;
int g_ScreenH = -1;
int s_windowWidth = 0;
int s_windowHeight = 0;
int mWaitForInit = 1;

float GetDeviceScaleFactor()
{
    return 1.0f;
}

bool IsLowMemoryDevice()
{
    return true;
}

bool Is1024x600Res()
{
    return s_windowWidth == 1024 && s_windowHeight == 600;
}

bool Is1280x800Res()
{
    return s_windowWidth == 1280;
}
