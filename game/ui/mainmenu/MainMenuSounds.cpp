#include "game/ui/mainmenu/MainMenuSounds.h"

namespace Menus
{
MainMenuSounds::MainMenuSounds() : MenuState("MainMenuSounds") {}
} // namespace Menus
