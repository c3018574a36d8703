#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main-menu options screen, registered as "OptionsMenu".
class OptionsState : public MenuState
{
public:
    OptionsState();
};
} // namespace Menus
