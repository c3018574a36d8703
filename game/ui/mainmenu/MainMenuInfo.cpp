#include "game/ui/mainmenu/MainMenuInfo.h"

namespace Menus
{
MainMenuInfo::MainMenuInfo() : MenuState("MainMenuInfo") {}
} // namespace Menus
