#include "game/shop/IgmUnlockSmgsMenu.h"

namespace Menus
{
IgmUnlockSmgsMenu::IgmUnlockSmgsMenu() : MenuState("IgmUnlockSmgsMenu") {}
} // namespace Menus
