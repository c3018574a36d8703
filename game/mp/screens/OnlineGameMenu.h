#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The online game menu, registered as "OnlineGameMenu".
class OnlineGameMenu : public MenuState
{
public:
    OnlineGameMenu();
};
} // namespace Menus
