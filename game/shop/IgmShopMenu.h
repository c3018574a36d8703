#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game shop menu, registered as "IgmShopMenu".
class IgmShopMenu : public MenuState
{
public:
    IgmShopMenu();
};
} // namespace Menus
