#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The assault-rifle unlocks page, registered as "IgmUnlockAssaultRiflesMenu".
class IgmUnlockAssaultRiflesMenu : public MenuState
{
public:
    IgmUnlockAssaultRiflesMenu();
};
} // namespace Menus
