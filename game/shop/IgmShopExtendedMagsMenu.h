#pragma once

#include "game/shop/IgmShopPurchaseMenu.h"

namespace Menus
{
/// IgmShopExtendedMagsMenu0, registered as "IgmShopExtendedMagsMenu".
class IgmShopExtendedMagsMenu : public IgmShopPurchaseMenu
{
public:
    IgmShopExtendedMagsMenu();
};
} // namespace Menus
