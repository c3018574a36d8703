#include "game/ui/mainmenu/MainMenuControls.h"

namespace Menus
{
MainMenuControls::MainMenuControls() : MenuState("MainMenuControls") {}
} // namespace Menus
