#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The difficulty-selection screen of a new game, registered as "SelectDifficultyMenu".
class SelectDifficultyMenu : public MenuState
{
public:
    SelectDifficultyMenu();
};
} // namespace Menus
