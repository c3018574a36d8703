#include "game/ui/mainmenu/MainMenuIntroState.h"

namespace Menus
{
MainMenuIntroState::MainMenuIntroState() : MenuState("MMIntro") {}
} // namespace Menus
