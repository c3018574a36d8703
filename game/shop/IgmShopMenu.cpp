#include "game/shop/IgmShopMenu.h"

namespace Menus
{
IgmShopMenu::IgmShopMenu() : MenuState("IgmShopMenu") {}
} // namespace Menus
