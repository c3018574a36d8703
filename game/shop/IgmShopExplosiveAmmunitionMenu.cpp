/*
 * Supplies the item table and settings of the explosive bullets page; the list and purchase
 * behaviour comes from the base classes.
 */
#include "game/shop/IgmShopExplosiveAmmunitionMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// Row ids run upward from 129. The slide id 125 and the arrow ids 126 and 127 must stay outside
// that range, because the list tests them before the rows.
const Menus::SShopListDesc kDesc = {"IgmShopExplosiveAmunitionMenu",
                                    &GetExplosiveAmmoItemInfoIGM,
                                    SHOP_EXPLOSIVE_AMMO_ROWS,
                                    129,
                                    29,
                                    "btn_earrow_up",
                                    126,
                                    "btn_earrow_d",
                                    127,
                                    125,
                                    10,
                                    "txt_eatitle",
                                    1061,
                                    "slidezone2_shopea",
                                    false,
                                    false};
const Menus::IgmShopPurchaseMenu::SPurchaseTexts kTexts = {false, false, false};
} // namespace

namespace Menus
{
IgmShopExplosiveAmmunitionMenu::IgmShopExplosiveAmmunitionMenu() : IgmShopPurchaseMenu(kDesc, kTexts) {}
} // namespace Menus
