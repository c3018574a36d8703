#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's ammunition page, registered as "IgmShopAmunitionMenu".
class IgmShopAmunitionMenu : public MenuState
{
public:
    IgmShopAmunitionMenu();
};
} // namespace Menus
