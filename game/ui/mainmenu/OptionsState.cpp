#include "game/ui/mainmenu/OptionsState.h"

namespace Menus
{
OptionsState::OptionsState() : MenuState("OptionsMenu") {}
} // namespace Menus
