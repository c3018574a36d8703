#include "game/mp/screens/MultiplayerMenu.h"

namespace Menus
{
MultiplayerMenu::MultiplayerMenu() : MenuState("MultiplayerMenu") {}
} // namespace Menus
