#include "game/mp/screens/CreateGameMenu.h"

namespace Menus
{
CreateGameMenu::CreateGameMenu() : MenuState("CreateGameMenu") {}
} // namespace Menus
