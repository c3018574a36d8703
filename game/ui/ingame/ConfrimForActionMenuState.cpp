#include "game/ui/ingame/ConfrimForActionMenuState.h"

namespace Menus
{
ConfrimForActionMenuState::ConfrimForActionMenuState() : MenuState("ConfrimForActionMenuState") {}
} // namespace Menus
