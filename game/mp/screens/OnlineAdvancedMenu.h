#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The advanced settings of an online game, registered as "OnlineAdvancedMenu".
class OnlineAdvancedMenu : public MenuState
{
public:
    OnlineAdvancedMenu();
};
} // namespace Menus
