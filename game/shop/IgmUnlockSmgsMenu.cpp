/*
 * Configures the shared unlock list for SMGs, giving it the rows to show and the getter for their
 * statistics.
 */
#include "game/shop/IgmUnlockSmgsMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// Filled by position. The title clip is "txt_utitle", without the category in its name as on the
// other unlock lists.
const Menus::SShopListDesc kDesc = {"IgmUnlockSmgsMenu",
                                    &GetUnlockSmgsInfoIGM,
                                    SHOP_UNLOCK_SMGS_ROWS,
                                    174,
                                    25,
                                    "btn_usmgs_arrow_up",
                                    171,
                                    "btn_usmgs_arrow_down",
                                    172,
                                    170,
                                    10,
                                    "txt_utitle",
                                    1064,
                                    "slidezone2_shopa",
                                    false,
                                    true};
} // namespace

namespace Menus
{
// Passing a getter rather than null selects the weapon behaviour of the base class.
IgmUnlockSmgsMenu::IgmUnlockSmgsMenu() : IgmUnlockListMenu(kDesc, &GetUnlockSmgsDescriptionsIGM) {}
} // namespace Menus
