#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's unlocks page, registered as "IgmShopUnlocksMenu".
class IgmShopUnlocksMenu : public MenuState
{
public:
    IgmShopUnlocksMenu();
};
} // namespace Menus
