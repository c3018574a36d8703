#include "game/ui/ingame/MpInGameMenu.h"

namespace Menus
{
MpInGameMenu::MpInGameMenu() : MenuState("MpInGameMenu") {}
} // namespace Menus
