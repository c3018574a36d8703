#include "game/shop/IgmShopProtectionMenu.h"

namespace Menus
{
IgmShopProtectionMenu::IgmShopProtectionMenu() : MenuState("IgmShopProtection") {}
} // namespace Menus
