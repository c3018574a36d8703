#pragma once

#include "game/shop/IgmUnlockListMenu.h"

namespace Menus
{
/// The SMG unlock list, registered as "IgmUnlockSmgsMenu".
class IgmUnlockSmgsMenu : public IgmUnlockListMenu
{
public:
    IgmUnlockSmgsMenu();
};
} // namespace Menus
