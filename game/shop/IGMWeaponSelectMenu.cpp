#include "game/shop/IGMWeaponSelectMenu.h"

namespace Menus
{
IGMWeaponSelectMenu::IGMWeaponSelectMenu() : MenuState("IGMWeaponSelectMenu") {}
} // namespace Menus
