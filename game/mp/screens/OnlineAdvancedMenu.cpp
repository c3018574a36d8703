#include "game/mp/screens/OnlineAdvancedMenu.h"

namespace Menus
{
OnlineAdvancedMenu::OnlineAdvancedMenu() : MenuState("OnlineAdvancedMenu") {}
} // namespace Menus
