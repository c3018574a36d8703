#include "game/mp/screens/OnlineGameMenu.h"

namespace Menus
{
OnlineGameMenu::OnlineGameMenu() : MenuState("OnlineGameMenu") {}
} // namespace Menus
