#include "game/shop/IgmShopExtendedMagsMenu.h"

namespace Menus
{
IgmShopExtendedMagsMenu::IgmShopExtendedMagsMenu() : MenuState("IgmShopExtendedMagsMenu") {}
} // namespace Menus
