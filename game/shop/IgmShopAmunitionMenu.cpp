#include "game/shop/IgmShopAmunitionMenu.h"

namespace Menus
{
IgmShopAmunitionMenu::IgmShopAmunitionMenu() : MenuState("IgmShopAmunitionMenu") {}
} // namespace Menus
