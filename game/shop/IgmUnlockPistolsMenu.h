#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The pistol unlocks page, registered as "IgmUnlockPistolsMenu".
class IgmUnlockPistolsMenu : public MenuState
{
public:
    IgmUnlockPistolsMenu();
};
} // namespace Menus
