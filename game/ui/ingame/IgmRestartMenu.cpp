#include "game/ui/ingame/IgmRestartMenu.h"

namespace Menus
{
IgmRestartMenu::IgmRestartMenu() : MenuState("IgmRestartMenu") {}
} // namespace Menus
