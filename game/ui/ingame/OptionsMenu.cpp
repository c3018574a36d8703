#include "game/ui/ingame/OptionsMenu.h"

namespace Menus
{
OptionsMenu::OptionsMenu() : MenuState("IgmOptions") {}
} // namespace Menus
