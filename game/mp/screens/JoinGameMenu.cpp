#include "game/mp/screens/JoinGameMenu.h"

namespace Menus
{
JoinGameMenu::JoinGameMenu() : MenuState("JoinGameMenu") {}
} // namespace Menus
