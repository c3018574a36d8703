#include "game/shop/IgmUnlockShotgunsMenu.h"

namespace Menus
{
IgmUnlockShotgunsMenu::IgmUnlockShotgunsMenu() : MenuState("IgmUnlockShotgunsMenu") {}
} // namespace Menus
