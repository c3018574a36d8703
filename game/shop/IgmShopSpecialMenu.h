#pragma once

#include "game/shop/IgmShopPurchaseMenu.h"

namespace Menus
{
/// The specials screen (the rpg and its rockets), registered as "IgmShopSpecial".
class IgmShopSpecialMenu : public IgmShopPurchaseMenu
{
public:
    IgmShopSpecialMenu();

protected:
    /// As on the other purchase screens, but the loadout button plays no sound here.
    ESideBarSound SideBarSound(int eventId) const override;
};
} // namespace Menus
