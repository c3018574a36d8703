/*
 * Sets up the specials list by handing a list descriptor and text options to the shared purchase
 * screen, and changes just the sound of the loadout button.
 */
#include "game/shop/IgmShopSpecialMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// Values are matched to fields by position, so two swapped integers would still compile.
const Menus::SShopListDesc kDesc = {"IgmShopSpecial",
                                    &GetSpecialItemInfoIGM,
                                    SHOP_SPECIAL_ROWS,
                                    96,
                                    15,
                                    "btn_specials_arrow_up",
                                    93,
                                    "btn_specials_arrow_down",
                                    94,
                                    92,
                                    10,
                                    "txt_stitle",
                                    909,
                                    "slidezone2_shops",
                                    true,
                                    true};
const Menus::IgmShopPurchaseMenu::SPurchaseTexts kTexts = {false, true, true};
} // namespace

namespace Menus
{
IgmShopSpecialMenu::IgmShopSpecialMenu() : IgmShopPurchaseMenu(kDesc, kTexts) {}

IgmShopScreen::ESideBarSound IgmShopSpecialMenu::SideBarSound(int eventId) const
{
    // Only the loadout event is singled out; the rest, unknown ids included, take the answer of
    // the base class.
    return eventId == EVENT_LOADOUT ? SIDEBAR_SOUND_NONE : IgmShopPurchaseMenu::SideBarSound(eventId);
}
} // namespace Menus
