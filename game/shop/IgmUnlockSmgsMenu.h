#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The SMG unlocks page, registered as "IgmUnlockSmgsMenu".
class IgmUnlockSmgsMenu : public MenuState
{
public:
    IgmUnlockSmgsMenu();
};
} // namespace Menus
