#include "game/ui/ingame/IgmOptionsSound.h"

namespace Menus
{
IgmOptionsSound::IgmOptionsSound() : MenuState("IgmOptionsSound") {}
} // namespace Menus
