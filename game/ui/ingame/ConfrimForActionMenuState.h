#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game confirmation dialog, registered as "ConfrimForActionMenuState".
class ConfrimForActionMenuState : public MenuState
{
public:
    ConfrimForActionMenuState();
};
} // namespace Menus
