#include "game/ui/mainmenu/MainMenuState.h"

namespace Menus
{
MainMenuState::MainMenuState() : MenuState("MainMenu") {}
} // namespace Menus
