#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's extended magazines page, registered as "IgmShopExtendedMagsMenu".
class IgmShopExtendedMagsMenu : public MenuState
{
public:
    IgmShopExtendedMagsMenu();
};
} // namespace Menus
