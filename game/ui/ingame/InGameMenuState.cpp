#include "game/ui/ingame/InGameMenuState.h"

namespace Menus
{
InGameMenuState::InGameMenuState() : MenuState("InGameMenuState") {}
} // namespace Menus
