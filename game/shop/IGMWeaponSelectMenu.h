#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game weapon selection, registered as "IGMWeaponSelectMenu".
class IGMWeaponSelectMenu : public MenuState
{
public:
    IGMWeaponSelectMenu();
};
} // namespace Menus
