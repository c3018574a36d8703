#include "game/ui/mainmenu/SelectDifficultyMenu.h"

namespace Menus
{
SelectDifficultyMenu::SelectDifficultyMenu() : MenuState("SelectDifficultyMenu") {}
} // namespace Menus
