#include "game/shop/IgmUnlockPistolsMenu.h"

namespace Menus
{
IgmUnlockPistolsMenu::IgmUnlockPistolsMenu() : MenuState("IgmUnlockPistolsMenu") {}
} // namespace Menus
