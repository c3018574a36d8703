/*
 * Configures the shared unlock list for skills, which has no weapon statistics and so relies on
 * the description strings of its rows.
 */
#include "game/shop/IgmUnlockSkillsMenu.h"

#include "game/shop/ShopItemTables.h"

namespace
{
// Filled by position like the weapon lists, but with its own slide zone clip, "slidezone2_shopus".
const Menus::SShopListDesc kDesc = {"IgmUnlockSkillsMenu",
                                    &GetUnlockSkillsInfoIGM,
                                    SHOP_UNLOCK_SKILLS_ROWS,
                                    196,
                                    27,
                                    "btn_uskills_arrow_up",
                                    193,
                                    "btn_uskills_arrow_down",
                                    194,
                                    192,
                                    7,
                                    "txt_uskillstitle",
                                    622,
                                    "slidezone2_shopus",
                                    false,
                                    true};
} // namespace

namespace Menus
{
// Null is what marks the skills list: it turns on the locked-tier check and the smaller
// description fonts.
IgmUnlockSkillsMenu::IgmUnlockSkillsMenu() : IgmUnlockListMenu(kDesc, nullptr) {}
} // namespace Menus
