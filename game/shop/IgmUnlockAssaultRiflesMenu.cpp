#include "game/shop/IgmUnlockAssaultRiflesMenu.h"

namespace Menus
{
IgmUnlockAssaultRiflesMenu::IgmUnlockAssaultRiflesMenu() : MenuState("IgmUnlockAssaultRiflesMenu") {}
} // namespace Menus
