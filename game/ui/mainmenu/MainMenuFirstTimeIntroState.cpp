#include "game/ui/mainmenu/MainMenuFirstTimeIntroState.h"

namespace Menus
{
MainMenuFirstTimeIntroState::MainMenuFirstTimeIntroState() : MenuState("MMIntroFirstTime") {}
} // namespace Menus
