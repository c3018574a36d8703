#include "game/ui/mainmenu/MainMenuAdvanced.h"

namespace Menus
{
MainMenuAdvanced::MainMenuAdvanced() : MenuState("MainMenuAdvanced") {}
} // namespace Menus
