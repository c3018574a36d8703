#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game help screen, registered as "IgmHelp".
class IgmHelp : public MenuState
{
public:
    IgmHelp();
};
} // namespace Menus
