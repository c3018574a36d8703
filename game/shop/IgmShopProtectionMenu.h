#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's protection page, registered as "IgmShopProtection".
class IgmShopProtectionMenu : public MenuState
{
public:
    IgmShopProtectionMenu();
};
} // namespace Menus
