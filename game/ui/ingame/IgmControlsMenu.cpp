#include "game/ui/ingame/IgmControlsMenu.h"

namespace Menus
{
IgmControlsMenu::IgmControlsMenu() : MenuState("IgmControlsMenu") {}
} // namespace Menus
