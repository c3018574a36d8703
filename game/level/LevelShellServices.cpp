#include "game/level/LevelShellServices.h"

namespace
{

SLevelShellServices s_services;

} // namespace

void LEVEL_InstallShellServices(const SLevelShellServices& services)
{
    s_services = services;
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

int LEVEL_GetFrameTime()
{
    return s_services.getFrameTime ? s_services.getFrameTime() : 0;
}
