/*
 * Makes the shop's menu screens available by name. Each small function creates one screen, and
 * SHOP_RegisterMenuStates hands all fourteen to the menu system with the name that stands for
 * each. No screen is built during registration; that happens when a maker is called, so the
 * registration must run before a shop screen is asked for by name.
 */
#include "game/shop/ShopMenuStates.h"

#include "game/shop/IGMWeaponSelectMenu.h"
#include "game/shop/IgmShopAmmoMenu.h"
#include "game/shop/IgmShopAmunitionMenu.h"
#include "game/shop/IgmShopExplosiveAmmunitionMenu.h"
#include "game/shop/IgmShopExtendedMagsMenu.h"
#include "game/shop/IgmShopMenu.h"
#include "game/shop/IgmShopProtectionMenu.h"
#include "game/shop/IgmShopSpecialMenu.h"
#include "game/shop/IgmShopUnlocksMenu.h"
#include "game/shop/IgmUnlockAssaultRiflesMenu.h"
#include "game/shop/IgmUnlockPistolsMenu.h"
#include "game/shop/IgmUnlockShotgunsMenu.h"
#include "game/shop/IgmUnlockSkillsMenu.h"
#include "game/shop/IgmUnlockSmgsMenu.h"
#include "game/ui/menus/MenuStateMakers.h"

namespace
{
// Like the makers below, this returns a new object on each call and keeps no pointer to it, so
// ownership passes to the caller.
MenuState* MakeIgmShopMenu()
{
    return new Menus::IgmShopMenu();
}

MenuState* MakeIgmShopProtectionMenu()
{
    return new Menus::IgmShopProtectionMenu();
}

MenuState* MakeIgmShopSpecialMenu()
{
    return new Menus::IgmShopSpecialMenu();
}

MenuState* MakeIgmShopAmunitionMenu()
{
    return new Menus::IgmShopAmunitionMenu();
}

MenuState* MakeIGMWeaponSelectMenu()
{
    return new Menus::IGMWeaponSelectMenu();
}

MenuState* MakeIgmShopUnlocksMenu()
{
    return new Menus::IgmShopUnlocksMenu();
}

MenuState* MakeIgmUnlockPistolsMenu()
{
    return new Menus::IgmUnlockPistolsMenu();
}

MenuState* MakeIgmUnlockShotgunsMenu()
{
    return new Menus::IgmUnlockShotgunsMenu();
}

MenuState* MakeIgmUnlockSmgsMenu()
{
    return new Menus::IgmUnlockSmgsMenu();
}

MenuState* MakeIgmUnlockAssaultRiflesMenu()
{
    return new Menus::IgmUnlockAssaultRiflesMenu();
}

MenuState* MakeIgmUnlockSkillsMenu()
{
    return new Menus::IgmUnlockSkillsMenu();
}

MenuState* MakeIgmShopAmmoMenu()
{
    return new Menus::IgmShopAmmoMenu();
}

MenuState* MakeIgmShopExplosiveAmmunitionMenu()
{
    return new Menus::IgmShopExplosiveAmmunitionMenu();
}

MenuState* MakeIgmShopExtendedMagsMenu()
{
    return new Menus::IgmShopExtendedMagsMenu();
}
} // namespace

// A new screen needs its include, a maker and a line here.
void SHOP_RegisterMenuStates()
{
    UI_RegisterMenuStateMaker("IgmShopMenu", &MakeIgmShopMenu);
    // The name need not equal the class name: this one and the next leave out the "Menu" at the
    // end. The text is the key, so a change must be made wherever the screen is named.
    UI_RegisterMenuStateMaker("IgmShopProtection", &MakeIgmShopProtectionMenu);
    UI_RegisterMenuStateMaker("IgmShopSpecial", &MakeIgmShopSpecialMenu);
    UI_RegisterMenuStateMaker("IgmShopAmunitionMenu", &MakeIgmShopAmunitionMenu);
    UI_RegisterMenuStateMaker("IGMWeaponSelectMenu", &MakeIGMWeaponSelectMenu);
    UI_RegisterMenuStateMaker("IgmShopUnlocksMenu", &MakeIgmShopUnlocksMenu);
    UI_RegisterMenuStateMaker("IgmUnlockPistolsMenu", &MakeIgmUnlockPistolsMenu);
    UI_RegisterMenuStateMaker("IgmUnlockShotgunsMenu", &MakeIgmUnlockShotgunsMenu);
    UI_RegisterMenuStateMaker("IgmUnlockSmgsMenu", &MakeIgmUnlockSmgsMenu);
    UI_RegisterMenuStateMaker("IgmUnlockAssaultRiflesMenu", &MakeIgmUnlockAssaultRiflesMenu);
    UI_RegisterMenuStateMaker("IgmUnlockSkillsMenu", &MakeIgmUnlockSkillsMenu);
    UI_RegisterMenuStateMaker("IgmShopAmmoMenu", &MakeIgmShopAmmoMenu);
    // The key spells "Amunition" with one m, the class with two. Keep the key as it is unless its
    // users change too.
    UI_RegisterMenuStateMaker("IgmShopExplosiveAmunitionMenu", &MakeIgmShopExplosiveAmmunitionMenu);
    UI_RegisterMenuStateMaker("IgmShopExtendedMagsMenu", &MakeIgmShopExtendedMagsMenu);
}
