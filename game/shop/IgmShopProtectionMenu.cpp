/*
 * Supplies the item table and settings of the armour page; the list and purchase behaviour comes
 * from the base classes.
 */
#include "game/shop/IgmShopProtectionMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// The first of the two closing flags selects the two-point zone test, so a row may be enabled
// although its centre is outside the zone. The second is false, so availability is not checked.
const Menus::SShopListDesc kDesc = {"IgmShopProtection",
                                    &GetProtectionItemInfoIGM,
                                    SHOP_PROTECTION_ROWS,
                                    85,
                                    14,
                                    "btn_parrow_up",
                                    82,
                                    "btn_parrow_d",
                                    83,
                                    81,
                                    10,
                                    "txt_ptitle",
                                    907,
                                    "slidezone2_shopp",
                                    true,
                                    false};
// Only armourSuffix is set, which appends string 1351 to every row name.
const Menus::IgmShopPurchaseMenu::SPurchaseTexts kTexts = {true, false, false};
} // namespace

namespace Menus
{
IgmShopProtectionMenu::IgmShopProtectionMenu() : IgmShopPurchaseMenu(kDesc, kTexts) {}
} // namespace Menus
