#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shotgun unlocks page, registered as "IgmUnlockShotgunsMenu".
class IgmUnlockShotgunsMenu : public MenuState
{
public:
    IgmUnlockShotgunsMenu();
};
} // namespace Menus
