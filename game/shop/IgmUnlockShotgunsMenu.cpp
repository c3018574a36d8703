/*
 * Configures the shared unlock list for shotguns from a fixed descriptor and a statistics getter,
 * leaving the behaviour to the base class.
 */
#include "game/shop/IgmUnlockShotgunsMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// The order of the values decides which field each one fills. Text 1063 is shared with the hub's
// shotguns button.
const Menus::SShopListDesc kDesc = {"IgmUnlockShotgunsMenu",
                                    &GetUnlockShotgunsInfoIGM,
                                    SHOP_UNLOCK_SHOTGUNS_ROWS,
                                    166,
                                    24,
                                    "btn_ushotguns_arrow_up",
                                    163,
                                    "btn_ushotguns_arrow_down",
                                    164,
                                    162,
                                    10,
                                    "txt_ushotgunstitle",
                                    1063,
                                    "slidezone2_shopa",
                                    false,
                                    true};
} // namespace

namespace Menus
{
// The getter is used for rows that have no description string of their own.
IgmUnlockShotgunsMenu::IgmUnlockShotgunsMenu() : IgmUnlockListMenu(kDesc, &GetUnlockShotgunsDescriptionsIGM)
{
}
} // namespace Menus
