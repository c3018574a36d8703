#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game restart menu, registered as "IgmRestartMenu".
class IgmRestartMenu : public MenuState
{
public:
    IgmRestartMenu();
};
} // namespace Menus
