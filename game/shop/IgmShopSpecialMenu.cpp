#include "game/shop/IgmShopSpecialMenu.h"

namespace Menus
{
IgmShopSpecialMenu::IgmShopSpecialMenu() : MenuState("IgmShopSpecial") {}
} // namespace Menus
