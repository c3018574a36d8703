#include "game/ui/ingame/IgmCustomizeControlssMenu.h"

namespace Menus
{
IgmCustomizeControlssMenu::IgmCustomizeControlssMenu() : MenuState("IgmCustomizeControlsMenu") {}
} // namespace Menus
