#include "game/ui/mainmenu/MainMenuHelpScrn.h"

namespace Menus
{
MainMenuHelpScrn::MainMenuHelpScrn() : MenuState("MainMenuHelpScrn") {}
} // namespace Menus
