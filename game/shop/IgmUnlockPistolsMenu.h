#pragma once

#include "game/shop/IgmUnlockListMenu.h"

namespace Menus
{
/// The pistol unlock list, registered as "IgmUnlockPistolsMenu".
class IgmUnlockPistolsMenu : public IgmUnlockListMenu
{
public:
    IgmUnlockPistolsMenu();
};
} // namespace Menus
