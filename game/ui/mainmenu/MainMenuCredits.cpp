#include "game/ui/mainmenu/MainMenuCredits.h"

namespace Menus
{
MainMenuCredits::MainMenuCredits() : MenuState("MainMenuCredits") {}
} // namespace Menus
