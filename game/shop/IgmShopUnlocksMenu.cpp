#include "game/shop/IgmShopUnlocksMenu.h"

namespace Menus
{
IgmShopUnlocksMenu::IgmShopUnlocksMenu() : MenuState("IgmShopUnlocksMenu") {}
} // namespace Menus
