/*
 * Supplies the item table and settings of the extended magazines page, which also tracks whether
 * an item can still be bought.
 */
#include "game/shop/IgmShopExtendedMagsMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// The last value switches on buyableTest, so a row inside the zone is still disabled once its item
// is unavailable.
const Menus::SShopListDesc kDesc = {"IgmShopExtendedMagsMenu",
                                    &GetExtendedMagItemInfoIGM,
                                    SHOP_EXTENDED_MAG_ROWS,
                                    142,
                                    32,
                                    "btn_extended_arrow_up",
                                    139,
                                    "btn_extended_arrow_down",
                                    140,
                                    138,
                                    10,
                                    "txt_extitle",
                                    1286,
                                    "mask_extended_ammo",
                                    false,
                                    true};
// The sold marks go with buyableTest above: together they show why a row cannot be tapped.
const Menus::IgmShopPurchaseMenu::SPurchaseTexts kTexts = {false, false, true};
} // namespace

namespace Menus
{
IgmShopExtendedMagsMenu::IgmShopExtendedMagsMenu() : IgmShopPurchaseMenu(kDesc, kTexts) {}
} // namespace Menus
