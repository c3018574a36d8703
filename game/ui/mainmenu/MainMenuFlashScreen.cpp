#include "game/ui/mainmenu/MainMenuFlashScreen.h"

namespace Menus
{
MainMenuFlashScreen::MainMenuFlashScreen() : MenuState("MainMenuFlashScreen") {}
} // namespace Menus
