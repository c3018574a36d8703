#pragma once

#include "game/shop/IgmUnlockListMenu.h"

namespace Menus
{
/// The assault-rifle unlock list, registered as "IgmUnlockAssaultRiflesMenu".
class IgmUnlockAssaultRiflesMenu : public IgmUnlockListMenu
{
public:
    IgmUnlockAssaultRiflesMenu();
};
} // namespace Menus
