#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game advanced options, registered as "IgmAdvancedMenu".
class IgmOptionsAdvanced : public MenuState
{
public:
    IgmOptionsAdvanced();
};
} // namespace Menus
