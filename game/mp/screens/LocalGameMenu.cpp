#include "game/mp/screens/LocalGameMenu.h"

namespace Menus
{
LocalGameMenu::LocalGameMenu() : MenuState("LocalGameMenu") {}
} // namespace Menus
