#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game controls menu, registered as "IgmControlsMenu".
class IgmControlsMenu : public MenuState
{
public:
    IgmControlsMenu();
};
} // namespace Menus
