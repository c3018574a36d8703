#include "game/ui/ingame/IgmHelp.h"

namespace Menus
{
IgmHelp::IgmHelp() : MenuState("IgmHelp") {}
} // namespace Menus
