#pragma once

namespace vitrel
{
namespace io
{
class IFileSystem;
}
} // namespace vitrel

/// What the saved state asks of the application shell. The shell installs its services at start-up
/// with SHOP_InstallShellServices; until then (and in tests that install only some) the defaults
/// below serve. Main thread only.
struct SShopShellServices
{
    /// The engine file system through which save files are read. Default: none, so no save file
    /// can be read.
    vitrel::io::IFileSystem* fileSystem = nullptr;
    /// The application's language index (-1 until chosen, 0 EN ... 11 RU). Default: a value kept
    /// here, -1 at first.
    int (*getLanguage)() = nullptr;
    /// Sets the application's language index. Default: keeps it here.
    void (*setLanguage)(int language) = nullptr;
    /// `Application::SetOrientation`: stores the orientation (0 or 2) in the settings and applies it
    /// to the video driver. Default: nothing.
    void (*setOrientation)(int orientation) = nullptr;
    /// `Application::UpdateLeftHanded`: re-applies the left-handed layout. Default: nothing.
    void (*updateLeftHanded)() = nullptr;
    /// The level's collision debug display switch (`CLevel::s_bDebugCol`), saved with the settings.
    /// Default: a value kept here, false at first.
    bool (*getDebugCollision)() = nullptr;
    void (*setDebugCollision)(bool on) = nullptr;
    /// The game clock in milliseconds (bullet-time durations). Default: 0.
    int (*getGameClock)() = nullptr;
    /// `NotifyTrophy`: tells the platform's achievement service about an online achievement id.
    /// Default: nothing, as on this platform.
    void (*notifyTrophy)(int onlineId) = nullptr;
};

/// Installs the shell's services; a null member restores that default.
void SHOP_InstallShellServices(const SShopShellServices& services);

vitrel::io::IFileSystem* SHOP_GetFileSystem();
int SHOP_GetLanguage();
void SHOP_SetLanguage(int language);
void SHOP_SetOrientation(int orientation);
void SHOP_UpdateLeftHanded();
bool SHOP_GetDebugCollision();
void SHOP_SetDebugCollision(bool on);
int SHOP_GetGameClock();
void SHOP_NotifyTrophy(int onlineId);
