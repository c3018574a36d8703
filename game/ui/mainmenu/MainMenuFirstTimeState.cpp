#include "game/ui/mainmenu/MainMenuFirstTimeState.h"

namespace Menus
{
MainMenuFirstTimeState::MainMenuFirstTimeState() : MenuState("MainMenuFirstTime") {}
} // namespace Menus
