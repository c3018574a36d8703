#include "game/ui/mainmenu/LevelsState.h"

namespace Menus
{
LevelsState::LevelsState() : MenuState("LevelsMenu") {}
} // namespace Menus
