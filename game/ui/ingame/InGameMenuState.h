#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The single-player pause menu, registered as "InGameMenuState".
class InGameMenuState : public MenuState
{
public:
    InGameMenuState();
};
} // namespace Menus
