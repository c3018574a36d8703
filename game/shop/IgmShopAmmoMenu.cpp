#include "game/shop/IgmShopAmmoMenu.h"

namespace Menus
{
IgmShopAmmoMenu::IgmShopAmmoMenu() : MenuState("IgmShopAmmoMenu") {}
} // namespace Menus
