#pragma once

#include "game/shop/IgmUnlockListMenu.h"

namespace Menus
{
/// The shotgun unlock list, registered as "IgmUnlockShotgunsMenu".
class IgmUnlockShotgunsMenu : public IgmUnlockListMenu
{
public:
    IgmUnlockShotgunsMenu();
};
} // namespace Menus
