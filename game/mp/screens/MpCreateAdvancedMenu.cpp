#include "game/mp/screens/MpCreateAdvancedMenu.h"

namespace Menus
{
MpCreateAdvancedMenu::MpCreateAdvancedMenu() : MenuState("MpCreateGameAdvanced") {}
} // namespace Menus
