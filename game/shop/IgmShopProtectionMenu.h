#pragma once

#include "game/shop/IgmShopPurchaseMenu.h"

namespace Menus
{
/// IgmShopProtection0, registered as "IgmShopProtection".
class IgmShopProtectionMenu : public IgmShopPurchaseMenu
{
public:
    IgmShopProtectionMenu();
};
} // namespace Menus
