#pragma once

#include "game/shop/IgmShopPurchaseMenu.h"

namespace Menus
{
/// IgmShopAmunitionMenu0, registered as "IgmShopAmunitionMenu".
class IgmShopAmunitionMenu : public IgmShopPurchaseMenu
{
public:
    IgmShopAmunitionMenu();
};
} // namespace Menus
