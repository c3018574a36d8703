#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's specials page, registered as "IgmShopSpecial".
class IgmShopSpecialMenu : public MenuState
{
public:
    IgmShopSpecialMenu();
};
} // namespace Menus
