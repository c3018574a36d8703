#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game options menu, registered as "IgmOptions".
class OptionsMenu : public MenuState
{
public:
    OptionsMenu();
};
} // namespace Menus
