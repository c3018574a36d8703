/*
 * Configures the shared unlock list for pistols, pairing the table of rows with the getter for
 * their statistics.
 */
#include "game/shop/IgmUnlockPistolsMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// Matched to the descriptor's fields by position. Title text 1062 is the label the hub's pistols
// button uses, so the two read alike.
const Menus::SShopListDesc kDesc = {"IgmUnlockPistolsMenu",
                                    &GetUnlockPistolsInfoIGM,
                                    SHOP_UNLOCK_PISTOLS_ROWS,
                                    153,
                                    23,
                                    "btn_upistols_arrow_up",
                                    150,
                                    "btn_upistols_arrow_down",
                                    151,
                                    149,
                                    10,
                                    "txt_upistolstitle",
                                    1062,
                                    "slidezone2_shopa",
                                    false,
                                    true};
} // namespace

namespace Menus
{
// Rows and statistics are read with the same index, so the two getters must stay in step.
IgmUnlockPistolsMenu::IgmUnlockPistolsMenu() : IgmUnlockListMenu(kDesc, &GetUnlockPistolsDescriptionsIGM) {}
} // namespace Menus
