#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's ammunition categories page, registered as "IgmShopAmmoMenu".
class IgmShopAmmoMenu : public MenuState
{
public:
    IgmShopAmmoMenu();
};
} // namespace Menus
