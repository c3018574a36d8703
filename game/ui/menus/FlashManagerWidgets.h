/*
 * Declares the widget classes of the in-game movie, each tying a class name to a name string
 * through one shared macro, so here they differ in nothing else. The number beside each is its
 * menu widget number, which `FlashManager::GetWidget` uses as an index, so a new widget needs a
 * number of its own and must be stored at that place.
 */
#pragma once

#include "game/ui/menus/MainMenuWidgets.h"

// The widgets of the in-game movie, by menu widget number; 5, 6 and 21 are not assigned.
DECLARE_NAMED_MENU_WIDGET(HudWidget, "widgetHUD");                                       // 0
DECLARE_NAMED_MENU_WIDGET(InGameMenuWidget, "widgetIGM");                                // 1
DECLARE_NAMED_MENU_WIDGET(ConfrimForActionMenuWidget, "widgetMeassagebox");              // 2
DECLARE_NAMED_MENU_WIDGET(IgmOptionsWidget, "widgetOptions");                            // 3
DECLARE_NAMED_MENU_WIDGET(IgmRestartWidget, "widgetRestart");                            // 4
// From here on the place in the list is no longer the number: this is the sixth declaration, but
// widget 7.
DECLARE_NAMED_MENU_WIDGET(MpIgmWidget, "widgetLobbydm");                                 // 7
DECLARE_NAMED_MENU_WIDGET(IgmControlsWidget, "widgetControls");                          // 8
DECLARE_NAMED_MENU_WIDGET(IgmCustomizeControlsWidget, "widgetCustomizecontrols");        // 9
DECLARE_NAMED_MENU_WIDGET(IgmOptionsSoundWidget, "widgetSounds");                        // 10
DECLARE_NAMED_MENU_WIDGET(IgmOptionsAdvancedWidget, "widgetAdvanced");                   // 11
// Classes 12 to 17, 19 and 20 lack the `Widget` ending but come from the same macro, so they are
// widgets, not menu states.
DECLARE_NAMED_MENU_WIDGET(IgmShopMenu, "widgetShop");                                    // 12
DECLARE_NAMED_MENU_WIDGET(IgmShopInfo, "widgetShopinfo");                                // 13
DECLARE_NAMED_MENU_WIDGET(IgmShopProtection, "widgetProtection");                        // 14
DECLARE_NAMED_MENU_WIDGET(IgmShopSpecials, "widgetSpecials");                            // 15
DECLARE_NAMED_MENU_WIDGET(IgmAmmonition, "widgetAmmunition");                            // 16
DECLARE_NAMED_MENU_WIDGET(IgmWeaponSelect, "widgetWeaponSelect");                        // 17
DECLARE_NAMED_MENU_WIDGET(OnlineInviteFriendsWidget, "widgetFriendsigm");                // 18
DECLARE_NAMED_MENU_WIDGET(IgmButtonsSp, "widgetButtonssp");                              // 19
DECLARE_NAMED_MENU_WIDGET(IgmButtonsMp, "widgetButtonsmp");                              // 20
// This string is also the beginning of the next five, so a substring search for it would match all
// six.
DECLARE_NAMED_MENU_WIDGET(IgmUnlockWidget, "widgetUnlocks");                             // 22
DECLARE_NAMED_MENU_WIDGET(IgmUnlockPistolsWidget, "widgetUnlockspistols");               // 23
DECLARE_NAMED_MENU_WIDGET(IgmUnlockShotgunsWidget, "widgetUnlocksshotguns");             // 24
DECLARE_NAMED_MENU_WIDGET(IgmUnlockSmgsWidget, "widgetUnlockssmgs");                     // 25
DECLARE_NAMED_MENU_WIDGET(IgmUnlockAssaultWidget, "widgetUnlocksassaults");              // 26
DECLARE_NAMED_MENU_WIDGET(IgmUnlockSkillsWidget, "widgetUnlocksskills");                 // 27
DECLARE_NAMED_MENU_WIDGET(IgmShopAmmoWidget, "widgetAmmocategory");                      // 28
DECLARE_NAMED_MENU_WIDGET(IgmShopExplosiveAmmunitionWidget, "widetExplosiveammunition"); // 29
DECLARE_NAMED_MENU_WIDGET(IgmSummaryScreenWidget, "widgetSummary");                      // 30
DECLARE_NAMED_MENU_WIDGET(IgmHelpWidget, "wigdetHelpscreen");                            // 31
// The highest number: a table indexed by it needs 33 entries for these 30 classes.
DECLARE_NAMED_MENU_WIDGET(IgmShopExtendedMagazineWidget, "widgetExtendetmags");          // 32
