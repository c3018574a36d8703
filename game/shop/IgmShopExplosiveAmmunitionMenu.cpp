#include "game/shop/IgmShopExplosiveAmmunitionMenu.h"

namespace Menus
{
IgmShopExplosiveAmmunitionMenu::IgmShopExplosiveAmmunitionMenu() : MenuState("IgmShopExplosiveAmunitionMenu")
{
}
} // namespace Menus
