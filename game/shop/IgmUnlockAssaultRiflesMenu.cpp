/*
 * Configures the shared unlock list for assault rifles: the descriptor supplies the rows and
 * clips, and the second argument supplies the weapon statistics.
 */
#include "game/shop/IgmUnlockAssaultRiflesMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// Fields are filled by position, so keep the order when editing. Text 1065 is also the label of
// this category's button on the unlocks hub.
const Menus::SShopListDesc kDesc = {"IgmUnlockAssaultRiflesMenu",
                                    &GetUnlockAssaultRiflesInfoIGM,
                                    SHOP_UNLOCK_ASSAULT_RIFLES_ROWS,
                                    186,
                                    26,
                                    "btn_uassaults_arrow_up",
                                    183,
                                    "btn_uassaults_arrow_down",
                                    184,
                                    182,
                                    10,
                                    "txt_uassaultstitle",
                                    1065,
                                    "slidezone2_shopa",
                                    false,
                                    true};
} // namespace

namespace Menus
{
// A non-null statistics getter makes the base treat this as a weapon list.
IgmUnlockAssaultRiflesMenu::IgmUnlockAssaultRiflesMenu()
    : IgmUnlockListMenu(kDesc, &GetUnlockAssaultRiflesDescriptionsIGM)
{
}
} // namespace Menus
