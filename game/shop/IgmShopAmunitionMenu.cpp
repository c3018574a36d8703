/*
 * Supplies the item table and settings of the bullets page; the list and purchase behaviour comes
 * from the base classes.
 */
#include "game/shop/IgmShopAmunitionMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// The values are positional, so their order must follow SShopListDesc. Row ids start at 116 and
// grow by one per table index, so row 2 answers to 118.
const Menus::SShopListDesc kDesc = {"IgmShopAmunitionMenu",
                                    &GetAmmoItemInfoIGM,
                                    SHOP_AMMO_ROWS,
                                    116,
                                    16,
                                    "btn_arrow_up",
                                    113,
                                    "btn_arrow_d",
                                    114,
                                    112,
                                    10,
                                    "txt_atitle",
                                    1060,
                                    "slidezone2_shopa",
                                    false,
                                    false};
const Menus::IgmShopPurchaseMenu::SPurchaseTexts kTexts = {false, false, false};
} // namespace

namespace Menus
{
IgmShopAmunitionMenu::IgmShopAmunitionMenu() : IgmShopPurchaseMenu(kDesc, kTexts) {}
} // namespace Menus
