#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The advanced settings of a created game, registered as "MpCreateGameAdvanced".
class MpCreateAdvancedMenu : public MenuState
{
public:
    MpCreateAdvancedMenu();
};
} // namespace Menus
