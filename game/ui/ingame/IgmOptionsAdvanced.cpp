#include "game/ui/ingame/IgmOptionsAdvanced.h"

namespace Menus
{
IgmOptionsAdvanced::IgmOptionsAdvanced() : MenuState("IgmAdvancedMenu") {}
} // namespace Menus
