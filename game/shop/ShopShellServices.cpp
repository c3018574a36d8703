/*
 * Hands the saved state's requests to whatever the shell installed, testing the function pointer
 * at the call, so a missing one means a value kept here, zero or no action. Language and collision
 * display are getter and setter pairs: install both or neither, or writes land where reads do not
 * look.
 */
#include "game/shop/ShopShellServices.h"

namespace
{

SShopShellServices s_services;
// The language index while the shell keeps none of its own.
int s_language = -1;
bool s_debugCollision = false;

} // namespace

void SHOP_InstallShellServices(const SShopShellServices& services)
{
    // Replaces the whole table, so a member left null drops the earlier pointer; `s_language` and
    // `s_debugCollision` keep their values.
    s_services = services;
}

vitrel::io::IFileSystem* SHOP_GetFileSystem()
{
    return s_services.fileSystem;
}

int SHOP_GetLanguage()
{
    return s_services.getLanguage ? s_services.getLanguage() : s_language;
}

void SHOP_SetLanguage(int language)
{
    if (s_services.setLanguage)
        s_services.setLanguage(language);
    else
        s_language = language;
}

void SHOP_SetOrientation(int orientation)
{
    if (s_services.setOrientation)
        s_services.setOrientation(orientation);
}

void SHOP_UpdateLeftHanded()
{
    if (s_services.updateLeftHanded)
        s_services.updateLeftHanded();
}

bool SHOP_GetDebugCollision()
{
    return s_services.getDebugCollision ? s_services.getDebugCollision() : s_debugCollision;
}

void SHOP_SetDebugCollision(bool on)
{
    if (s_services.setDebugCollision)
        s_services.setDebugCollision(on);
    else
        s_debugCollision = on;
}

int SHOP_GetGameClock()
{
    return s_services.getGameClock ? s_services.getGameClock() : 0;
}

void SHOP_NotifyTrophy(int onlineId)
{
    if (s_services.notifyTrophy)
        s_services.notifyTrophy(onlineId);
}
