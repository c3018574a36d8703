#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The level-selection screen, registered as "LevelsMenu".
class LevelsState : public MenuState
{
public:
    LevelsState();
};
} // namespace Menus
