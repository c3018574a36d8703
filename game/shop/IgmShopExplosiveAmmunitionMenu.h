#pragma once

#include "game/shop/IgmShopPurchaseMenu.h"

namespace Menus
{
/// IgmShopExplosiveAmunitionMenu0, registered as "IgmShopExplosiveAmunitionMenu".
class IgmShopExplosiveAmmunitionMenu : public IgmShopPurchaseMenu
{
public:
    IgmShopExplosiveAmmunitionMenu();
};
} // namespace Menus
